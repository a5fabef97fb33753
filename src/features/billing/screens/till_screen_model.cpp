#include "features/billing/screens/till_screen_model.h"

#include "app/app_context.h"
#include "core/services/printing/printing_services.h"
#include "features/auth/providers/auth_providers.h"
#include "features/billing/services/print_helper_receipts.h"

TillScreenModel::TillScreenModel(QObject* parent) : SnackBarMessenger(parent) {}

TillScreenModel::~TillScreenModel() = default;

void TillScreenModel::componentComplete()
{
    AppContext* context = AppContext::of(this);
    if (!context)
        return;
    CheckoutService::Collaborators collaborators = context->checkoutCollaborators();
    const std::optional<UserModel> profile = context->providers().watch<CurrentUserProvider>()->value();
    try {
        collaborators.receipts = std::make_shared<PrintHelperReceipts>(context->printing().printHelper(),
                                                                       context->printer(), this, profile);
    } catch (const std::logic_error&) {
        // A context without the platform's printers sells without receipts.
    }
    m_products = std::make_unique<PosWebScreenModel>(*context);
    m_cart = std::make_unique<WebCartSectionModel>(*context, std::move(collaborators));
    connect(m_cart.get(), &WebCartSectionModel::message, this, &TillScreenModel::message);
    emit ready();
}

void TillScreenModel::showSnackBar(const SnackBarMessage& message)
{
    emit this->message(message.text);
}
