/*
 * Formats doubles as fixed-point text with a point for the decimal mark, whatever the user's
 * locale.
 */
#include "features/products/models/stock_figures.h"

#include <QLocale>

#include <cmath>

namespace StockFigures {

QString oneDecimal(double value)
{
    return QString::number(value, 'f', 1);
}

QString shortestDecimal(double value)
{
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    // A whole number comes out without a point, as "2", and gets ".0".
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

}  // namespace StockFigures
