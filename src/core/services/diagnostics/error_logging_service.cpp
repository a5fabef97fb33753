/*
 * Turns reported errors into scrubbed entries and gets them to the cloud store or, when they
 * cannot go out yet, into a list on the device. logError drives it: buildEntry makes the entry,
 * admit holds back quick repeats, then writeOnline or queueOffline takes it. A finished online
 * write, or a sign-in while online, starts flushOfflineQueue, which sends the list and trims it.
 * The crash and start checks keep their own device keys and report through logError. writeOnline
 * and the flushes check a QPointer after waiting, since the service may be gone by then.
 */
#include "core/services/diagnostics/error_logging_service.h"

#include "core/config/build_info.h"
#include "core/data/app_database.h"
#include "core/data/db/app_field_value.h"
#include "core/data/db/database_sync_events.h"
#include "core/data/offline_storage_service.h"
#include "core/modules/service_set.h"
#include "core/platform/identity_service.h"
#include "core/platform/key_value_store.h"
#include "core/services/connectivity/connectivity_service.h"
#include "core/services/diagnostics/error_fingerprint.h"
#include "core/services/diagnostics/error_scrubber.h"
#include "core/utils/clock.h"
#include "core/utils/error_text.h"
#include "core/utils/local_iso_time.h"
#include "core/utils/platform_name.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

const QString errorLogs = QStringLiteral("error_logs");
const QString errorCounts = QStringLiteral("error_logs_meta/counts");

// The JSON form of a queued value; what JSON cannot hold fails the queueing.
QJsonValue toJson(const QVariant& value)
{
    // Checked before the type switch because a null QVariant can still carry a type such as
    // QString and would otherwise be stored as an empty text.
    if (!value.isValid() || value.isNull() || value.metaType() == QMetaType::fromType<std::nullptr_t>())
        return QJsonValue::Null;
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
        return value.toLongLong();
    case QMetaType::Double:
        if (!std::isfinite(value.toDouble()))
            throw std::invalid_argument("a number JSON cannot hold");
        return value.toDouble();
    case QMetaType::QString:
        return value.toString();
    case QMetaType::QStringList:
        return QJsonArray::fromStringList(value.toStringList());
    case QMetaType::QVariantList: {
        QJsonArray array;
        for (const QVariant& element : value.toList())
            array.append(toJson(element));
        return array;
    }
    case QMetaType::QVariantMap: {
        QJsonObject object;
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            object.insert(it.key(), toJson(it.value()));
        return object;
    }
    default:
        throw std::invalid_argument(std::string("a value JSON cannot hold: ") + value.metaType().name());
    }
}

// Context keys lifted into the entry's own fields.
const QStringList liftedTexts{
    QStringLiteral("route"), QStringLiteral("widgetContext"), QStringLiteral("library"), QStringLiteral("errorType"),
    QStringLiteral("widgetInfo"), QStringLiteral("connectivity"), QStringLiteral("lifecycleState"),
    QStringLiteral("buildMode"), QStringLiteral("sessionId"), QStringLiteral("userEmail"), QStringLiteral("shopName")};

// Invalid variants, null ones and a stored nullptr count as absent, so an explicit null in a
// context map reads the same as a missing key.
bool present(const QVariant& value)
{
    return value.isValid() && !value.isNull() && value.metaType() != QMetaType::fromType<std::nullptr_t>();
}

std::optional<QString> orNone(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// A message with its ids and numbers taken out: the same failure about another document is a
// repeat, not a new error.
QString messageShape(const QString& message)
{
    // Matches each run holding a digit and each run of 16 or more letters, digits, _ or -. "Order
    // 42 for user_7 failed" becomes "Order # for # failed", while short plain words stay.
    static const QRegularExpression variable(QStringLiteral("[A-Za-z0-9_-]*[0-9][A-Za-z0-9_-]*|[A-Za-z0-9_-]{16,}"));
    return QString(message).replace(variable, QStringLiteral("#"));
}

}

ErrorLoggingService::ErrorLoggingService(const AppDatabase& database, const OfflineStorageService& settingsStore,
                                         const ConnectivityService& connectivity, Clock& clock, QObject* parent)
    : QObject(parent),
      m_database(database),
      m_settingsStore(settingsStore),
      m_connectivity(connectivity),
      m_clock(clock),
      m_appVersion(QString::fromUtf8(BuildInfo::version))
{
}

ErrorLoggingService& ErrorLoggingService::current()
{
    return ServiceSet::current().get<ErrorLoggingService>();
}

// Ends the old subscription before a new one starts, so sign-ins of a replaced identity no longer
// flush. The identity is kept as a plain pointer: it must stay alive until it is replaced or set
// to null.
void ErrorLoggingService::setIdentity(IdentityService* identity)
{
    m_signIns.cancel();
    m_identity = identity;
    if (!identity)
        return;
    // A sign-in while offline starts nothing here; the queue then waits for a later flush.
    m_signIns = identity->authStateChanges().listen(this, [this](const IdentityService::MaybeUser& user) {
        if (user && m_connectivity.isOnline())
            flushOfflineQueue();
    });
}

IdentityService::MaybeUser ErrorLoggingService::signedInUser() const
{
    return m_identity ? m_identity->currentUser() : std::nullopt;
}

// Without an identity, or on the demo database, this is false and entries go out without waiting
// for a user; otherwise they are held back until somebody is signed in.
bool ErrorLoggingService::waitsForSignIn() const
{
    return m_identity && !m_database.isDemo() && !signedInUser();
}

void ErrorLoggingService::setCurrentScreenName(const QString& name)
{
    if (!name.isEmpty())
        m_screenName = name;
}

KeyValueStore* ErrorLoggingService::device() const
{
    return m_settingsStore.preferences();
}

// Checks the kinds of the context values first and returns nothing on a wrong one, before an entry
// exists. Where a field has several sources, the context value wins over the service's own state,
// such as the session id or the signed-in user's email.
std::optional<ErrorLogEntry> ErrorLoggingService::buildEntry(const QString& message, const QVariantMap& context,
                                                             const std::optional<QString>& stackTrace,
                                                             ErrorSeverity severity) const
{
    QHash<QString, std::optional<QString>> texts;
    for (const QString& key : liftedTexts) {
        const QVariant value = context.value(key);
        if (!present(value)) {
            texts.insert(key, std::nullopt);
            continue;
        }
        // A number under "route", say, is not turned into text: the whole entry is refused and
        // logError returns without writing.
        if (value.metaType() != QMetaType::fromType<QString>())
            return std::nullopt;
        texts.insert(key, value.toString());
    }
    std::optional<double> size[2];
    const QString sizeKeys[2] = {QStringLiteral("screenWidth"), QStringLiteral("screenHeight")};
    for (int i = 0; i < 2; ++i) {
        const QVariant value = context.value(sizeKeys[i]);
        if (!present(value))
            continue;
        // An integer size is refused as well: 1080.0 passes, but 1080 held as an int makes the
        // result nothing.
        if (value.metaType() != QMetaType::fromType<double>() && value.metaType() != QMetaType::fromType<float>())
            return std::nullopt;
        size[i] = value.toDouble();
    }

    std::optional<QString> userId;
    std::optional<QString> email;
    if (const IdentityService::MaybeUser user = signedInUser()) {
        userId = orNone(user->uid);
        email = orNone(user->email);
    }
    std::optional<QString> shopName;
    if (KeyValueStore* store = device())
        shopName = store->string(QStringLiteral("shop_name"));

    ErrorLogEntry entry;
    entry.message = ErrorScrubber::scrubText(message);
    if (stackTrace)
        entry.stackTrace = ErrorScrubber::scrubText(*stackTrace);
    entry.platform = storedPlatformName();
    entry.userId = userId;
    entry.appVersion = m_appVersion;
    entry.timestamp = m_clock.now();
    entry.severity = severity;
    entry.screenName = orNone(m_screenName);
    entry.metadata = ErrorScrubber::scrubMap(context);
    entry.route = texts.value(QStringLiteral("route")) ? texts.value(QStringLiteral("route")) : entry.screenName;
    entry.widgetContext = texts.value(QStringLiteral("widgetContext"));
    entry.library = texts.value(QStringLiteral("library"));
    entry.errorType = texts.value(QStringLiteral("errorType"));
    entry.widgetInfo = texts.value(QStringLiteral("widgetInfo"));
    if (entry.widgetInfo)
        entry.widgetInfo = ErrorScrubber::scrubText(*entry.widgetInfo);
    entry.screenWidth = size[0];
    entry.screenHeight = size[1];
    entry.connectivity = texts.value(QStringLiteral("connectivity"))
                             .value_or(m_connectivity.isOnline() ? QStringLiteral("online") : QStringLiteral("offline"));
    entry.lifecycleState = texts.value(QStringLiteral("lifecycleState"));
    entry.buildMode = texts.value(QStringLiteral("buildMode")).value_or(QStringLiteral("release"));
    entry.sessionId = texts.value(QStringLiteral("sessionId")) ? texts.value(QStringLiteral("sessionId")) : m_sessionId;
    entry.userEmail = texts.value(QStringLiteral("userEmail")) ? texts.value(QStringLiteral("userEmail")) : email;
    entry.shopName = texts.value(QStringLiteral("shopName")) ? texts.value(QStringLiteral("shopName")) : shopName;
    entry.resolved = false;
    entry.errorHash = errorFingerprint(entry.message);
    return entry;
}

// Lets a shape through at most once per 1,000,000 microseconds. With one written at 0 s and
// repeats at 0.2 s and 0.5 s, both repeats return false and are counted; one at 1.1 s is let
// through with "repeats" set to 2, and the count starts again at 0.
bool ErrorLoggingService::admit(const QString& shape, QVariantMap& metadata)
{
    const Timestamp now = m_clock.now();
    auto found = m_recent.find(shape);
    // The now >= written test lets the message through when the clock was set back; without it the
    // negative difference would silence the shape until the clock caught up.
    if (found != m_recent.end() && now.microsecondsSinceEpoch() - found->written.microsecondsSinceEpoch() < 1000000
        && now >= found->written) {
        ++found->repeats;
        return false;
    }
    if (found != m_recent.end() && found->repeats > 0)
        metadata.insert(QStringLiteral("repeats"), found->repeats);
    m_recent.insert(shape, Recent{now, 0});
    // Shapes not seen for a while need no record.
    if (m_recent.size() > 256) {
        for (auto it = m_recent.begin(); it != m_recent.end();) {
            // Shapes with repeats stay even when old, because their count has not yet reached an
            // entry.
            if (it->repeats == 0 && now.microsecondsSinceEpoch() - it->written.microsecondsSinceEpoch() >= 1000000)
                it = m_recent.erase(it);
            else
                ++it;
        }
    }
    return true;
}

// Parameters are copies because the coroutine can outlive a caller that does not await it, such as
// logRejectedWrite. The context is checked before admit runs, so a refused entry neither opens a
// window nor counts as a repeat.
QCoro::Task<> ErrorLoggingService::logError(QString error, QVariantMap context, std::optional<QString> stackTrace,
                                            ErrorSeverity severity)
{
    try {
        std::optional<ErrorLogEntry> entry = buildEntry(error, context, stackTrace, severity);
        if (!entry)
            co_return;
        QVariantMap metadata = entry->metadata.value_or(QVariantMap());
        if (!admit(messageShape(entry->message), metadata))
            co_return;
        entry->metadata = metadata;
        if (m_connectivity.isOnline() && !waitsForSignIn())
            co_await writeOnline(std::move(*entry));
        else
            queueOffline(*entry);
    } catch (...) {
        // The log never fails its caller.
    }
}

void ErrorLoggingService::logRejectedWrite(const WriteRejection& rejection)
{
    // all_of is true for an empty list, so the first test is needed to log a rejection that names
    // no paths. A rejection that mixes the log's own records with other paths is logged too.
    const bool ownRecords = !rejection.paths.isEmpty()
                            && std::all_of(rejection.paths.cbegin(), rejection.paths.cend(), [](const QString& path) {
                                   return path.startsWith(errorLogs + QLatin1Char('/')) || path == errorCounts;
                               });
    if (ownRecords)
        return;
    const QVariantMap context{{QStringLiteral("context"), QStringLiteral("write rejected")},
                              {QStringLiteral("paths"), rejection.paths}};
    logError(QStringLiteral("Write rejected: ") + rejection.message, context);
}

// Adds the document first and counts it second, so a failed add leaves the counters alone. Then
// the waiting entries are sent, since a finished write shows that the store can be reached.
QCoro::Task<> ErrorLoggingService::writeOnline(ErrorLogEntry entry)
{
    QPointer<ErrorLoggingService> self(this);
    const Database db = m_database.database();
    const QVariantMap document = entry.toFirestore();
    co_await db.collection(errorLogs).add(document);
    if (!self)
        co_return;
    const QVariant one = QVariant::fromValue<qint64>(1);
    const QVariantMap counters{
        {QStringLiteral("platform"), QVariantMap{{storedPlatformName(), AppFieldValue::increment(db, one)}}},
        {QStringLiteral("severity"), QVariantMap{{enumName(entry.severity), AppFieldValue::increment(db, one)}}}};
    // Merging keeps the other platforms and severities; a plain set would replace the document and
    // lose their totals.
    co_await db.doc(errorCounts).set(counters, SetOptions::merged());
    if (!self)
        co_return;
    co_await flushOfflineQueue();
}

// Stores the entry as compact JSON at the end of the list. Without a device store the entry is
// dropped. A value toJson refuses throws before the list is touched, and logError's catch ends the
// call.
void ErrorLoggingService::queueOffline(const ErrorLogEntry& entry)
{
    KeyValueStore* store = device();
    if (!store)
        return;
    QVariantMap document = entry.toFirestore();
    // toJson has no case for Timestamp, so the time goes in as ISO text; flushOfflineQueue turns
    // it back.
    document.insert(QStringLiteral("timestamp"), localIsoText(entry.timestamp));
    const QString text = QString::fromUtf8(QJsonDocument(toJson(document).toObject()).toJson(QJsonDocument::Compact));
    QStringList queue = store->stringList(QString::fromLatin1(pendingKey)).value_or(QStringList());
    // With 200 waiting, one is removed and the new one makes 200 again; the loop also shortens a
    // list that is longer than the limit.
    while (queue.size() >= offlineQueueLimit)
        queue.removeFirst();
    queue.append(text);
    store->setStringList(QString::fromLatin1(pendingKey), queue);
}

// Sends a copy of the list in one batch, then takes just those items off the stored list. Until
// the commit succeeds the stored list is not trimmed, so a failed flush can be repeated later.
QCoro::Task<> ErrorLoggingService::flushOfflineQueue()
{
    QPointer<ErrorLoggingService> self(this);
    try {
        // The local copy keeps the mutex alive if the service is destroyed while this flush waits.
        // Declared before the lock, it is released after it.
        const std::shared_ptr<AsyncMutex> flushing = m_flushing;
        const AsyncMutex::Lock turn = co_await flushing->lock();
        if (!self)
            co_return;
        KeyValueStore* store = device();
        if (!store || waitsForSignIn())
            co_return;
        const QStringList queued = store->stringList(QString::fromLatin1(pendingKey)).value_or(QStringList());
        if (queued.isEmpty())
            co_return;
        const IdentityService::MaybeUser user = signedInUser();
        const Database db = m_database.database();
        WriteBatch batch = db.batch();
        int entries = 0;
        for (const QString& item : queued) {
            QJsonParseError parseError;
            const QJsonDocument json = QJsonDocument::fromJson(item.toUtf8(), &parseError);
            if (parseError.error != QJsonParseError::NoError || !json.isObject())
                throw std::invalid_argument("a queued entry is not a JSON object");
            QVariantMap document = json.object().toVariantMap();
            const QVariant when = document.value(QStringLiteral("timestamp"));
            // Undoes the text form made by queueOffline, so the store gets a Timestamp as with a
            // direct write; text that cannot be parsed is left as it is.
            if (when.metaType() == QMetaType::fromType<QString>()) {
                if (const std::optional<Timestamp> moment = Timestamp::fromIsoString(when.toString()))
                    document.insert(QStringLiteral("timestamp"), QVariant::fromValue(*moment));
            }
            // JSON does not tell 1080.0 from 1080, so a whole number can come back as an integer;
            // an entry holds these fields as doubles.
            for (const QString& key : {QStringLiteral("screenWidth"), QStringLiteral("screenHeight")}) {
                if (present(document.value(key)))
                    document.insert(key, document.value(key).toDouble());
            }
            if (user) {
                // The store takes a caller's own entries only: another user's would be refused
                // on every flush.
                const QVariant owner = document.value(QStringLiteral("userId"));
                // Skipped entries are not sent but still belong to the copy, so the removal below
                // takes them off the list.
                if (present(owner) && owner.toString() != user->uid)
                    continue;
                document.insert(QStringLiteral("userId"), user->uid);
                if (!present(document.value(QStringLiteral("userEmail"))) && !user->email.isEmpty())
                    document.insert(QStringLiteral("userEmail"), user->email);
            }
            batch.set(db.collection(errorLogs).doc(), document);
            ++entries;
        }
        if (entries > 0)
            co_await batch.commit();
        if (!self)
            co_return;
        // Entries queued while the batch was on its way stay for the next flush.
        QStringList remaining = store->stringList(QString::fromLatin1(pendingKey)).value_or(QStringList());
        // removeOne takes one match per item, so an identical text queued during the commit stays.
        // An item already pushed out by the limit is simply not found.
        for (const QString& item : queued)
            remaining.removeOne(item);
        co_await store->setStringList(QString::fromLatin1(pendingKey), remaining);
    } catch (...) {
        // The list stays for the next flush.
    }
}

// Appends to what earlier starts left, so several crashes can wait together. The text is scrubbed
// here because it rests on the device until flushPreFirebaseCrashes runs.
QCoro::Task<> ErrorLoggingService::savePreFirebaseCrash(QString error, QString stackTrace)
{
    KeyValueStore* store = device();
    if (!store) {
        qInfo().noquote() << QStringLiteral("🔴 PRE-FIREBASE CRASH (no prefs): ") + error;
        co_return;
    }
    try {
        const QJsonObject crash{{QStringLiteral("message"), ErrorScrubber::scrubText(error)},
                                {QStringLiteral("stackTrace"), ErrorScrubber::scrubText(stackTrace)},
                                {QStringLiteral("timestamp"), localIsoText(m_clock.now())},
                                {QStringLiteral("platform"), storedPlatformName()},
                                {QStringLiteral("context"), QStringLiteral("pre_firebase_init")}};
        QStringList kept = store->stringList(QString::fromLatin1(preStartCrashKey)).value_or(QStringList());
        kept.append(QString::fromUtf8(QJsonDocument(crash).toJson(QJsonDocument::Compact)));
        co_await store->setStringList(QString::fromLatin1(preStartCrashKey), kept);
        qInfo().noquote() << QStringLiteral("📦 Pre-Firebase crash saved locally (%1)").arg(kept.size());
    } catch (...) {
        qInfo().noquote() << QStringLiteral("🔴 Failed to save pre-Firebase crash: ") + errorText(std::current_exception());
    }
}

// Logs each kept crash through logError, then empties the list. Since logError stamps the present
// moment, the saved time travels in the context as originalTimestamp.
QCoro::Task<> ErrorLoggingService::flushPreFirebaseCrashes()
{
    QPointer<ErrorLoggingService> self(this);
    KeyValueStore* store = device();
    if (!store)
        co_return;
    const QStringList kept = store->stringList(QString::fromLatin1(preStartCrashKey)).value_or(QStringList());
    if (kept.isEmpty())
        co_return;
    try {
        qInfo().noquote() << QStringLiteral("📤 Flushing %1 pre-Firebase crashes...").arg(kept.size());
        for (const QString& item : kept) {
            const QVariantMap crash = QJsonDocument::fromJson(item.toUtf8()).object().toVariantMap();
            const QVariant message = crash.value(QStringLiteral("message"));
            QVariantMap context{{QStringLiteral("context"), QStringLiteral("pre_firebase_init")},
                                {QStringLiteral("originalTimestamp"), crash.value(QStringLiteral("timestamp"))},
                                {QStringLiteral("originalStackTrace"), crash.value(QStringLiteral("stackTrace"))},
                                {QStringLiteral("platform"), crash.value(QStringLiteral("platform"))}};
            // Named first: g++ 12 destroys a temporary of a co_await expression twice.
            const QString text = present(message) ? message.toString() : QStringLiteral("Pre-Firebase crash");
            const std::optional<QString> noTrace;
            co_await logError(text, std::move(context), noTrace, ErrorSeverity::critical);
            if (!self)
                co_return;
        }
        co_await store->setStringList(QString::fromLatin1(preStartCrashKey), QStringList());
        qInfo().noquote() << QStringLiteral("✅ Flushed %1 pre-Firebase crashes").arg(kept.size());
    } catch (...) {
        qInfo().noquote() << QStringLiteral("❌ Failed to flush pre-Firebase crashes: ") + errorText(std::current_exception());
    }
}

// Belongs at the start of a run, with markCleanExit at its end. It looks at the flag of the
// previous run before it sets the flag to false for this one; the other order would report every
// start as a crash.
QCoro::Task<> ErrorLoggingService::markAppStarted()
{
    QPointer<ErrorLoggingService> self(this);
    KeyValueStore* store = device();
    if (!store)
        co_return;
    try {
        if (store->boolean(QString::fromLatin1(cleanExitKey)) == false) {
            qInfo().noquote() << "⚠️ Previous session did not exit cleanly — crash detected";
            // The value was stored by an earlier run's markAppStarted, so it tells when that run
            // began, not when it ended.
            const std::optional<QString> heartbeat = store->string(QString::fromLatin1(cleanExitTimeKey));
            QVariantMap context{{QStringLiteral("context"), QStringLiteral("crash_detection")},
                                {QStringLiteral("lastHeartbeat"), heartbeat ? QVariant(*heartbeat) : QVariant()},
                                {QStringLiteral("platform"), storedPlatformName()}};
            const QString text = QStringLiteral("Ungraceful shutdown detected (app was killed or crashed)");
            const std::optional<QString> noTrace;
            co_await logError(text, std::move(context), noTrace, ErrorSeverity::warning);
            if (!self)
                co_return;
        }
        // False from here on: unless markCleanExit runs, the next start finds it and logs a
        // warning.
        co_await store->setBoolean(QString::fromLatin1(cleanExitKey), false);
        co_await store->setString(QString::fromLatin1(cleanExitTimeKey), localIsoText(m_clock.now()));
    } catch (...) {
        qInfo().noquote() << QStringLiteral("⚠️ markAppStarted failed: ") + errorText(std::current_exception());
    }
}

// Sets the flag the next start reads. Without a device store it does nothing, just as
// markAppStarted does.
QCoro::Task<> ErrorLoggingService::markCleanExit()
{
    KeyValueStore* store = device();
    if (!store)
        co_return;
    try {
        co_await store->setBoolean(QString::fromLatin1(cleanExitKey), true);
    } catch (...) {
        // Nothing to report to at the end of a run.
    }
}
