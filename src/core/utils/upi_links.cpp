#include "core/utils/upi_links.h"

#include <QStringList>
#include <QUrl>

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
