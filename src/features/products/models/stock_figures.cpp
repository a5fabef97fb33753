#include "features/products/models/stock_figures.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace StockFigures {

std::optional<double> readDecimal(const QString& text)
{
    static const QRegularExpression decimal(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    const QString trimmed = text.trimmed();
    if (!decimal.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = QLocale::c().toDouble(trimmed, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString oneDecimal(double value)
{
    return QString::number(value, 'f', 1);
}

QString shortestDecimal(double value)
{
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

QString dayMonthYear(const Timestamp& moment)
{
    const QDate date = moment.toDateTime().date();
    return QStringLiteral("%1/%2/%3").arg(date.day()).arg(date.month()).arg(date.year());
}

}  // namespace StockFigures
