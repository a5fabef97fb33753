#pragma once
#include "core/async/async_mutex.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

class StorageContext;

// How far one online step of the counter has got: its commit is on its way, or its caller gave
// it up before that and numbered locally (up to `issuedLocally`). `aborted`: its attempts that
// another till's commit beat; `pastLimit`: its caller's wait has ended.
struct OnlineAllocation
{
    bool committing = false;
    bool abandoned = false;
    bool pastLimit = false;
    int aborted = 0;
    std::optional<qint64> issuedLocally;
};

// Bill numbers never repeat in a store: online from a transaction on the store counter
// "counters/billing" (never below what this device issued offline), which also sets aside a
// block of numbers for this till alone; offline, or when the store is too slow, from that block,
// and only once it is used up from the higher of the device mirror and the cached counter.
// Calls on one device take turns. A step that other
// tills' commits beat tries again after a growing pause of random length while its limit lasts:
// it falls back only when the store cannot be reached or at its limit. An online step past
// its limit falls back to the local number only while its commit has not been sent: the step
// then takes no number of its own and only raises the store counter to the local one. Once the
// commit is on its way, the call waits for it and its number wins.
class BillNumbers
{
public:
    explicit BillNumbers(StorageContext& context) : m_context(context) {}

    QCoro::Task<qint64> getNextBillNumber();
    QCoro::Task<QList<qint64>> reserveBillNumbers(int count);
    // Raises the store counter to the highest number this device issued offline; run when the
    // device comes back online. Failures are printed only.
    QCoro::Task<> reconcileBillCounter();
    // "local_bill_counter_" and the 30-bit hash of the base path.
    static QString billCounterMirrorKey(const QString& basePath);

private:
    // The device keys of this till's own block: its next number and its last.
    struct OwnBlockKeys
    {
        QString next;
        QString end;
    };
    static OwnBlockKeys ownBlockKeys(const QString& basePath);
    QCoro::Task<qint64> ownNumbersLeft(OwnBlockKeys keys);
    QCoro::Task<> keepOwnBlock(OwnBlockKeys keys, qint64 next, qint64 end);
    // The first of `count` numbers of the block, when it has them left.
    QCoro::Task<std::optional<qint64>> takeOwnNumbers(OwnBlockKeys keys, int count);
    QCoro::Task<qint64> mirrorValue(const QString& key);
    QCoro::Task<> raiseMirror(const QString& key, qint64 number);
    QCoro::Task<std::optional<qint64>> lastKnownBillNumber(const QString& basePath, const QString& key);
    // `refillOwnBlock`: the same commit sets a new block aside when this till's is half used.
    QCoro::Task<qint64> allocateOnline(QString basePath, QString key, int quantity, bool refillOwnBlock,
                                       std::shared_ptr<OnlineAllocation> progress);
    // The online step within its limit: its first number, or the step given up (its progress)
    // when the local number is to be used.
    struct OnlineOutcome
    {
        std::optional<qint64> first;
        std::shared_ptr<OnlineAllocation> givenUp;
    };
    QCoro::Task<OnlineOutcome> allocateOnlineInTime(QString basePath, QString key, int quantity, bool refillOwnBlock);
    // The first of `count` numbers of this till's own block, else of the device's own sequence
    // (after `lastWhenUnknown` when the device knows no counter; none without it). `givenUp`:
    // the online step they stand in for.
    QCoro::Task<std::optional<qint64>> localBillNumbers(QString path, QString key, int count,
                                                        std::optional<qint64> lastWhenUnknown,
                                                        std::shared_ptr<OnlineAllocation> givenUp);
    QCoro::Task<QList<qint64>> reserveDemoBillNumbers(int count);

    StorageContext& m_context;
    // One allocation at a time; shared with the steps under way, which may end after the storage.
    std::shared_ptr<AsyncMutex> m_numbering = std::make_shared<AsyncMutex>();
};
