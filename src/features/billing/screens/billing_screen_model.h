#pragma once
#include "core/providers/provider_base.h"
#include "core/services/snack_bar_messenger.h"
#include "features/auth/providers/auth_providers.h"
#include "features/billing/screens/payment_modal_model.h"
#include "features/billing/screens/pos_web_screen_model.h"

#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>
#include <memory>

class AppContext;

// The phone till page: the product side, the cart bar's figures and the payment sheet, made
// afresh on every opening so that its choices end with it. Messages go to the page's
// snack-bar host (`messenger`).
class BillingScreenModel : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(SnackBarMessenger* messenger READ messenger WRITE setMessenger NOTIFY messengerChanged)
    Q_PROPERTY(PosWebScreenModel* products READ products NOTIFY ready)
    Q_PROPERTY(PaymentModalModel* payment READ payment NOTIFY paymentChanged)
    Q_PROPERTY(bool hasLines READ hasLines NOTIFY changed)
    Q_PROPERTY(QString cartCountText READ cartCountText NOTIFY changed)
    Q_PROPERTY(QString cartTotalText READ cartTotalText NOTIFY changed)
public:
    explicit BillingScreenModel(QObject* parent = nullptr);
    ~BillingScreenModel() override;

    void classBegin() override {}
    void componentComplete() override;

    SnackBarMessenger* messenger() const { return m_messenger; }
    void setMessenger(SnackBarMessenger* messenger);
    PosWebScreenModel* products() const { return m_products.get(); }
    PaymentModalModel* payment() const { return m_payment.get(); }
    bool hasLines() const;
    // "CART (3 items)": the sum of the quantities.
    QString cartCountText() const;
    QString cartTotalText() const;

    // Opens the payment sheet with the create right on the till, else says why not.
    Q_INVOKABLE void openPayment();
    Q_INVOKABLE void closePayment();

signals:
    void ready();
    void changed();
    void messengerChanged();
    void paymentChanged();
    // A sale of the sheet went through: its bill and the phone of its guest.
    void billCompleted(const BillModel& bill, const QString& guestPhone);

private:
    void say(const QString& text, SnackBarTone tone, int durationMs);

    AppContext* m_context = nullptr;
    QPointer<SnackBarMessenger> m_messenger;
    ProviderHandle<CurrentUserProvider> m_profile;
    ProviderHandle<RoutePermissionProvider> m_billingRights;
    std::unique_ptr<PosWebScreenModel> m_products;
    std::unique_ptr<PaymentModalModel> m_payment;
};
