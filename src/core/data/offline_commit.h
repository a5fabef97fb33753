#pragma once
#include <QCoroTask>
#include <QString>

#include <chrono>

class Clock;

// How long a write that counts as queued when offline waits for its acknowledgement.
inline constexpr std::chrono::milliseconds offlineWriteWait{8000};

// Awaits `write` for at most 8 seconds. Past that the write counts as queued (the database
// keeps it in its local cache and sends it later): `timeoutLine` goes to the debug log and the
// caller sees success. Every other failure passes on.
QCoro::Task<> commitWithOfflineFallback(QCoro::Task<> write, Clock& clock, QString timeoutLine);
