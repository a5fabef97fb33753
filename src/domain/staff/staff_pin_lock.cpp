/*
 * Turns a count of wrong PINs into a lock time and words the time left; the caller keeps the
 * count.
 */
#include "domain/staff/staff_pin_lock.h"

#include <algorithm>

namespace StaffPinLock {

std::chrono::milliseconds lockFor(int failures)
{
    if (failures <= allowedFailures)
        return std::chrono::milliseconds(0);
    std::chrono::milliseconds lock = firstLock;
    // Stopping at the longest lock keeps a large count from overflowing. Seven failures give extra
    // 2, so 30 s doubles to 120 s; ten reach 960 s, cut to 900 below.
    for (int extra = failures - allowedFailures - 1; extra > 0 && lock < longestLock; --extra)
        lock *= 2;
    return std::min<std::chrono::milliseconds>(lock, longestLock);
}

QString message(std::chrono::milliseconds remaining)
{
    // Rounded up, so 1 ms left still reads as 1 second.
    const qint64 seconds = std::max<qint64>(1, (remaining.count() + 999) / 1000);
    QString wait;
    // Minutes round up too: 121 seconds gives 3 minutes.
    if (seconds >= 120)
        wait = QString::number((seconds + 59) / 60) + QStringLiteral(" minutes");
    else
        wait = QString::number(seconds) + (seconds == 1 ? QStringLiteral(" second") : QStringLiteral(" seconds"));
    return QStringLiteral("Too many wrong PINs. Try again in ") + wait + QLatin1Char('.');
}

}
