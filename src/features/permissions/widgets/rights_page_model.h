#pragma once
#include "core/providers/provider.h"
#include "core/widgets/screen_model.h"
#include "core/widgets/snack_bar_host.h"
#include "features/permissions/models/route_permission_state.h"
#include "features/permissions/providers/route_permission_provider.h"
#include "domain/permissions/permission_action.h"

#include <QtQml/qqmlregistration.h>

// A page that follows the acting principal's rights on its route and reports through its own
// snack bar. Controls bind to the flags; actions read them again when they start.
class RightsPageModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the base of pages that follow their route's rights")
    Q_PROPERTY(SnackBarHost* snackBar READ snackBar CONSTANT)
    Q_PROPERTY(bool resolved READ resolved NOTIFY rightsChanged)
    Q_PROPERTY(bool canView READ canView NOTIFY rightsChanged)
    Q_PROPERTY(bool canCreate READ canCreate NOTIFY rightsChanged)
    Q_PROPERTY(bool canUpdate READ canUpdate NOTIFY rightsChanged)
    Q_PROPERTY(bool canDelete READ canDelete NOTIFY rightsChanged)
    Q_PROPERTY(QString deniedText READ deniedText CONSTANT)
public:
    RightsPageModel(QString route, QObject* parent);

    SnackBarHost* snackBar() { return &m_snackBar; }
    const QString& pageRoute() const { return m_route; }
    RoutePermissionState rights() const;
    bool resolved() const { return rights().resolved; }
    bool canView() const { return rights().canView; }
    bool canCreate() const { return rights().canCreate; }
    bool canUpdate() const { return rights().canUpdate; }
    bool canDelete() const { return rights().canDelete; }
    QString deniedText() const;

signals:
    void rightsChanged();

protected:
    // Follows the rights of the services's acting principal on the route from now on.
    void followRights(const ServiceSet& services);
    const ServiceSet* services() const { return m_services; }
    // The permission centre's refusal of the action on the route.
    QString deniedActionText(PermissionAction action) const;

private:
    QString m_route;
    const ServiceSet* m_services = nullptr;
    SnackBarHost m_snackBar;
    ProviderHandle<RoutePermissionProvider> m_rights;
};
