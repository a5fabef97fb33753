#pragma once
#include "features/khata/services/payment_requests.h"

#include <QString>
#include <QUrl>
#include <optional>

class AppDatabase;
class Clipboard;
class CloudFunctionHelper;
class ShareSheet;
class UrlLauncher;
struct DeploymentSettings;
struct RemoteConfigState;

// The addresses through which a guest pays by UPI: the UPI intent a UPI app opens directly, the
// hosted payment page showing the same details in a browser, and a link the cloud makes when
// the store has no UPI id; and the payment requests that carry them over WhatsApp or the share
// sheet. The payee is the signed-in store's UPI id, else the deployment's.
class PaymentLinkService : public PaymentRequests
{
public:
    // What a request reads of the installation and the store at the moment it is made.
    struct Setup
    {
        QString upiId;              // the payee; may be empty or invalid
        QString webAppHost;
        QString chatHost;
        QStringList gatewayLinks;
    };

    struct Platform
    {
        UrlLauncher* urls = nullptr;
        ShareSheet* shareSheet = nullptr;
        Clipboard* clipboard = nullptr;
    };

    PaymentLinkService(const AppDatabase& database, const CloudFunctionHelper& functions,
                       const RemoteConfigState& payee, const DeploymentSettings& deployment, Platform platform)
        : m_database(database), m_functions(functions), m_payee(payee), m_deployment(deployment),
          m_platform(platform) {}

    // During a demo a failure, sending nothing. With a valid payee the UPI intent for the amount,
    // sending nothing; otherwise the cloud's "createPaymentLink", whose failure (a refusal, no
    // connection) is told in its own words.
    QCoro::Task<PaymentLinkResult> createPaymentLink(QString customerName, QString customerPhone, QString shopName,
                                                     double amount) const override;
    // Refused during a demo. False, without throwing, when WhatsApp cannot be opened.
    QCoro::Task<bool> shareViaWhatsApp(QString customerName, QString phone, QString link, QString shopName,
                                       double amount) const override;
    // Refused during a demo.
    QCoro::Task<bool> shareGeneric(QString customerName, QString link, QString shopName, double amount) const override;

    Setup setup() const;

    static inline const QString demoRefusal =
        QStringLiteral("Payment links are unavailable in the local demo. No external request was sent.");
    static inline const QString linkFailed = QStringLiteral("Failed to create payment link");

    // The message both shares send: the gateway's link when `link` is one, else the payee's UPI
    // details and the hosted page (the given link is not shown then).
    static QString _formatPaymentMessage(const Setup& setup, const QString& customerName, const QString& link,
                                         const QString& shopName, double amount);
    // The number WhatsApp is given: digits only, "91" in front of ten digits without it.
    static QString whatsAppNumber(const QString& phone);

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
    // WhatsApp's click-to-chat address on `host` for the number with the message as its text.
    static QUrl whatsAppChatUrl(const QString& host, const QString& number, const QString& message);

    // As JavaScript's encodeURIComponent.
    static QString encodeComponent(const QString& value);
    // Rupees rounded half away from zero, as the payment page and messages show them.
    static QString wholeRupees(double amount);

private:
    const AppDatabase& m_database;
    const CloudFunctionHelper& m_functions;
    const RemoteConfigState& m_payee;
    const DeploymentSettings& m_deployment;
    Platform m_platform;
};
