#include "core/utils/upi_links.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>
#include <cmath>

QString UpiLinks::encodeComponent(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value, QByteArrayLiteral("!~*'()")));
}

QString UpiLinks::payText(const QString& payeeName, const QString& upiId, double amount,
                          const std::optional<QString>& transactionNote)
{
    QStringList pairs;
    const auto add = [&](const char* key, const QString& value) {
        pairs.append(QLatin1String(key) + QLatin1Char('=') + encodeComponent(value));
    };
    add("pa", upiId);
    add("cu", QStringLiteral("INR"));
    if (amount > 0)
        add("am", QString::number(amount, 'f', 2));
    if (!payeeName.isEmpty())
        add("pn", payeeName);
    if (transactionNote && !transactionNote->isEmpty())
        add("tn", *transactionNote);
    return QStringLiteral("upi://pay?") + pairs.join(QLatin1Char('&'));
}

QString UpiLinks::qrData(const QString& payeeName, const QString& upiId)
{
    return payText(payeeName, upiId, 0);
}

bool UpiLinks::isValidId(const QString& text)
{
    // Anchored on the whole text: "$" alone would let a trailing line break through.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[a-zA-Z0-9._-]+@[a-zA-Z0-9]+")));
    return !text.isEmpty() && pattern.match(text).hasMatch();
}

QString UpiLinks::wholeRupees(double amount)
{
    return QString::number(qint64(std::round(amount)));
}

QString UpiLinks::paymentPage(const QString& webAppHost, const QString& payeeName, const QString& upiId,
                              double amount, const std::optional<QString>& transactionNote)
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
