#include "features/billing/services/payment_link_service.h"

#include "core/utils/upi_links.h"

#include <QRegularExpression>
#include <QStringList>
#include <cmath>

QString PaymentLinkService::encodeComponent(const QString& value)
{
    return UpiLinks::encodeComponent(value);
}

QString PaymentLinkService::wholeRupees(double amount)
{
    return QString::number(qint64(std::round(amount)));
}

QString PaymentLinkService::generateUpiDeepLink(const QString& payeeName, const QString& upiId, double amount,
                                                const std::optional<QString>& transactionNote)
{
    return UpiLinks::payText(payeeName, upiId, amount, transactionNote);
}

QString PaymentLinkService::generateUpiQrData(const QString& payeeName, const QString& upiId)
{
    return UpiLinks::qrData(payeeName, upiId);
}

QString PaymentLinkService::generatePaymentPageUrl(const QString& webAppHost, const QString& payeeName,
                                                   const QString& upiId, double amount,
                                                   const std::optional<QString>& transactionNote)
{
    QStringList parts{QStringLiteral("pa=") + encodeComponent(upiId)};
    if (amount > 0)
        parts.append(QStringLiteral("am=") + wholeRupees(amount));
    if (!payeeName.isEmpty())
        parts.append(QStringLiteral("pn=") + encodeComponent(payeeName));
    if (transactionNote && !transactionNote->isEmpty())
        parts.append(QStringLiteral("tn=") + encodeComponent(*transactionNote));
    return webAppHost + QStringLiteral("/pay?") + parts.join(QLatin1Char('&'));
}

bool PaymentLinkService::isValidUpiId(const QString& text)
{
    // Anchored on the whole text: "$" alone would let a trailing line break through.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[a-zA-Z0-9._-]+@[a-zA-Z0-9]+")));
    return !text.isEmpty() && pattern.match(text).hasMatch();
}

QUrl PaymentLinkService::whatsAppChatUrl(const QString& number, const QString& message)
{
    return QUrl::fromEncoded(
        (QStringLiteral("https://wa.me/") + encodeComponent(number) + QStringLiteral("?text=") + encodeComponent(message))
            .toLatin1(),
        QUrl::StrictMode);
}
