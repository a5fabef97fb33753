#include "core/utils/chat_links.h"

#include "core/utils/upi_links.h"

QString ChatLinks::digitsOf(const QString& phone)
{
    QString digits;
    for (const QChar c : phone)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    return digits;
}

namespace {
QUrl strict(const QString& text)
{
    return QUrl::fromEncoded(text.toLatin1(), QUrl::StrictMode);
}
}  // namespace

QUrl ChatLinks::whatsAppWeb(const QString& host, const QString& number, const QString& message)
{
    QString address = host + QLatin1Char('/') + digitsOf(number);
    if (!message.isEmpty())
        address += QStringLiteral("?text=") + UpiLinks::encodeComponent(message);
    return strict(address);
}

QUrl ChatLinks::whatsAppApp(const QString& number, const QString& message)
{
    return strict(QStringLiteral("whatsapp://send?phone=") + digitsOf(number) + QStringLiteral("&text=") +
                  UpiLinks::encodeComponent(message));
}

QUrl ChatLinks::dialler(const QString& number)
{
    const QString trimmed = number.trimmed();
    const QString plus = trimmed.startsWith(QLatin1Char('+')) ? QStringLiteral("+") : QString();
    return strict(QStringLiteral("tel:") + plus + digitsOf(trimmed));
}
