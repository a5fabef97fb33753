#include "core/async/timeout_error.h"

TimeoutError::TimeoutError(std::chrono::milliseconds limit)
    : std::runtime_error(QStringLiteral("TimeoutException after %1: Future not completed")
                             .arg(formatDuration(limit))
                             .toStdString()),
      m_limit(limit)
{
}

QString TimeoutError::formatDuration(std::chrono::milliseconds duration)
{
    const qint64 totalMicros = std::chrono::microseconds(duration).count();
    const QString sign = totalMicros < 0 ? QStringLiteral("-") : QString();
    const qint64 micros = std::abs(totalMicros);
    const qint64 hours = micros / 3'600'000'000;
    const qint64 minutes = micros / 60'000'000 % 60;
    const qint64 seconds = micros / 1'000'000 % 60;
    return QStringLiteral("%1%2:%3:%4.%5")
        .arg(sign)
        .arg(hours)
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(seconds, 2, 10, QLatin1Char('0'))
        .arg(micros % 1'000'000, 6, 10, QLatin1Char('0'));
}
