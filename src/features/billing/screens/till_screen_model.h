#pragma once
#include "core/providers/provider_base.h"
#include "core/widgets/screen_model.h"
#include "core/widgets/snack_bar_host.h"
#include "features/auth/providers/active_store_profile_provider.h"
#include "features/billing/screens/web_cart_section_model.h"

#include <QtQml/qqmlregistration.h>
#include <memory>

// The desktop till page's cart side: builds the cart panel on the store's services once the
// page is complete, with the page's own receipt printing, and shows the panel's messages, the
// printing's among them with their tones and actions, on the page's snack-bar host. The
// product side is the host page's (`BillingScreenModel::products`).
class TillScreenModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(WebCartSectionModel* cart READ cart NOTIFY ready)
    Q_PROPERTY(SnackBarHost* snackBar READ snackBar CONSTANT)
public:
    explicit TillScreenModel(QObject* parent = nullptr);
    ~TillScreenModel() override;

    WebCartSectionModel* cart() const { return m_cart.get(); }
    SnackBarHost* snackBar() { return &m_snackBar; }

signals:
    void ready();

private:
    void attach(const ServiceSet* services) override;
    // The panel follows the signed-in profile (tax, payee name, low-stock alerts) and the
    // automatic-printing setting.
    void followProfileAndPrinting(const ServiceSet& services);

    SnackBarHost m_snackBar;
    ProviderHandle<ActiveStoreProfileProvider> m_profile;
    std::unique_ptr<WebCartSectionModel> m_cart;
};
