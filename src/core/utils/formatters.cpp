#include "core/utils/formatters.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace {
const QLocale& indianEnglish()
{
    static const QLocale locale(QLocale::English, QLocale::India);
    return locale;
}

const QLocale& usEnglish()
{
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

QString digitsOf(const QString& text)
{
    QString digits;
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    }
    return digits;
}
}

namespace Formatters {

QString currency(double amount)
{
    static const QString rupee = QStringLiteral("₹");
    if (std::isnan(amount))
        return rupee + QStringLiteral("NaN");
    // std::round takes halves away from zero. An amount that rounds to zero shows no sign.
    const double whole = std::round(std::fabs(amount));
    const QString sign = amount < 0 && whole > 0 ? QStringLiteral("-") : QString();
    if (!std::isfinite(whole))
        return sign + rupee + QStringLiteral("∞");
    // Beyond 2^63 the whole rupees cannot be held as an integer; the figure stops there.
    const qint64 rupees = whole >= 9223372036854775807.0 ? std::numeric_limits<qint64>::max() : qint64(whole);
    return sign + rupee + indianEnglish().toString(rupees);
}

QString wholeRupees(double amount)
{
    return QStringLiteral("₹") + QString::number(std::llround(amount));
}

QString dayMonthYear(const Timestamp& moment)
{
    const QDate date = moment.toDateTime().date();
    return QStringLiteral("%1/%2/%3").arg(date.day()).arg(date.month()).arg(date.year());
}

QString elapsedMinutes(qint64 minutes)
{
    if (minutes < 60)
        return QString::number(minutes) + QLatin1Char('m');
    return QStringLiteral("%1h %2m").arg(minutes / 60).arg(minutes % 60);
}

QString dateTime(const Timestamp& moment)
{
    return usEnglish().toString(moment.toDateTime(), QStringLiteral("d MMM yyyy, h:mm AP"));
}

QString relativeTime(const Timestamp& moment, const Timestamp& now)
{
    const qint64 minutes = (now.millisecondsSinceEpoch() - moment.millisecondsSinceEpoch()) / 60000;
    if (minutes < 1)
        return QStringLiteral("Just now");
    if (minutes < 60)
        return QStringLiteral("%1m ago").arg(minutes);
    if (minutes < 24 * 60)
        return QStringLiteral("%1h ago").arg(minutes / 60);
    if (minutes < 7 * 24 * 60)
        return QStringLiteral("%1d ago").arg(minutes / (24 * 60));
    return localPattern(moment, QStringLiteral("MMM d"));
}

QString localPattern(const Timestamp& moment, const QString& pattern)
{
    return usEnglish().toString(moment.toDateTime(), pattern);
}

QString phone(const QString& text)
{
    const QString digits = digitsOf(text);
    if (digits.size() != 10)
        return text;
    return QStringLiteral("+91 ") + digits.left(5) + QLatin1Char(' ') + digits.mid(5);
}

QString phoneShort(const QString& text)
{
    const QString digits = digitsOf(text);
    if (digits.size() < 10)
        return text;
    const QString last = digits.right(10);
    return last.left(5) + QLatin1Char(' ') + last.mid(5);
}

}  // namespace Formatters
