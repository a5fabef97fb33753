#include "core/utils/local_iso_time.h"

QString localIsoText(const Timestamp& moment)
{
    const qint64 micros = moment.microsecondsSinceEpoch();
    qint64 seconds = micros / 1000000;
    qint64 fraction = micros % 1000000;
    if (fraction < 0) {
        fraction += 1000000;
        --seconds;
    }
    return QDateTime::fromSecsSinceEpoch(seconds).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QLatin1Char('.')
           + QStringLiteral("%1").arg(fraction, 6, 10, QLatin1Char('0'));
}
