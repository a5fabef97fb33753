#pragma once
#include <QString>
#include <QUrl>
#include <optional>

// The addresses through which a guest pays by UPI: the UPI intent a UPI app opens directly,
// and the hosted payment page showing the same details in a browser.
class PaymentLinkService
{
public:
    // "upi://pay?" with pa, cu, am (two decimals, only above 0), pn and tn (only when not
    // empty); every value encoded as a URI component.
    static QString generateUpiDeepLink(const QString& payeeName, const QString& upiId, double amount,
                                       const std::optional<QString>& transactionNote = std::nullopt);
    // The store's standing payment code (no amount, no note), as the settings show it.
    static QString generateUpiQrData(const QString& payeeName, const QString& upiId);
    // The hosted page under `webAppHost` + "/pay?": the UPI id, the amount in whole rupees,
    // the name and the note, every value encoded.
    static QString generatePaymentPageUrl(const QString& webAppHost, const QString& payeeName,
                                          const QString& upiId, double amount,
                                          const std::optional<QString>& transactionNote = std::nullopt);
    static bool isValidUpiId(const QString& text);
    // WhatsApp's click-to-chat address for the number with the message as its text.
    static QUrl whatsAppChatUrl(const QString& number, const QString& message);

    // As JavaScript's encodeURIComponent.
    static QString encodeComponent(const QString& value);
    // Rupees rounded half away from zero, as the payment page and messages show them.
    static QString wholeRupees(double amount);
};
