#pragma once
#include "domain/permissions/permission_action.h"
#include "domain/permissions/permission_map.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <optional>

class StoreMember;

// The rights check the client and the store of record share: whether the store's owner or one
// of its members may do an action on a route, and the refusal's text. Stateless; every answer
// is recomputed from the arguments. The client's permission centre adds PIN staff and the
// navigation on top of it.
class MemberRights
{
public:
    static bool hasAction(PermissionAction action, bool isOwner, const QString& route, const StoreMember* member);
    // For a member record as stored (none: the caller is no member of the store): nothing when
    // it holds the action ("view", "create", "update", "delete") on the route, else the refusal.
    static std::optional<QString> refusal(const std::optional<QVariantMap>& memberRecord, const QString& route,
                                          const QString& actionKey);
    // The panel routes and actions a member record gives in its store: nothing for an invited
    // or disabled member or a record that cannot be read.
    static PermissionMap recordRights(const QVariantMap& memberRecord);

    // The answer some routes give whoever asks, if any: checks once made are never changed,
    // settings pages are the owner's.
    static std::optional<bool> fixedAnswer(PermissionAction action, bool isOwner, const QString& route);
    // The actions effective rights hold on a route: its permission route's panel, order pages
    // taking what the tables allow, settings falling back to the role's defaults for records
    // stored before settings rights were.
    static QStringList actionsForRoute(const PermissionMap& effective, const QString& route, bool hasStoredPermissions,
                                       const std::function<PermissionMap()>& roleDefaults);

    static QString deniedActionMessage(const QString& route, PermissionAction action);
    static QString deniedViewMessage(const QString& route);

private:
    static QStringList memberActionsForRoute(const StoreMember& member, const QString& route);
    static bool isSettingsPermissionRoute(const QString& permissionRoute);
    static bool isTableLinkedOrderRoute(const QString& route);
    static QStringList deriveOrderActionsFromTableActions(const QStringList& tableActions);
    static QString panelOrScreenLabelFor(const QString& route);
};
