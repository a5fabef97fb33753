#pragma once
#include <QCoro/QCoroTask>
#include <QString>
#include <chrono>
#include <functional>

class Clock;
class WriteBatch;

// How a till waits for a write that must not hold up a sale: not at all while offline, at most
// `limit` online. The database client keeps a write the caller stopped waiting for and sends
// it later; if the store of record refuses it then, `onLateFailure` hears of it, so no refused
// write vanishes in silence.
struct WriteWait
{
    bool offline = false;
    std::chrono::milliseconds limit{0};
    Clock* clock = nullptr;
    QString timeoutLine;                                   // debug line when the limit passes
    std::function<void(const QString& error)> onLateFailure;
};

// Completes when the write is applied, at once offline, or when the limit passes. A failure
// within the wait reaches the caller.
QCoro::Task<> awaitWrite(QCoro::Task<> write, WriteWait wait);

// The batch's commit, holding the batch until the commit ends, so the write can outlive the
// caller's wait and the caller's frame.
QCoro::Task<> commitBatch(WriteBatch batch);
