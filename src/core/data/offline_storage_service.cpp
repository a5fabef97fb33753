#include "core/data/offline_storage_service.h"

#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "core/async/with_timeout.h"
#include "core/data/db/values.h"
#include "core/data/safe_snapshots.h"
#include "core/data/write_wait.h"
#include "core/platform/key_value_store.h"
#include "core/utils/clock.h"
#include "core/utils/error_text.h"

#include <QDebug>
#include <QPointer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

using namespace std::chrono_literals;

namespace {

constexpr auto cloudLimit = 5s;
constexpr auto saleWriteLimit = 8s;

using Values::Kind;

// The kind of values of a type, by the database's own classification.
Kind kindOfType(QMetaType type)
{
    return Values::kindOf(QVariant(type));
}

QString jsonText(const QVariantMap& map)
{
    return QString::fromUtf8(QJsonDocument(QJsonObject::fromVariantMap(map)).toJson(QJsonDocument::Compact));
}

// A JSON text decoded as one value: objects become maps, whole numbers integers.
std::optional<QVariant> decodeJson(const QString& text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(("[" + text + "]").toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray() || document.array().size() != 1)
        return std::nullopt;
    const QJsonValue value = document.array().first();
    if (value.isDouble()) {
        static const QRegularExpression wholeNumber(QStringLiteral("^\\s*-?\\d+\\s*$"));
        if (wholeNumber.match(text).hasMatch())
            return QVariant::fromValue<qint64>(text.trimmed().toLongLong());
        return value.toDouble();
    }
    return value.toVariant();
}

// The value as the kind asked for, when it is of that kind.
std::optional<QVariant> asKind(const QVariant& value, QMetaType asked)
{
    const Kind askedKind = kindOfType(asked);
    if (Values::kindOf(value) != askedKind || askedKind == Kind::Other) {
        if (value.metaType() == asked)
            return value;
        return std::nullopt;
    }
    QVariant converted = value;
    if (!converted.convert(asked))
        return std::nullopt;
    return converted;
}

}

OfflineStorageService::OfflineStorageService(KeyValueStore& device, Clock& clock, const AppDatabase& database,
                                             const ActiveStoreManager& activeStore, QObject* parent)
    : QObject(parent), m_device(device), m_clock(clock), m_database(database), m_activeStore(activeStore)
{
}

QString OfflineStorageService::basePath() const
{
    return m_activeStore.basePath();
}

bool OfflineStorageService::demoActive() const
{
    return m_database.isDemo();
}

Database OfflineStorageService::database() const
{
    return m_database.database();
}

DocumentReference OfflineStorageService::settingsDocument(const QString& basePath) const
{
    const Database db = database();
    if (!db.isValid())
        throw std::runtime_error("No database is available.");
    return db.doc(basePath + QStringLiteral("/settings/user_settings"));
}

void OfflineStorageService::count(const std::function<void()>& counter) const
{
    if (counter)
        counter();
}

KeyValueStore* OfflineStorageService::preferences() const
{
    return m_device.isOpen() ? &m_device : nullptr;
}

void OfflineStorageService::setCollaborators(Collaborators collaborators)
{
    m_collaborators = std::move(collaborators);
    m_connectivityChanges.cancel();
    if (!m_collaborators.connectivity)
        return;
    m_wasOffline = m_collaborators.connectivity->isOffline();
    m_connectivityChanges = m_collaborators.connectivity->statusStream().listen(this, [this](ConnectivityStatus status) {
        const bool offline = status == ConnectivityStatus::offline;
        if (m_wasOffline && !offline)
            reconcileBillCounter();
        m_wasOffline = offline;
    });
}

bool OfflineStorageService::isOffline() const
{
    return m_collaborators.connectivity && m_collaborators.connectivity->isOffline();
}

void OfflineStorageService::reportSync(const QString& collection, const QuerySnapshot& snapshot) const
{
    if (m_collaborators.syncStatus)
        m_collaborators.syncStatus->reportSnapshot(collection, snapshot);
}

QCoro::Task<> OfflineStorageService::awaitSaleWrite(QCoro::Task<> write, QStringList paths,
                                                    const QString& timeoutLine, std::function<void()> afterRefusal)
{
    WriteWait wait;
    wait.offline = isOffline();
    wait.limit = saleWriteLimit;
    wait.clock = &m_clock;
    wait.timeoutLine = timeoutLine;
    wait.onLateFailure = [self = QPointer<OfflineStorageService>(this), paths,
                          afterRefusal = std::move(afterRefusal)](const QString& error) {
        if (!self)
            return;
        if (afterRefusal)
            afterRefusal();
        // An engine with sync events reports its refusals to the sync status itself.
        const Database db = self->database();
        if (self->m_collaborators.syncStatus && !(db.isValid() && db.syncEvents()))
            self->m_collaborators.syncStatus->reportRejectedWrite(paths, error);
    };
    co_await awaitWrite(std::move(write), std::move(wait));
}

QCoro::Task<> OfflineStorageService::initialize()
{
    if (m_device.isOpen())
        co_return;
    co_await m_device.open();
    qDebug().noquote() << "✅ OfflineStorageService initialized (Firestore-based)";
}

QCoro::Task<> OfflineStorageService::saveSetting(const QString& key, const QVariant& value)
{
    // The context that owns the service may go while a write is still under way.
    const QPointer<OfflineStorageService> self(this);
    if (demoActive()) {
        m_demoSettings.insert(key, value);
    } else {
        switch (Values::kindOf(value)) {
        case Kind::Text:
        case Kind::Integer:
        case Kind::Boolean:
            co_await m_device.setValue(key, value);
            break;
        case Kind::Map:
            co_await m_device.setString(key, jsonText(value.toMap()));
            break;
        default:
            break;   // reals, lists and the rest are mirrored to the cloud only
        }
        if (!self)
            co_return;
    }
    co_await saveSettingToCloud(key, value);
}

QCoro::Task<> OfflineStorageService::saveSettingToCloud(const QString& key, const QVariant& value)
{
    const QString path = basePath();
    if (path.isEmpty())
        co_return;
    QVariantMap field;   // (a braced map inside co_await trips g++ 12)
    field.insert(key, value);
    const QPointer<OfflineStorageService> self(this);
    try {
        co_await withTimeout(settingsDocument(path).set(field, SetOptions::merged()), cloudLimit, m_clock);
        if (self)
            count(m_counters.countWrite);
    } catch (const std::exception&) {
        qDebug().noquote() << "Error saving setting to cloud: " + errorText(std::current_exception());
    }
}

QVariant OfflineStorageService::setting(const QString& key, const QVariant& defaultValue, QMetaType asked) const
{
    QVariant stored;
    if (demoActive())
        stored = m_demoSettings.value(key);
    else
        stored = m_device.value(key);
    if (!stored.isValid())
        return defaultValue;
    if (!asked.isValid())
        return stored;
    if (const auto same = asKind(stored, asked))
        return *same;
    if (stored.metaType() == QMetaType::fromType<QString>()) {
        if (const auto decoded = decodeJson(stored.toString()))
            if (const auto same = asKind(*decoded, asked))
                return *same;
    }
    return defaultValue;
}

QCoro::Task<std::optional<QVariant>> OfflineStorageService::settingFromCloud(const QString& key, QMetaType asked)
{
    const QString path = basePath();
    if (path.isEmpty())
        co_return std::nullopt;
    const QPointer<OfflineStorageService> self(this);
    try {
        const DocumentSnapshot snapshot = co_await withTimeout(settingsDocument(path).get(), cloudLimit, m_clock);
        if (self)
            count(m_counters.countRead);
        if (!snapshot.exists())
            co_return std::nullopt;
        const QVariant field = snapshot.data()->value(key);
        if (!field.isValid() || field.isNull())
            co_return std::nullopt;
        if (const auto same = asKind(field, asked))
            co_return same;
        throw std::runtime_error(QStringLiteral("The setting \"%1\" holds a %2, not a %3")
                                     .arg(key, QString::fromLatin1(field.metaType().name()),
                                          QString::fromLatin1(asked.name()))
                                     .toStdString());
    } catch (const std::exception&) {
        qDebug().noquote() << "Error getting setting from cloud: " + errorText(std::current_exception());
    }
    co_return std::nullopt;
}

QCoro::Task<QVariantMap> OfflineStorageService::loadAllSettingsFromCloud(std::function<bool()> shouldApply)
{
    const QString path = basePath();
    const bool demo = demoActive();
    // A load started for one store (or sign-in) must not write into the next one's settings.
    const QPointer<OfflineStorageService> self(this);
    const auto canApply = [self, path, demo, shouldApply] {
        return self && self->basePath() == path && self->demoActive() == demo && (!shouldApply || shouldApply());
    };
    if (path.isEmpty())
        co_return QVariantMap();
    try {
        const DocumentSnapshot snapshot = co_await withTimeout(settingsDocument(path).get(), cloudLimit, m_clock);
        if (self)
            count(m_counters.countRead);
        if (!snapshot.exists())
            co_return QVariantMap();
        const QVariantMap data = snapshot.data().value_or(QVariantMap());
        if (!canApply())
            co_return QVariantMap(data);
        if (demo) {
            for (auto it = data.cbegin(); it != data.cend(); ++it)
                m_demoSettings.insert(it.key(), it.value());
            co_return QVariantMap(data);
        }
        for (auto it = data.cbegin(); it != data.cend(); ++it) {
            if (!canApply())
                break;
            if (!m_device.isOpen())
                continue;
            const QVariant& value = it.value();
            switch (Values::kindOf(value)) {
            case Kind::Text:
            case Kind::Integer:
            case Kind::Real:
            case Kind::Boolean:
                co_await m_device.setValue(it.key(), value);
                break;
            case Kind::Map:
                co_await m_device.setString(it.key(), jsonText(value.toMap()));
                break;
            default:
                break;   // lists, timestamps, null and the rest
            }
        }
        co_return QVariantMap(data);
    } catch (const std::exception&) {
        qDebug().noquote() << "Error loading settings from cloud: " + errorText(std::current_exception());
    }
    co_return QVariantMap();
}

const QStringList& OfflineStorageService::userLocalKeys()
{
    static const QStringList keys{
        "data_initialized", "is_dark_mode", "language", "retention_days", "last_cleanup_time",
        "last_export_time", "auto_cleanup_enabled", "app_settings", "bills_this_month",
        "last_reset_month", "user_id", "theme_settings", "theme_is_dark", "theme_use_system",
        "last_route", "last_hotel_id"};
    return keys;
}

const QStringList& OfflineStorageService::userLocalKeyPrefixes()
{
    static const QStringList prefixes{"usage_", "sync_", "last_sync", "pending_sync"};
    return prefixes;
}

QCoro::Task<> OfflineStorageService::clearUserLocalSettings()
{
    co_await m_device.open();
    QStringList perUser;
    for (const QString& key : m_device.keys()) {
        if (userLocalKeys().contains(key)
            || std::any_of(userLocalKeyPrefixes().cbegin(), userLocalKeyPrefixes().cend(),
                           [&key](const QString& prefix) { return key.startsWith(prefix); }))
            perUser.append(key);
    }
    co_await m_device.remove(perUser);
    qDebug().noquote() << "✅ User-specific local settings cleared";
}

QCoro::Task<> OfflineStorageService::clearDemoData()
{
    m_demoSettings.clear();
    co_return;
}
