// Bill numbers: the store counter "counters/billing" and this device's mirror of it.
#include "core/data/storage/bill_numbers.h"

#include "core/async/delay.h"
#include "core/async/retry_pause.h"
#include "core/async/shared_task.h"
#include "core/async/with_timeout.h"
#include "core/data/storage/storage_context.h"
#include "core/platform/key_value_store.h"
#include "core/utils/clock.h"
#include "core/utils/error_text.h"
#include "core/utils/identifiers.h"
#include "core/utils/string_hash.h"

#include <QDebug>
#include <QPointer>
#include <algorithm>

using namespace std::chrono_literals;

namespace {

constexpr auto counterLimit = 5s;
// Between the transactions of a step that other tills' commits beat, on top of the pauses
// between a transaction's own attempts.
constexpr std::chrono::milliseconds firstContentionPause{20};
constexpr std::chrono::milliseconds longestContentionPause{250};
constexpr qint64 liveCounterStart = 1000;
// The numbers a till keeps for when it numbers on its own (offline, or the store too slow):
// taken from the store counter in the commit of an online number whenever fewer than half are
// left, so no other till can ever be given one of them.
constexpr qint64 ownBlockSize = 50;
constexpr qint64 demoCounterStart = 3000;
const QString counterField = QStringLiteral("billNumber");

QString counterPath(const QString& basePath)
{
    return basePath + QStringLiteral("/counters/billing");
}

// The counter's last issued number, or nothing when the document or the field is missing or
// holds no number.
std::optional<qint64> storedCounter(const DocumentSnapshot& snapshot)
{
    if (!snapshot.exists())
        return std::nullopt;
    const QVariant value = snapshot.data()->value(counterField);
    switch (value.metaType().id()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        return value.toLongLong();
    case QMetaType::Double:
        return qint64(value.toDouble());
    default:
        return std::nullopt;
    }
}

QVariantMap counterValue(qint64 number)
{
    QVariantMap map;
    map.insert(counterField, QVariant::fromValue<qint64>(number));
    return map;
}

QList<qint64> numbersFrom(qint64 first, int count)
{
    QList<qint64> numbers;
    numbers.reserve(count);
    for (int i = 0; i < count; ++i)
        numbers.append(first + i);
    return numbers;
}

// One step of the counter inside a transaction: never below `floor`, the highest number this
// device has issued, so numbers issued offline are not issued again. Yields the first number;
// `block` more numbers after the `count` taken are set aside in the same commit. With
// `progress`, the step tells when its commit is on its way. Once its caller stopped waiting
// and numbered locally, the step takes no number of its own (nobody would use it): it only
// raises the counter to the local number, so other tills do not take it again.
QCoro::Task<qint64> takeNumbers(Transaction& transaction, DocumentReference counter, qint64 startWhenMissing,
                                qint64 floor, int count, std::shared_ptr<OnlineAllocation> progress = nullptr,
                                qint64 block = 0)
{
    if (progress)
        progress->committing = false;   // a retried attempt starts over
    const DocumentSnapshot snapshot = co_await transaction.get(counter);
    const qint64 stored = storedCounter(snapshot).value_or(startWhenMissing);
    if (progress && progress->abandoned) {
        if (!progress->issuedLocally || stored >= *progress->issuedLocally)
            throw DatabaseError::state(QStringLiteral("The bill counter step was given up after its time limit."));
        transaction.set(counter, counterValue(*progress->issuedLocally), SetOptions::merged());
        co_return 0;
    }
    const qint64 last = std::max(stored, floor);
    transaction.set(counter, counterValue(last + count + block), SetOptions::merged());
    if (progress)
        progress->committing = true;
    co_return last + 1;
}

// Which it was that made the step number locally: the store out of reach, the end of the wait
// (`failure` null, or the last of the attempts other tills beat), or the store's refusal.
void logCounterFallback(const std::exception_ptr& failure, const OnlineAllocation& progress)
{
    std::optional<DatabaseError::Kind> kind;
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const DatabaseError& error) {
        kind = error.kind();
    } catch (...) {
    }
    const QString prefix = QStringLiteral("Bill counter fallback (offline/timeout): ");
    if (!failure || kind == DatabaseError::Kind::Aborted) {
        const qint64 seconds = std::chrono::duration_cast<std::chrono::seconds>(counterLimit).count();
        QString line = prefix + QStringLiteral("no number from the store within %1 seconds").arg(seconds);
        if (progress.aborted > 0)
            line += QStringLiteral(" (%1 attempts beaten by other tills)").arg(progress.aborted);
        qDebug().noquote() << line;
        return;
    }
    if (kind == DatabaseError::Kind::Unavailable || kind == DatabaseError::Kind::DeadlineExceeded) {
        qDebug().noquote() << prefix + QStringLiteral("the store cannot be reached: ") + errorText(failure);
        return;
    }
    qDebug().noquote() << prefix + errorText(failure);
}

// A step whose storage was closed while it waited: nothing more of it is done on this device.
DatabaseError storageClosed()
{
    return DatabaseError::state(QStringLiteral("The bill numbers were closed before the step ended."));
}

QCoro::Task<bool> raiseCounter(Transaction& transaction, DocumentReference counter, qint64 floor)
{
    const DocumentSnapshot snapshot = co_await transaction.get(counter);
    if (storedCounter(snapshot).value_or(liveCounterStart) >= floor)
        co_return false;
    transaction.set(counter, counterValue(floor), SetOptions::merged());
    co_return true;
}

}

QString BillNumbers::billCounterMirrorKey(const QString& basePath)
{
    return QStringLiteral("local_bill_counter_") + QString::number(stringHash30(basePath));
}

BillNumbers::OwnBlockKeys BillNumbers::ownBlockKeys(const QString& basePath)
{
    const QString hash = QString::number(stringHash30(basePath));
    return {QStringLiteral("local_bill_block_next_") + hash, QStringLiteral("local_bill_block_end_") + hash};
}

QCoro::Task<qint64> BillNumbers::ownNumbersLeft(OwnBlockKeys keys)
{
    const QPointer<StorageContext> self(&m_context);
    co_await m_context.openDevice();
    if (!self)
        co_return 0;
    const qint64 next = m_context.device().integer(keys.next).value_or(0);
    const qint64 end = m_context.device().integer(keys.end).value_or(0);
    co_return next > 0 && end >= next ? end - next + 1 : 0;
}

QCoro::Task<> BillNumbers::keepOwnBlock(OwnBlockKeys keys, qint64 next, qint64 end)
{
    const QPointer<StorageContext> self(&m_context);
    co_await m_context.openDevice();
    if (!self)
        co_return;
    try {
        co_await m_context.device().setInteger(keys.next, next);
        if (!self)
            co_return;
        co_await m_context.device().setInteger(keys.end, end);
    } catch (const std::exception&) {
        qDebug().noquote() << "⚠️ Bill number block not saved: " + errorText(std::current_exception());
    }
}

QCoro::Task<std::optional<qint64>> BillNumbers::takeOwnNumbers(OwnBlockKeys keys, int count)
{
    const QPointer<StorageContext> self(&m_context);
    const qint64 left = co_await ownNumbersLeft(keys);
    if (!self)
        throw storageClosed();
    if (left < count)
        co_return std::nullopt;
    const qint64 first = m_context.device().integer(keys.next).value_or(0);
    co_await keepOwnBlock(keys, first + count, m_context.device().integer(keys.end).value_or(0));
    co_return first;
}

QCoro::Task<qint64> BillNumbers::mirrorValue(const QString& key)
{
    const QPointer<StorageContext> self(&m_context);
    co_await m_context.openDevice();
    co_return self ? m_context.device().integer(key).value_or(0) : 0;
}

QCoro::Task<> BillNumbers::raiseMirror(const QString& key, qint64 number)
{
    // The mirror only grows: an online step that finishes after its limit must not pull it
    // back below numbers issued meanwhile.
    const QPointer<StorageContext> self(&m_context);
    co_await m_context.openDevice();
    if (!self || m_context.device().integer(key).value_or(0) >= number)
        co_return;
    try {
        co_await m_context.device().setInteger(key, number);
    } catch (const std::exception& error) {
        // The store keeps the value in memory for this run even when the disk refuses it.
        qDebug().noquote() << "⚠️ Bill counter mirror not saved: " + errorText(std::current_exception());
    }
}

QCoro::Task<std::optional<qint64>> BillNumbers::lastKnownBillNumber(const QString& basePath, const QString& key)
{
    const QPointer<StorageContext> self(&m_context);
    const qint64 mirror = co_await mirrorValue(key);
    if (!self)
        throw storageClosed();
    std::optional<qint64> cached;
    try {
        const Database db = m_context.database();
        cached = storedCounter(co_await db.doc(counterPath(basePath)).get(Source::Cache));
    } catch (const std::exception&) {
        // not in the cache: only the mirror is known
    }
    if (mirror <= 0 && !cached)
        co_return std::nullopt;
    co_return std::max(mirror, cached.value_or(0));
}

QCoro::Task<qint64> BillNumbers::allocateOnline(QString basePath, QString key, int quantity, bool refillOwnBlock,
                                                std::shared_ptr<OnlineAllocation> progress)
{
    // It runs on after a caller that gave up on it, and so may outlive the storage.
    const QPointer<StorageContext> self(&m_context);
    const qint64 floor = co_await mirrorValue(key);
    if (!self)
        throw storageClosed();
    const OwnBlockKeys blockKeys = ownBlockKeys(basePath);
    const qint64 left = co_await ownNumbersLeft(blockKeys);
    if (!self)
        throw storageClosed();
    const qint64 block = refillOwnBlock && left < ownBlockSize / 2 ? ownBlockSize : 0;
    const Database db = m_context.database();
    const DocumentReference counter = db.doc(counterPath(basePath));
    // Named before the co_await: g++ 12 destroys a lambda temporary inside it twice.
    const std::function<QCoro::Task<qint64>(Transaction&)> step = [counter, floor, quantity, progress,
                                                                   block](Transaction& transaction) {
        return takeNumbers(transaction, counter, liveCounterStart, floor, quantity, progress, block);
    };
    RetryPause pause(firstContentionPause, longestContentionPause);
    qint64 first = 0;
    for (;;) {
        try {
            std::function<QCoro::Task<qint64>(Transaction&)> attempt = step;
            first = co_await db.runTransaction<qint64>(std::move(attempt));
            break;
        } catch (const DatabaseError& error) {
            if (error.kind() != DatabaseError::Kind::Aborted || !self)
                throw;
            // Beaten by another till: nothing of this attempt was committed.
            progress->committing = false;
            ++progress->aborted;
            // Its caller waited past the limit for that commit, and numbers locally now.
            if (progress->pastLimit && !progress->abandoned)
                throw;
        }
        co_await delay(pause.next(), m_context.clock());
        if (!self)
            throw storageClosed();
    }
    // Gone meanwhile: the commit stands in the store counter, so no till takes its numbers.
    if (!self)
        co_return first;
    m_context.countRead();
    m_context.countWrite();
    if (progress->abandoned)
        co_return first;   // it only recorded the local number; nobody waits for it
    if (block > 0)
        co_await keepOwnBlock(blockKeys, first + quantity, first + quantity + block - 1);
    if (!self)
        co_return first;
    co_await raiseMirror(key, first + quantity - 1);
    co_return first;
}

QCoro::Task<BillNumbers::OnlineOutcome> BillNumbers::allocateOnlineInTime(QString basePath, QString key, int quantity,
                                                                         bool refillOwnBlock)
{
    auto progress = std::make_shared<OnlineAllocation>();
    const SharedTask<qint64> allocation(allocateOnline(basePath, key, quantity, refillOwnBlock, progress));
    OnlineOutcome outcome;
    try {
        outcome.first = co_await allocation.result(counterLimit, m_context.clock());
        co_return outcome;
    } catch (const TimeoutError&) {
        // the wait has ended
    } catch (const std::exception&) {
        logCounterFallback(std::current_exception(), *progress);
        co_return outcome;
    }
    progress->pastLimit = true;
    if (!progress->committing) {
        // No number of the step's own was committed, and none will be: the local one is used.
        progress->abandoned = true;
        logCounterFallback(nullptr, *progress);
        outcome.givenUp = progress;
        co_return outcome;
    }
    // The commit is on its way and may land: its number wins, so wait for how it ends.
    try {
        outcome.first = co_await allocation.result();
    } catch (const std::exception&) {
        logCounterFallback(std::current_exception(), *progress);
    }
    co_return outcome;
}

QCoro::Task<qint64> BillNumbers::getNextBillNumber()
{
    if (m_context.demoActive()) {
        const QList<qint64> numbers = co_await reserveDemoBillNumbers(1);
        co_return numbers.first();
    }
    const QString path = m_context.basePath();
    if (path.isEmpty())
        co_return generateBillNumber(m_context.clock());
    // A sale waits on it: its storage may go (sign-out, another store) at any of its waits.
    const QPointer<StorageContext> self(&m_context);
    const std::shared_ptr<AsyncMutex> numbering = m_numbering;
    const auto turn = co_await numbering->lock();
    if (!self)
        throw storageClosed();
    const QString key = billCounterMirrorKey(path);
    const bool offline = m_context.isOffline();
    std::shared_ptr<OnlineAllocation> givenUp;
    if (!offline) {
        const OnlineOutcome online = co_await allocateOnlineInTime(path, key, 1, true);
        if (!self)
            throw storageClosed();
        if (online.first)
            co_return *online.first;
        givenUp = online.givenUp;
    }
    const std::optional<qint64> unknown;
    const std::optional<qint64> number = co_await localBillNumbers(path, key, 1, unknown, givenUp);
    if (!self)
        throw storageClosed();
    if (!number) {
        const qint64 random = generateBillNumber(m_context.clock());
        qDebug().noquote()
            << QStringLiteral("⚠️ No bill counter known on this device: random bill number %1").arg(random);
        co_return random;
    }
    if (offline)
        qDebug().noquote() << QStringLiteral("Offline bill number: %1 (will sync when online)").arg(*number);
    co_return *number;
}

QCoro::Task<std::optional<qint64>> BillNumbers::localBillNumbers(QString path, QString key, int count,
                                                                 std::optional<qint64> lastWhenUnknown,
                                                                 std::shared_ptr<OnlineAllocation> givenUp)
{
    const QPointer<StorageContext> self(&m_context);
    const OwnBlockKeys blockKeys = ownBlockKeys(path);
    const std::optional<qint64> own = co_await takeOwnNumbers(blockKeys, count);
    if (own)
        co_return own;
    // Nothing set aside (a device that never reached the store, or a long outage): the numbers
    // continue the device's own sequence, and the store counter is raised to them when back.
    std::optional<qint64> last = co_await lastKnownBillNumber(path, key);
    if (!self)
        throw storageClosed();
    if (!last)
        last = lastWhenUnknown;
    if (!last)
        co_return std::nullopt;
    if (givenUp)
        givenUp->issuedLocally = *last + count;
    co_await raiseMirror(key, *last + count);
    co_return *last + 1;
}

QCoro::Task<QList<qint64>> BillNumbers::reserveDemoBillNumbers(int count)
{
    const Database db = m_context.database();
    const DocumentReference counter = db.doc(counterPath(m_context.basePath()));
    std::function<QCoro::Task<qint64>(Transaction&)> step = [counter, count](Transaction& transaction) {
        return takeNumbers(transaction, counter, demoCounterStart, 0, count);
    };
    const qint64 first = co_await db.runTransaction<qint64>(std::move(step));
    co_return numbersFrom(first, count);
}

QCoro::Task<QList<qint64>> BillNumbers::reserveBillNumbers(int count)
{
    if (count < 1)
        co_return QList<qint64>();
    if (m_context.demoActive())
        co_return co_await reserveDemoBillNumbers(count);
    const QString path = m_context.basePath();
    if (path.isEmpty()) {
        QList<qint64> numbers;
        for (int i = 0; i < count; ++i)
            numbers.append(generateBillNumber(m_context.clock()));
        co_return numbers;
    }
    const QPointer<StorageContext> self(&m_context);
    const std::shared_ptr<AsyncMutex> numbering = m_numbering;
    const auto turn = co_await numbering->lock();
    if (!self)
        throw storageClosed();
    const QString key = billCounterMirrorKey(path);
    std::shared_ptr<OnlineAllocation> givenUp;
    if (!m_context.isOffline()) {
        const OnlineOutcome online = co_await allocateOnlineInTime(path, key, count, false);
        if (!self)
            throw storageClosed();
        if (online.first)
            co_return numbersFrom(*online.first, count);
        givenUp = online.givenUp;
    }
    const std::optional<qint64> whenUnknown = liveCounterStart;
    const std::optional<qint64> first = co_await localBillNumbers(path, key, count, whenUnknown, givenUp);
    if (!self)
        throw storageClosed();
    co_return numbersFrom(*first, count);
}

QCoro::Task<> BillNumbers::reconcileBillCounter()
{
    const QString path = m_context.basePath();
    if (m_context.demoActive() || path.isEmpty() || m_context.isOffline())
        co_return;
    // Started on reconnect with nobody waiting for it: the storage may go at any of its waits.
    const QPointer<StorageContext> self(&m_context);
    const std::shared_ptr<AsyncMutex> numbering = m_numbering;
    const auto turn = co_await numbering->lock();
    const qint64 floor = co_await mirrorValue(billCounterMirrorKey(path));
    if (!self || floor <= 0)
        co_return;
    try {
        const Database db = m_context.database();
        const DocumentReference counter = db.doc(counterPath(path));
        std::function<QCoro::Task<bool>(Transaction&)> step = [counter, floor](Transaction& transaction) {
            return raiseCounter(transaction, counter, floor);
        };
        const bool raised =
            co_await withTimeout(db.runTransaction<bool>(std::move(step)), counterLimit, m_context.clock());
        if (!self)
            co_return;
        m_context.countRead();
        if (raised) {
            m_context.countWrite();
            qDebug().noquote() << QStringLiteral("✅ Bill counter raised to %1 after offline sales").arg(floor);
        }
    } catch (const std::exception& error) {
        qDebug().noquote() << "⚠️ Bill counter reconcile failed: " + errorText(std::current_exception());
    }
}
