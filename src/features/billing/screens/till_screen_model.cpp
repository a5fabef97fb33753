#include "features/billing/screens/till_screen_model.h"

#include "app/app_context.h"
#include "features/billing/billing_module.h"
#include "features/settings/providers/printer_provider.h"

TillScreenModel::TillScreenModel(QObject* parent) : ScreenModel(parent) {}

TillScreenModel::~TillScreenModel() = default;

void TillScreenModel::attach(AppContext* context)
{
    if (!context)
        return;
    BillingModule& billing = context->billing();
    m_profile = context->providers().watch<CurrentUserProvider>();
    m_cart = std::make_unique<WebCartSectionModel>(*context, billing.checkout());
    m_cart->sale()->setReceipts(billing.receipts().forPage(context->printer(), &m_snackBar, m_profile->value()));
    connect(m_cart.get(), &ScreenModel::message, &m_snackBar, &SnackBarHost::showMessage);
    followProfileAndPrinting(*context);
    setStatus(Status::Ready);
    emit ready();
}

void TillScreenModel::followProfileAndPrinting(AppContext& context)
{
    PaymentModalModel* sale = m_cart->sale();
    sale->setProfile(m_profile->value());
    connect(m_profile.get(), &ProviderBase::changed, sale, [this, sale] { sale->setProfile(m_profile->value()); });
    PrinterProvider& printer = context.printer();
    sale->setAutoPrint(printer.value().autoPrint);
    connect(&printer, &ProviderBase::changed, sale, [sale, &printer] { sale->setAutoPrint(printer.value().autoPrint); });
}
