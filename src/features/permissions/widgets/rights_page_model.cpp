/*
 * Ties a page to the live permission state of its route. Once followRights has started the watch,
 * provider changes are passed on as rightsChanged, and the flags are read afresh from the
 * provider. Refusal texts are worded for the same route, and the page's messages go to its own
 * snack bar.
 */
#include "features/permissions/widgets/rights_page_model.h"

#include "core/modules/service_set.h"
#include "features/permissions/services/permission_center.h"
#include "core/providers/provider_scope.h"

RightsPageModel::RightsPageModel(QString route, QObject* parent) : ScreenModel(parent), m_route(std::move(route))
{
    connect(this, &ScreenModel::message, &m_snackBar, &SnackBarHost::showMessage);
}

void RightsPageModel::followRights(const ServiceSet& services)
{
    // Only the address is kept, so the services must outlive their use by the page.
    m_services = &services;
    m_rights = services.get<ProviderScope>().watch<RoutePermissionProvider>(m_route);
    connect(m_rights.get(), &ProviderBase::changed, this, &RightsPageModel::rightsChanged);
    // The switch from unresolved to the provider's current value is itself a change, so bindings
    // are told at once.
    emit rightsChanged();
}

RoutePermissionState RightsPageModel::rights() const
{
    return m_rights ? m_rights->value() : RoutePermissionState::unresolved();
}

QString RightsPageModel::deniedText() const
{
    return PermissionCenter::deniedViewMessage(m_route);
}

QString RightsPageModel::deniedActionText(PermissionAction action) const
{
    return PermissionCenter::deniedActionMessage(m_route, action);
}

bool RightsPageModel::allowed(PermissionAction action)
{
    const bool may = rights().allows(action);
    if (!may)
        say(deniedActionText(action));
    return may;
}

QString RightsPageModel::listNotice(const QString& emptyText) const
{
    if (status() == Status::Failed)
        return QStringLiteral("Error: ") + errorText();
    return status() == Status::Empty ? emptyText : QString();
}

