#pragma once
#include "domain/permissions/member_rights.h"
#include "domain/permissions/permission_action.h"
#include "domain/permissions/permission_map.h"
#include "features/permissions/models/route_permission_state.h"

#include <QList>
#include <QString>
#include <optional>
#include <utility>

class StoreMember;
struct StaffModel;

// Answers every permission question for the three kinds of principal: the store owner (a flag
// the caller works out), a member of the store, or a PIN staff member signed in on the device.
// A staff member, when given, decides instead of the flag and the member everywhere except on
// the owner-only settings pages. The owner's and the members' rights are the domain's
// (MemberRights), which the store of record applies too. Stateless; every answer is recomputed
// from the arguments.
class PermissionCenter
{
public:
    using NavRoute = std::pair<QString, int>;

    // Routes of the shell's ten core navigation entries, by entry index, as the installed screen
    // catalogue declares them.
    static QList<NavRoute> navRoutes();

    static bool hasAction(PermissionAction action, bool isOwner, const QString& route,
                          const StoreMember* member = nullptr, const StaffModel* staff = nullptr);
    // hasAction for a staff member whose effective rights the caller worked out once, for a
    // caller that asks of every screen.
    static bool hasStaffAction(PermissionAction action, bool isOwner, const QString& route, const StaffModel& staff,
                               const PermissionMap& effective);
    static PermissionMap effectiveStaffPermissions(const StaffModel& staff);
    static bool canView(bool isOwner, const QString& route, const StoreMember* member = nullptr,
                        const StaffModel* staff = nullptr);
    static RoutePermissionState resolveRouteState(bool ready, bool isOwner, const QString& route,
                                                  const StaffModel* staff,
                                                  const StoreMember* member);
    // Where the principal lands after opening a store.
    static QString homeRoute(bool isOwner, const StoreMember* member, const StaffModel* staff);
    // Ascending, each index once.
    static QList<int> visibleNavIndices(bool isOwner, const StoreMember* member,
                                        const StaffModel* staff);

    static QString deniedActionMessage(const QString& route, PermissionAction action)
    {
        return MemberRights::deniedActionMessage(route, action);
    }
    static QString deniedViewMessage(const QString& route) { return MemberRights::deniedViewMessage(route); }

private:
    static QStringList staffActionsForRoute(const StaffModel& staff, const PermissionMap& effective,
                                            const QString& route);
    static bool isAlwaysViewableUtilityRoute(const QString& route);
    static std::optional<QString> firstAccessibleNavRoute(const StoreMember* member,
                                                          const StaffModel* staff);
};
