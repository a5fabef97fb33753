/*
 * Makes payment links and sends payment requests to customers. createPaymentLink either builds a
 * UPI link on the device or asks a cloud function for one; the caller then hands that link to one
 * of the share methods, which put it through _formatPaymentMessage. Most static helpers just
 * forward to UpiLinks and ChatLinks, so the link formats are changed there. Demo mode is checked
 * before each request, and again after waits that could have seen it change.
 */
#include "features/billing/services/payment_link_service.h"

#include "core/config/deployment_settings.h"
#include "core/config/remote_config_state.h"
#include "core/data/app_database.h"
#include "core/platform/share_text.h"
#include "core/platform/url_launcher.h"
#include "core/services/cloud_function_helper.h"
#include "core/utils/chat_links.h"
#include "core/utils/error_text.h"
#include "core/utils/upi_links.h"
#include "domain/functions/function_contract.h"

#include <QDebug>
#include <algorithm>

namespace {
// Serves both as the note in the UPI link and as the description sent to the cloud function.
const QString balanceNote = QStringLiteral("Khata balance payment");
// A line of 17 heavy dashes, drawn above and below the UPI details in the message.
const QString rule = QString(17, QChar(0x2501));
}  // namespace

QString PaymentLinkService::encodeComponent(const QString& value)
{
    return UpiLinks::encodeComponent(value);
}

QString PaymentLinkService::wholeRupees(double amount)
{
    return UpiLinks::wholeRupees(amount);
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
    return UpiLinks::paymentPage(webAppHost, payeeName, upiId, amount, transactionNote);
}

bool PaymentLinkService::isValidUpiId(const QString& text)
{
    return UpiLinks::isValidId(text);
}

QUrl PaymentLinkService::whatsAppChatUrl(const QString& host, const QString& number, const QString& message)
{
    return ChatLinks::whatsAppWeb(host, number, message);
}

// Read afresh on each call and not cached, so a changed UPI id is used from the next message on.
PaymentLinkService::Setup PaymentLinkService::setup() const
{
    return {m_payee.payeeUpiId(), m_deployment.webAppHost, m_deployment.whatsAppChatHost,
            m_deployment.paymentGatewayLinks};
}

// Ten digits starting with 98 get "91" in front and become twelve; a twelve-digit number that
// already begins with 91 passes unchanged.
QString PaymentLinkService::whatsAppNumber(const QString& phone)
{
    const QString digits = ChatLinks::digitsOf(phone);
    if (digits.size() == 10 && !digits.startsWith(QStringLiteral("91")))
        return QStringLiteral("91") + digits;
    return digits;
}

QCoro::Task<PaymentLinkResult> PaymentLinkService::createPaymentLink(QString customerName, QString customerPhone,
                                                                     QString shopName, double amount) const
{
    // This comes before the payee is looked at, so a demo gets no link of either kind. The refusal
    // is a failure result, not an exception.
    if (m_database.isDemo())
        co_return PaymentLinkResult::failure(demoRefusal);
    const QString upiId = m_payee.payeeUpiId();
    // A valid payee needs no server: the link is built here and the customer's name and phone are
    // not used.
    if (isValidUpiId(upiId))
        co_return PaymentLinkResult::success(generateUpiDeepLink(shopName, upiId, amount, balanceNote));
    QVariantMap request;
    request.insert(QStringLiteral("amount"), amount);
    request.insert(QStringLiteral("customerName"), customerName);
    request.insert(QStringLiteral("customerPhone"), customerPhone);
    // Sent as an explicit null, like billId below, so the key is present in the request even
    // though this call has no value for it.
    request.insert(QStringLiteral("customerEmail"), QVariant::fromValue(nullptr));
    request.insert(QStringLiteral("description"), balanceNote);
    request.insert(QStringLiteral("billId"), QVariant::fromValue(nullptr));
    request.insert(QStringLiteral("shopName"), shopName);
    try {
        const QVariantMap reply = co_await m_functions.call(CloudFunctions::createPaymentLink, request);
        // The demo state may have changed during the wait, so it is checked again before the reply
        // is used. Inside this try, a refusal thrown here becomes a failure result.
        m_database.requireLive(QStringLiteral("Payment links"));
        const QString link = reply.value(QStringLiteral("paymentLink")).toString();
        // Success needs both the flag and a link; a missing flag reads as false. Otherwise the
        // reply's own error is returned, or linkFailed when it has none.
        if (reply.value(QStringLiteral("success")).toBool() && !link.isEmpty())
            co_return PaymentLinkResult::success(link);
        const QString error = reply.value(QStringLiteral("error")).toString();
        co_return PaymentLinkResult::failure(error.isEmpty() ? linkFailed : error);
    } catch (...) {
        // No connection or a server error is its own failure: the UPI set-up text would send the
        // user to a setting that is not what went wrong.
        const QString error = errorText(std::current_exception());
        qDebug().noquote() << "Error creating payment link: " + error;
        co_return PaymentLinkResult::failure(error.isEmpty() ? linkFailed : error);
    }
}

QString PaymentLinkService::_formatPaymentMessage(const Setup& setup, const QString& customerName, const QString& link,
                                                  const QString& shopName, double amount)
{
    // Messages show whole rupees: 249.50 reads as ₹250.
    const QString amountText = QStringLiteral("₹") + wholeRupees(amount);
    // The fallback word appears in the opening sentence only; the payment page address below gets
    // shopName as it was given.
    const QString shop = shopName.isEmpty() ? QStringLiteral("Hotel") : shopName;
    QString message = QStringLiteral("Dear ") + customerName + QStringLiteral(",\n\nPlease pay ") + amountText +
                      QStringLiteral(" for your visit to ") + shop;
    // A link counts as a gateway link when it starts with one of the configured prefixes. With no
    // prefixes configured the UPI details are sent; an empty prefix would match every link.
    const bool gateway = std::any_of(setup.gatewayLinks.cbegin(), setup.gatewayLinks.cend(),
                                     [&link](const QString& prefix) { return link.startsWith(prefix); });
    if (gateway) {
        message += QStringLiteral(".\n\n🔗 *Click to pay securely:*\n") + link +
                   QStringLiteral("\n\nSupports: UPI, Cards, Net Banking\n\nThank you! 🙏");
        return message;
    }
    // The payee comes from `setup` and is not parsed out of `link`, so this branch shows the UPI
    // id in force when the message is made.
    message += QStringLiteral(".\n\n💳 *UPI Payment Details:*\n") + rule + QStringLiteral("\n• UPI ID: *") + setup.upiId +
               QStringLiteral("*\n• Amount: *") + amountText + QStringLiteral("*\n") + rule +
               QStringLiteral("\n\n👉 *Click to pay:*\n") +
               generatePaymentPageUrl(setup.webAppHost, shopName, setup.upiId, amount) +
               QStringLiteral("\n\nThank you! 🙏");
    return message;
}

QCoro::Task<bool> PaymentLinkService::shareViaWhatsApp(QString customerName, QString phone, QString link,
                                                       QString shopName, double amount) const
{
    const QString action = QStringLiteral("WhatsApp payment requests");
    // Outside the try on purpose: a refusal here reaches the caller, while whatever is thrown
    // further down is printed and becomes false.
    m_database.requireLive(action);
    try {
        // One snapshot supplies both the chat host and the message, so the two cannot come from
        // different settings.
        const Setup current = setup();
        const QUrl address =
            whatsAppChatUrl(current.chatHost, whatsAppNumber(phone),
                            _formatPaymentMessage(current, customerName, link, shopName, amount));
        // The launcher is an optional pointer; without one there is nothing to open and the answer
        // is false.
        UrlLauncher* urls = m_platform.urls;
        if (!urls)
            co_return false;
        const bool launchable = co_await urls->canLaunchUrl(address);
        if (!launchable)
            co_return false;

        // Checking whether the address can be opened was a wait, so the demo state is tested once
        // more right before leaving the app.
        m_database.requireLive(action);
        co_return co_await urls->launchUrl(address);
    } catch (...) {
        qDebug().noquote() << "Error sharing via WhatsApp: " + errorText(std::current_exception());
        co_return false;
    }
}

QCoro::Task<bool> PaymentLinkService::shareGeneric(QString customerName, QString link, QString shopName,
                                                   double amount) const
{
    // Unlike shareViaWhatsApp there is no try here, so a refusal or an error while sharing reaches
    // the caller.
    m_database.requireLive(QStringLiteral("Sharing payment requests"));
    const QString message = _formatPaymentMessage(setup(), customerName, link, shopName, amount);
    const TextShareOutcome outcome = co_await shareTextOrCopy(m_platform.shareSheet, m_platform.clipboard, message);
    // True means the text was copied to the clipboard, so the caller can say so. False covers
    // every other outcome and is not by itself a failure.
    co_return outcome == TextShareOutcome::copied;
}
