/*
 * Flattens a stored member into ready-made text, colours and flags for display. of is the entry
 * point and draws on colorOf and viewablePanels. A row is a snapshot: it does not follow later
 * changes to the member, so a new one has to be built.
 */
#include "features/admin/models/member_row.h"

#include "domain/permissions/permission_panels.h"

#include <QSet>

QString MemberRow::colorOf(StoreRole role)
{
    switch (role) {
    case StoreRole::owner:
        return QStringLiteral("#FF8F00");
    case StoreRole::manager:
        return QStringLiteral("#2196F3");
    case StoreRole::accountant:
        return QStringLiteral("#009688");
    case StoreRole::cashier:
        return QStringLiteral("#4CAF50");
    case StoreRole::staff:
        return QStringLiteral("#9E9E9E");
    // Custom shares the colour after the switch with any value outside the enum. Having no default
    // label lets the compiler warn when a new role is not handled.
    case StoreRole::custom:
        break;
    }
    return QStringLiteral("#9C27B0");
}

// Returns granted first and total second; of unpacks the pair in that order.
std::pair<int, int> MemberRow::viewablePanels(const StoreMember& member)
{
    const PermissionMap effective = member.effectivePermissions();
    QSet<QString> panels;
    int granted = 0;
    for (const PermissionPanelDef& panel : PermissionPanels::panels()) {
        // Rights are keyed by route, so panels sharing a route count once in both figures. Three
        // panels on two routes, one of them viewable, give {1, 2}.
        if (panels.contains(panel.route))
            continue;
        panels.insert(panel.route);
        granted += effective.value(panel.route).contains(QStringLiteral("view")) ? 1 : 0;
    }
    return {granted, int(panels.size())};
}

MemberRow MemberRow::of(const StoreMember& member)
{
    MemberRow row;
    row.id = member.uid;
    row.displayName = member.displayName;
    row.email = member.email;
    row.initial = member.displayName.isEmpty() ? QStringLiteral("?") : member.displayName.left(1).toUpper();
    row.role = enumName(member.role);
    row.roleLabel = member.roleLabel();
    row.badgeText = row.roleLabel.toUpper();
    row.roleColor = colorOf(member.role);
    // Only the badge differs for staff; roleColor keeps the lighter grey from colorOf.
    row.badgeColor = member.role == StoreRole::staff ? QStringLiteral("#616161") : row.roleColor;
    row.isOwner = member.role == StoreRole::owner;
    // At most one of these two flags is set, and any other status leaves both false.
    row.invited = member.status == MemberStatus::invited;
    row.disabled = member.status == MemberStatus::disabled;
    // The owner's text is fixed, so the panels are not counted for that role.
    if (row.isOwner) {
        row.modulesText = QStringLiteral("Full access");
    } else {
        const auto [granted, total] = viewablePanels(member);
        row.modulesText = QStringLiteral("%1 / %2 modules").arg(granted).arg(total);
    }
    return row;
}
