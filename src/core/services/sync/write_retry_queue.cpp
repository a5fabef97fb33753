/*
 * Replays stored document writes against the cloud database. initialize() opens the device store
 * and subscribes to connectivity, and each trigger runs flush(): load() turns the stored text into
 * slots, perform() sends those whose wait is over, and save() writes back what is left, while
 * deadLetter() logs entries that have used up their attempts. The stored text changes only in
 * save(), at the end of a flush, so a flush that stops early leaves the list as it was. No timer
 * runs here, so an entry still waiting stays until the next trigger.
 */
#include "core/services/sync/write_retry_queue.h"

#include "core/data/app_database.h"
#include "core/modules/service_set.h"
#include "core/platform/key_value_store.h"
#include "core/services/connectivity/connectivity_service.h"
#include "core/services/diagnostics/error_logging_service.h"
#include "core/utils/clock.h"
#include "core/utils/error_text.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QPointer>
#include <QScopeGuard>
#include <cmath>

namespace {

QString target(const QueuedWrite& entry)
{
    return QueuedWrite::operationName(entry.operation) + QLatin1Char(' ') + entry.collection + QLatin1Char('/')
           + entry.docId;
}

}

WriteRetryQueue::WriteRetryQueue(KeyValueStore& device, const AppDatabase& database, ConnectivityService& connectivity,
                                 ErrorLoggingService& errorLog, Clock& clock, QObject* parent)
    : QObject(parent),
      m_device(device),
      m_database(database),
      m_connectivity(connectivity),
      m_errorLog(errorLog),
      m_clock(clock)
{
}

WriteRetryQueue& WriteRetryQueue::current()
{
    return ServiceSet::current().get<WriteRetryQueue>();
}

QCoro::Task<> WriteRetryQueue::initialize()
{
    QPointer<WriteRetryQueue> self(this);
    co_await m_device.open();
    if (!self)
        co_return;
    // Dropping the earlier subscription first keeps a repeated initialize() from leaving two
    // listeners.
    m_onlineReports.cancel();
    m_onlineReports = m_connectivity.statusStream().listen(this, [this](ConnectivityStatus status) {
        if (status == ConnectivityStatus::online)
            flush();
    });
    flush();
}

WriteRetryQueue::Loaded WriteRetryQueue::load()
{
    Loaded loaded;
    const QString text = m_device.string(QString::fromLatin1(key)).value_or(QString());
    if (text.isEmpty())
        return loaded;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) {
        // Such a text yields no items, so flush() leaves before save() and the stored text is not
        // overwritten.
        loaded.readable = false;
        reportUnreadable(text, error.error != QJsonParseError::NoError ? error.errorString()
                                                                        : QStringLiteral("the queue is not a list"));
        return loaded;
    }
    const QDateTime readAt = m_clock.nowDateTime();
    for (const QJsonValue& element : document.array()) {
        // Each element gets a slot even when reading it fails, because save() rewrites the whole
        // list and an element without a slot would be lost.
        Slot slot{element, std::nullopt};
        try {
            if (!element.isObject())
                throw std::invalid_argument("an entry is not an object");
            slot.entry = QueuedWrite::fromJson(element.toObject(), readAt);
        } catch (const std::exception& failure) {
            reportUnreadable(QString::fromUtf8(QJsonDocument(QJsonArray{element}).toJson(QJsonDocument::Compact)),
                             QString::fromUtf8(failure.what()));
        }
        loaded.items.append(slot);
    }
    return loaded;
}

void WriteRetryQueue::reportUnreadable(const QString& stored, const QString& reason)
{
    qDebug().noquote() << QStringLiteral("⚠️ WriteRetryQueue: Failed to parse queue: ") + reason;
    // The same stored text is met again at later flushes; remembering it limits the error log to
    // one record per text for the life of this object.
    if (m_reportedUnreadable.contains(stored))
        return;
    m_reportedUnreadable.insert(stored);
    QVariantMap context{{QStringLiteral("context"), QStringLiteral("WriteRetryQueue")},
                        {QStringLiteral("entry"), stored}};
    m_errorLog.logError(QStringLiteral("WriteRetryQueue: unreadable entry kept: ") + reason, std::move(context));
}

QCoro::Task<> WriteRetryQueue::save(const QList<Slot>& items)
{
    m_database.requireLive(QStringLiteral("Write retry queue persistence"));
    QJsonArray array;
    // A readable entry is written from its parsed form, which carries the new attempt count and
    // time; an unreadable one goes back as the JSON it came from.
    for (const Slot& slot : items)
        array.append(slot.entry ? QJsonValue(slot.entry->toJson()) : slot.stored);
    const QString text = QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
    co_await m_device.setString(QString::fromLatin1(key), text);
}

int WriteRetryQueue::pendingCount() const
{
    if (!m_device.isOpen())
        return 0;
    const QString text = m_device.string(QString::fromLatin1(key)).value_or(QString());
    if (text.isEmpty())
        return 0;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    // A text that cannot be read still holds whatever was queued.
    return document.isArray() ? int(document.array().size()) : 1;
}

QCoro::Task<> WriteRetryQueue::perform(const QueuedWrite& entry)
{
    const Database cloud = m_database.cloudDatabase();
    // Thrown from here, a missing cloud database counts in flush() as a failed attempt of the
    // entry.
    if (!cloud.isValid())
        throw DatabaseError::state(QStringLiteral("No cloud database is set up."));
    const DocumentReference document = cloud.doc(entry.collection + QLatin1Char('/') + entry.docId);
    const QVariantMap data = entry.data.value_or(QVariantMap());
    switch (entry.operation) {
    case QueuedWrite::Operation::set:
        co_await document.set(data, SetOptions::merged());
        break;
    case QueuedWrite::Operation::update:
        co_await document.update(data);
        break;
    case QueuedWrite::Operation::remove:
        co_await document.remove();
        break;
    }
}

// Logs which write was given up, without its data. The entry leaves the queue because flush() does
// not add it to the remaining list.
void WriteRetryQueue::deadLetter(const QueuedWrite& entry, const QString& lastError)
{
    qDebug().noquote() << QStringLiteral("💀 WriteRetryQueue: Dead-letter after %1 retries: %2").arg(maxAttempts).arg(target(entry));
    QVariantMap context{{QStringLiteral("collection"), entry.collection},
                        {QStringLiteral("docId"), entry.docId},
                        {QStringLiteral("operation"), QueuedWrite::operationName(entry.operation)},
                        {QStringLiteral("attempts"), entry.attempts}};
    m_errorLog.logError(QStringLiteral("WriteRetryQueue dead-letter: %1 after %2 retries. Last error: %3")
                            .arg(target(entry))
                            .arg(maxAttempts)
                            .arg(lastError),
                        std::move(context));
}

QCoro::Task<> WriteRetryQueue::flush()
{
    if (m_database.isDemo() || m_flushing)
        co_return;
    QPointer<WriteRetryQueue> self(this);
    m_flushing = true;
    // Runs at every way out, thrown errors included, since a flag left true would turn away all
    // later flushes. The guarded pointer covers a queue destroyed during a wait.
    const auto clearFlag = qScopeGuard([self] {
        if (self)
            self->m_flushing = false;
    });

    const Loaded loaded = load();
    if (loaded.items.isEmpty())
        co_return;
    qDebug().noquote() << QStringLiteral("📝 WriteRetryQueue: Flushing %1 pending write(s)...").arg(loaded.items.size());

    QList<Slot> remaining;
    for (const Slot& slot : loaded.items) {
        // A demo may begin while an earlier entry is being sent. Leaving here skips save(), so the
        // stored list stays untouched.
        if (m_database.isDemo())
            co_return;
        if (!slot.entry) {
            remaining.append(slot);
            continue;
        }
        QueuedWrite entry = *slot.entry;
        // The wait is 1000 ms times 2^attempts: 1 s at 0 attempts, 2 s at 1, 16 s at 4. An entry
        // just given the read time for its missing lastAttempt is therefore normally put off to a
        // later flush.
        const qint64 waitMs = qint64(std::ldexp(1000.0, entry.attempts));
        if (entry.lastAttempt.msecsTo(m_clock.nowDateTime()) < waitMs) {
            remaining.append({slot.stored, entry});
            continue;
        }
        QString failure;
        try {
            co_await perform(entry);
        } catch (...) {
            failure = errorText(std::current_exception());
        }
        if (!self)
            co_return;
        // A null text means perform() ended without throwing; the entry is then left out of the
        // remaining list, and save() thereby removes it.
        if (failure.isNull()) {
            qDebug().noquote() << QStringLiteral("✅ WriteRetryQueue: %1 succeeded").arg(target(entry));
            continue;
        }
        // A failure that comes back once a demo has begun is not counted as an attempt.
        if (m_database.isDemo())
            co_return;
        ++entry.attempts;
        entry.lastAttempt = m_clock.nowDateTime();
        // The count was raised just above: a fourth failure gives 4 and keeps the entry, a fifth
        // gives 5 and ends it.
        if (entry.attempts < maxAttempts)
            remaining.append({slot.stored, entry});
        else
            deadLetter(entry, failure);
    }

    co_await save(remaining);
    if (!remaining.isEmpty())
        qDebug().noquote() << QStringLiteral("📝 WriteRetryQueue: %1 item(s) still pending").arg(remaining.size());
}
