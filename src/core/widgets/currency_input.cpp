#include "core/widgets/currency_input.h"

#include <QRegularExpression>

QString CurrencyInput::filter(const QString& text)
{
    static const QRegularExpression leading(QStringLiteral("^\\d*\\.?\\d{0,2}"));
    return leading.match(text).captured(0);
}

QString CurrencyInput::leadingAmount(const QString& text)
{
    static const QRegularExpression leading(QStringLiteral("^\\d+\\.?\\d{0,2}"));
    return leading.match(text).captured(0);
}
