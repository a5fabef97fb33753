// Bill numbers: the store counter "counters/billing" and this device's mirror of it.
#include "core/data/offline_storage_service.h"

#include "core/async/with_timeout.h"
#include "core/platform/key_value_store.h"
#include "core/utils/clock.h"
#include "core/utils/error_text.h"
#include "core/utils/identifiers.h"
#include "core/utils/string_hash.h"

#include <QDebug>
#include <algorithm>

using namespace std::chrono_literals;

namespace {

// Bounds each live counter transaction. When it runs out, the allocating methods fall back to
// numbers known on this device.
constexpr auto counterLimit = 5s;
// The last number assumed when no counter is stored, so the first live number issued is 1001.
constexpr qint64 liveCounterStart = 1000;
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
    // data() is dereferenced only after the exists() check above.
    const QVariant value = snapshot.data()->value(counterField);
    switch (value.metaType().id()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        return value.toLongLong();
    case QMetaType::Double:
        // The fraction is cut off: 1200.0 reads as 1200.
        return qint64(value.toDouble());
    default:
        return std::nullopt;
    }
}

QVariantMap counterValue(qint64 number)
{
    QVariantMap map;
    // Stored as qint64, one of the types storedCounter accepts when reading it back.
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
// device has issued, so numbers issued offline are not issued again. Yields the first number.
QCoro::Task<qint64> takeNumbers(Transaction& transaction, DocumentReference counter, qint64 startWhenMissing,
                                qint64 floor, int count)
{
    const DocumentSnapshot snapshot = co_await transaction.get(counter);
    // With 1200 stored, a floor of 1205 and a count of 3, last is 1205, the counter becomes 1208
    // and 1206 is returned, so the caller owns 1206 to 1208.
    const qint64 last = std::max(storedCounter(snapshot).value_or(startWhenMissing), floor);
    // Merged, so other fields of the counter document survive.
    transaction.set(counter, counterValue(last + count), SetOptions::merged());
    co_return last + 1;
}

QCoro::Task<bool> raiseCounter(Transaction& transaction, DocumentReference counter, qint64 floor)
{
    const DocumentSnapshot snapshot = co_await transaction.get(counter);
    // A missing counter is taken as 1000, so a floor of 1000 or less writes nothing. The result
    // tells the caller whether a write took place.
    if (storedCounter(snapshot).value_or(liveCounterStart) >= floor)
        co_return false;
    transaction.set(counter, counterValue(floor), SetOptions::merged());
    co_return true;
}

}

QString OfflineStorageService::billCounterMirrorKey(const QString& basePath)
{
    return QStringLiteral("local_bill_counter_") + QString::number(stringHash30(basePath));
}

// Yields 0 when this device has no mirror yet; callers treat 0 as nothing known.
QCoro::Task<qint64> OfflineStorageService::mirrorValue(const QString& key)
{
    co_await initialize();
    co_return m_device.integer(key).value_or(0);
}

QCoro::Task<> OfflineStorageService::raiseMirror(const QString& key, qint64 number)
{
    // The mirror only grows: an online step that finishes after its limit must not pull it
    // back below numbers issued meanwhile.
    co_await initialize();
    if (m_device.integer(key).value_or(0) >= number)
        co_return;
    try {
        co_await m_device.setInteger(key, number);
    } catch (const std::exception& error) {
        // The store keeps the value in memory for this run even when the disk refuses it.
        qDebug().noquote() << "⚠️ Bill counter mirror not saved: " + errorText(std::current_exception());
    }
}

// The best local guess without the network: the higher of the mirror and the cached counter
// document. A mirror of 1205 beside a cached 1200 gives 1205. Nothing is returned only when both
// are unknown.
QCoro::Task<std::optional<qint64>> OfflineStorageService::lastKnownBillNumber(const QString& basePath,
                                                                             const QString& key)
{
    const qint64 mirror = co_await mirrorValue(key);
    std::optional<qint64> cached;
    try {
        const Database db = database();
        cached = storedCounter(co_await db.doc(counterPath(basePath)).get(Source::Cache));
    } catch (const std::exception&) {
        // not in the cache: only the mirror is known
    }
    if (mirror <= 0 && !cached)
        co_return std::nullopt;
    co_return std::max(mirror, cached.value_or(0));
}

// Strings are taken by value because this coroutine may still be running after the caller's time
// limit has passed.
QCoro::Task<qint64> OfflineStorageService::allocateOnline(QString basePath, QString key, int quantity)
{
    const qint64 floor = co_await mirrorValue(key);
    const Database db = database();
    const DocumentReference counter = db.doc(counterPath(basePath));
    // Named before the co_await: g++ 12 destroys a lambda temporary inside it twice.
    std::function<QCoro::Task<qint64>(Transaction&)> step = [counter, floor, quantity](Transaction& transaction) {
        // takeNumbers copies its counter and numbers into its own frame, so its task does not
        // depend on this lambda's captures.
        return takeNumbers(transaction, counter, liveCounterStart, floor, quantity);
    };
    const qint64 first = co_await db.runTransaction<qint64>(std::move(step));
    count(m_counters.countRead);
    count(m_counters.countWrite);
    // Records the last number of the range, not the first: first 1206 with quantity 3 stores 1208.
    co_await raiseMirror(key, first + quantity - 1);
    co_return first;
}

// Tries the sources in order: the demo counter, a generated number when there is no store path,
// the online counter, then this device's own knowledge. An online failure is logged and never
// reaches the caller.
QCoro::Task<qint64> OfflineStorageService::getNextBillNumber()
{
    if (demoActive()) {
        const QList<qint64> numbers = co_await reserveDemoBillNumbers(1);
        co_return numbers.first();
    }
    const QString path = basePath();
    if (path.isEmpty())
        co_return generateBillNumber(m_clock);
    // Held until the method returns. Without it, two sales on this device could read the same last
    // number in the fallback and both issue it.
    const auto turn = co_await m_numbering.lock();
    const QString key = billCounterMirrorKey(path);
    const bool offline = isOffline();
    if (!offline) {
        try {
            const qint64 number = co_await withTimeout(allocateOnline(path, key, 1), counterLimit, m_clock);
            co_return number;
        } catch (const std::exception& error) {
            qDebug().noquote() << "Bill counter fallback (offline/timeout): " + errorText(std::current_exception());
        }
    }
    const std::optional<qint64> last = co_await lastKnownBillNumber(path, key);
    if (!last) {
        // With no known number there is nothing to continue from. The generated one is not written
        // to the mirror, so it does not become the floor for later sequential numbers.
        const qint64 number = generateBillNumber(m_clock);
        qDebug().noquote() << QStringLiteral("⚠️ No bill counter known on this device: random bill number %1")
                                  .arg(number);
        co_return number;
    }
    const qint64 number = *last + 1;
    // Raised before returning, so the next offline call continues after this number and later
    // online steps use it as their floor.
    co_await raiseMirror(key, number);
    if (offline)
        qDebug().noquote() << QStringLiteral("Offline bill number: %1 (will sync when online)").arg(number);
    co_return number;
}

QCoro::Task<QList<qint64>> OfflineStorageService::reserveDemoBillNumbers(int count)
{
    const Database db = database();
    const DocumentReference counter = db.doc(counterPath(basePath()));
    std::function<QCoro::Task<qint64>(Transaction&)> step = [counter, count](Transaction& transaction) {
        // The floor is 0 because demo numbering ignores the device mirror. A missing counter makes
        // the first number 3001.
        return takeNumbers(transaction, counter, demoCounterStart, 0, count);
    };
    const qint64 first = co_await db.runTransaction<qint64>(std::move(step));
    co_return numbersFrom(first, count);
}

QCoro::Task<QList<qint64>> OfflineStorageService::reserveBillNumbers(int count)
{
    // Checked before anything else, so an empty request moves no counter.
    if (count < 1)
        co_return QList<qint64>();
    if (demoActive())
        co_return co_await reserveDemoBillNumbers(count);
    const QString path = basePath();
    // Without a store path there is no counter to advance, so the numbers are generated one by one
    // and need not be consecutive.
    if (path.isEmpty()) {
        QList<qint64> numbers;
        for (int i = 0; i < count; ++i)
            numbers.append(generateBillNumber(m_clock));
        co_return numbers;
    }
    // Guards the same sequence as getNextBillNumber, so ranges and single numbers on this device
    // take turns.
    const auto turn = co_await m_numbering.lock();
    const QString key = billCounterMirrorKey(path);
    if (!isOffline()) {
        try {
            const qint64 first = co_await withTimeout(allocateOnline(path, key, count), counterLimit, m_clock);
            co_return numbersFrom(first, count);
        } catch (const std::exception& error) {
            qDebug().noquote() << "Bill number range fallback: " + errorText(std::current_exception());
        }
    }
    // Unlike the single-number method, an unknown counter falls back to the live start here,
    // keeping the range consecutive: a count of 3 gives 1001 to 1003 and a mirror of 1003.
    const qint64 last = (co_await lastKnownBillNumber(path, key)).value_or(liveCounterStart);
    co_await raiseMirror(key, last + count);
    co_return numbersFrom(last + 1, count);
}

// Lifts the store's counter to this device's mirror after offline sales. It does nothing in demo
// mode, offline or without a store path.
QCoro::Task<> OfflineStorageService::reconcileBillCounter()
{
    const QString path = basePath();
    if (demoActive() || path.isEmpty() || isOffline())
        co_return;
    // Taken before the mirror is read, so no number is issued here between reading the floor and
    // raising the counter.
    const auto turn = co_await m_numbering.lock();
    const qint64 floor = co_await mirrorValue(billCounterMirrorKey(path));
    // No mirror means there is nothing to push.
    if (floor <= 0)
        co_return;
    try {
        const Database db = database();
        const DocumentReference counter = db.doc(counterPath(path));
        std::function<QCoro::Task<bool>(Transaction&)> step = [counter, floor](Transaction& transaction) {
            return raiseCounter(transaction, counter, floor);
        };
        const bool raised = co_await withTimeout(db.runTransaction<bool>(std::move(step)), counterLimit, m_clock);
        count(m_counters.countRead);
        if (raised) {
            count(m_counters.countWrite);
            qDebug().noquote() << QStringLiteral("✅ Bill counter raised to %1 after offline sales").arg(floor);
        }
    } catch (const std::exception& error) {
        // Only logged: the mirror keeps its value, so a later call can try again and
        // allocateOnline still applies it as the floor.
        qDebug().noquote() << "⚠️ Bill counter reconcile failed: " + errorText(std::current_exception());
    }
}
