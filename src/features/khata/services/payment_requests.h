#pragma once
#include <QCoroTask>
#include <QString>

// The outcome of a payment-link request: the link, or why there is none.
struct PaymentLinkResult
{
    bool succeeded = false;
    QString link;           // set on success
    QString errorMessage;   // set on failure

    static PaymentLinkResult success(QString link) { return {true, std::move(link), {}}; }
    static PaymentLinkResult failure(QString message) { return {false, {}, std::move(message)}; }
};

// How the ledger asks a customer for the balance: a link to pay by, sent over WhatsApp or the
// share sheet. Billing's payment-link service answers; the ledger reaches it through the
// service set.
class PaymentRequests
{
public:
    virtual ~PaymentRequests() = default;

    // Never throws: every problem is a failure with its message.
    virtual QCoro::Task<PaymentLinkResult> createPaymentLink(QString customerName, QString customerPhone,
                                                             QString shopName, double amount) const = 0;
    // True when WhatsApp was opened with the payment message.
    virtual QCoro::Task<bool> shareViaWhatsApp(QString customerName, QString phone, QString link, QString shopName,
                                               double amount) const = 0;
    // The payment message through the share sheet, or onto the clipboard (true) where there is none.
    virtual QCoro::Task<bool> shareGeneric(QString customerName, QString link, QString shopName,
                                           double amount) const = 0;
};
