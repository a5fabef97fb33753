/*
 * Builds the till page's cart panel and wires it to the page's services. Everything happens in
 * attach: the profile is watched first, because the receipts need its value, then the panel is
 * made, given its receipts and joined to the snack bar. Profile and printer settings are passed on
 * once and then at each change.
 */
#include "features/billing/screens/till_screen_model.h"

#include "core/modules/service_set.h"
#include "features/settings/providers/printer_provider.h"
#include "features/billing/services/checkout_service.h"
#include "features/billing/services/till_receipts.h"
#include "core/providers/provider_scope.h"

TillScreenModel::TillScreenModel(QObject* parent) : ScreenModel(parent) {}

// Members go in reverse order of declaration, so the panel goes before the profile handle and the
// snack-bar host its receipts point to.
TillScreenModel::~TillScreenModel() = default;

void TillScreenModel::attach(const ServiceSet* services)
{
    if (!services)
        return;
    m_profile = services->get<ProviderScope>().watch<ActiveStoreProfileProvider>();
    m_cart = std::make_unique<WebCartSectionModel>(*services, services->get<CheckoutService>());
    m_cart->sale()->setReceipts(services->get<const TillReceipts>().forPage(services->get<ProviderScope>().kept<PrinterProvider>(), &m_snackBar, m_profile->value()));
    connect(m_cart.get(), &ScreenModel::message, &m_snackBar, &SnackBarHost::showMessage);
    followProfileAndPrinting(*services);
    setStatus(Status::Ready);
    // Sent last: cart() is null until attach has run, and QML reads the property again on this
    // signal.
    emit ready();
}

void TillScreenModel::followProfileAndPrinting(const ServiceSet& services)
{
    PaymentModalModel* sale = m_cart->sale();
    sale->setProfile(m_profile->value());
    // The sale is the context object, so the connection ends with it.
    connect(m_profile.get(), &ProviderBase::changed, sale, [this, sale] { sale->setProfile(m_profile->value()); });
    PrinterProvider& printer = services.get<ProviderScope>().kept<PrinterProvider>();
    sale->setAutoPrint(printer.value().autoPrint);
    connect(&printer, &ProviderBase::changed, sale, [sale, &printer] { sale->setAutoPrint(printer.value().autoPrint); });
}
