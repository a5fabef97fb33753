#pragma once
#include <QString>
#include <optional>

// The UPI payment texts: what a UPI app opens and what a payment QR code carries. Kept below
// the features, so the settings screen shows the same code the till asks to be paid by.
namespace UpiLinks {

// As JavaScript's encodeURIComponent.
QString encodeComponent(const QString& value);
// "upi://pay?" with pa, cu, am (two decimals, only above 0), pn and tn (only when not empty);
// every value encoded as a URI component.
QString payText(const QString& payeeName, const QString& upiId, double amount,
                const std::optional<QString>& transactionNote = std::nullopt);
// The store's standing payment code: no amount, no note.
QString qrData(const QString& payeeName, const QString& upiId);
// Letters, digits, dots, underscores or hyphens, "@", then letters and digits: the whole text.
bool isValidId(const QString& text);
// Rupees rounded half away from zero, as the payment page and messages show them.
QString wholeRupees(double amount);
// The hosted page under `webAppHost` + "/pay?": the UPI id, the amount in whole rupees (only
// above 0), the name and the note (only when not empty), every value encoded.
QString paymentPage(const QString& webAppHost, const QString& payeeName, const QString& upiId, double amount,
                    const std::optional<QString>& transactionNote = std::nullopt);

}  // namespace UpiLinks
