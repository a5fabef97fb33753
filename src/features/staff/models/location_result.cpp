#include "features/staff/models/location_result.h"

#include <QLocale>

#include <cmath>

namespace {

// The shortest text that reads back as the same number, always with a decimal part.
QString degreesText(double degrees)
{
    QString text = QString::number(degrees, 'g', QLocale::FloatingPointShortest);
    if (std::isfinite(degrees) && !text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

}  // namespace

QString LocationResult::toString() const
{
    return QStringLiteral("LocationResult(") + degreesText(latitude) + QStringLiteral(", ") + degreesText(longitude)
        + QStringLiteral(", ") + (inside ? QStringLiteral("Inside") : QStringLiteral("Outside")) + QStringLiteral(", ")
        + address.value_or(QStringLiteral("no address")) + QLatin1Char(')');
}
