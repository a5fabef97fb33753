#pragma once
#include "core/providers/provider_base.h"
#include "core/services/snack_bar_messenger.h"
#include "core/widgets/snack_bar_host.h"
#include "features/auth/providers/auth_providers.h"
#include "features/billing/screens/pos_web_screen_model.h"
#include "features/billing/screens/web_cart_section_model.h"

#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>
#include <memory>

// The desktop till page: builds the product side and the cart panel on the store's context once
// the page is complete, with the page's own receipt printing, and shows the messages of both,
// the printing's among them with their tones and actions, on the page's snack-bar host.
class AppContext;
class TillScreenModel : public SnackBarMessenger, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(PosWebScreenModel* products READ products NOTIFY ready)
    Q_PROPERTY(WebCartSectionModel* cart READ cart NOTIFY ready)
    Q_PROPERTY(SnackBarHost* snackBar READ snackBar CONSTANT)
public:
    explicit TillScreenModel(QObject* parent = nullptr);
    ~TillScreenModel() override;

    void classBegin() override {}
    void componentComplete() override;

    PosWebScreenModel* products() const { return m_products.get(); }
    WebCartSectionModel* cart() const { return m_cart.get(); }
    SnackBarHost* snackBar() { return &m_snackBar; }

    void showSnackBar(const SnackBarMessage& message) override;

signals:
    void ready();

private:
    // The panel follows the signed-in profile (tax, payee name, low-stock alerts) and the
    // automatic-printing setting.
    void followProfileAndPrinting(AppContext& context);

    SnackBarHost m_snackBar;
    ProviderHandle<CurrentUserProvider> m_profile;
    std::unique_ptr<PosWebScreenModel> m_products;
    std::unique_ptr<WebCartSectionModel> m_cart;
};
