/*
 * Builds the display strings that the live and the demo check lists share. The functions keep no
 * state, and each evidence value that is absent drops its line, so a check without evidence yields
 * an empty list.
 */
#include "features/cleanliness/screens/cleanliness_check_row.h"

QString CleanlinessCheckRow::contributorLine(const CleanlinessCheck& check)
{
    QString line = check.staffName;
    if (check.contributorType == QLatin1String("admin"))
        line += QStringLiteral(" (Admin)");
    return line + QStringLiteral(" - ") + CleanlinessStatuses::label(check.status);
}

QString CleanlinessCheckRow::date(const Timestamp& time)
{
    return time.toDateTime().toString(QStringLiteral("dd MMM yyyy, HH:mm:ss"));
}

QStringList CleanlinessCheckRow::evidenceLines(const CleanlinessCheck& check)
{
    QStringList lines;
    if (check.capturedAt)
        lines.append(QStringLiteral("Captured (device): ") + date(*check.capturedAt));
    if (check.receivedAt)
        lines.append(QStringLiteral("Received (server): ") + date(*check.receivedAt));
    if (check.latitude && check.longitude)
        lines.append(QStringLiteral("GPS: %1, %2").arg(*check.latitude, 0, 'f', 6).arg(*check.longitude, 0, 'f', 6));
    // The limit is tested on the unrounded value: 100.4 reads "Accuracy: 100 m - low accuracy",
    // while exactly 100 gets no suffix.
    if (check.accuracy) {
        QString accuracy = QStringLiteral("Accuracy: %1 m").arg(*check.accuracy, 0, 'f', 0);
        if (*check.accuracy > 100)
            accuracy += QStringLiteral(" - low accuracy");
        lines.append(accuracy);
    }
    if (check.locationAt)
        lines.append(QStringLiteral("Location reading: ") + date(*check.locationAt));
    return lines;
}
