/*
 * Gives the customer sheets their common wiring: services, rights, customer and messages.
 * Attaching and setting a customer each store the new state, call the subclass's hook and then
 * emit changed(), so a subclass is up to date before bindings read it.
 */
#include "features/khata/widgets/customer_sheet_model.h"

#include "core/modules/service_set.h"
#include "core/providers/provider_scope.h"

CustomerSheetModel::CustomerSheetModel(QObject* parent) : ScreenModel(parent)
{
    setStatus(Status::Ready);
    // The page's snack-bar host shows the sheet's messages; without one they go unseen.
    connect(this, &ScreenModel::message, this, [this](const QString& text, SnackBarTone tone, int durationMs) {
        // The pointer is a QPointer, so it is also null once the host has been destroyed.
        if (!m_messenger)
            return;
        SnackBarMessage shown;
        shown.text = text;
        shown.tone = tone;
        shown.duration = std::chrono::milliseconds(durationMs);
        m_messenger->showSnackBar(shown);
    });
}

void CustomerSheetModel::attach(const ServiceSet* services)
{
    if (!services)
        return;
    // Stored before attached() is called, so a subclass can already use services() there.
    m_services = services;
    m_rights = services->get<ProviderScope>().watch<RoutePermissionProvider>(route);
    // A change of rights is passed on as the sheet's own change, so properties computed from
    // rights() are read again.
    connect(m_rights.get(), &ProviderBase::changed, this, &CustomerSheetModel::changed);
    attached();
    emit changed();
}

void CustomerSheetModel::setMessenger(SnackBarMessenger* messenger)
{
    if (m_messenger == messenger)
        return;
    m_messenger = messenger;
    emit messengerChanged();
}

QVariant CustomerSheetModel::customerValue() const
{
    return m_customer ? QVariant::fromValue(*m_customer) : QVariant();
}

void CustomerSheetModel::setCustomer(std::optional<CustomerModel> customer)
{
    m_customer = std::move(customer);
    customerSet();
    emit changed();
}

void CustomerSheetModel::setCustomerValue(const QVariant& value)
{
    // Only a variant holding exactly a CustomerModel selects a customer; a null or another type
    // clears it, which puts the sheet into adding.
    if (value.metaType() == QMetaType::fromType<CustomerModel>())
        setCustomer(value.value<CustomerModel>());
    else
        setCustomer(std::nullopt);
}

RoutePermissionState CustomerSheetModel::rights() const
{
    return m_rights ? m_rights->value() : RoutePermissionState::unresolved();
}
