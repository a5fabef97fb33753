#include "app/shell/shell_session.h"

#include "app/feature_modules.h"
#include "features/permissions/services/permission_center.h"
#include "features/settings/settings_routes.h"

namespace ShellRules {
namespace {

const StoreMember* memberOf(const ShellSession& session)
{
    return session.memberState == ShellSession::MemberState::Ready && session.member ? &*session.member : nullptr;
}

const StaffModel* staffOf(const ShellSession& session)
{
    return session.staff ? &*session.staff : nullptr;
}

}

QString shopName(const ShellSession& session)
{
    if (session.hasStoreEntry && !session.storeEntryName.trimmed().isEmpty())
        return session.storeEntryName;
    if (session.profile && !session.profile->shopName.trimmed().isEmpty())
        return session.profile->shopName;
    return QString::fromLatin1(fallbackShopName);
}

bool isOwner(const ShellSession& session)
{
    if (session.hasStoreEntry && session.storeEntryIsOwner)
        return true;
    if (session.chosenStoreId.isEmpty())
        return false;
    return session.chosenStoreId == session.uid;
}

QString roleLabel(const ShellSession& session)
{
    if (session.staff)
        return session.staff->roleLabel();
    if (const StoreMember* member = memberOf(session))
        return member->roleLabel();
    if (isOwner(session))
        return QStringLiteral("Owner");
    if (session.hasStoreEntry)
        return session.storeEntryRoleLabel;
    return QStringLiteral("Member");
}

QString desktopRoleLabel(const ShellSession& session)
{
    if (session.staff)
        return session.staff->roleLabel();
    if (const StoreMember* member = memberOf(session))
        return member->roleLabel();
    if (session.hasStoreEntry)
        return session.storeEntryRoleLabel;
    return isOwner(session) ? QStringLiteral("Owner") : QStringLiteral("Member");
}

QString ownerName(const ShellSession& session)
{
    if (!session.profile || session.profile->ownerName.isEmpty())
        return QStringLiteral("User");
    return session.profile->ownerName;
}

QString avatarUrl(const ShellSession& session)
{
    if (!session.profile || !session.profile->profileImagePath)
        return {};
    const QString& path = *session.profile->profileImagePath;
    return path.startsWith(QLatin1String("http")) ? path : QString();
}

QList<int> visibleIndices(const ShellSession& session)
{
    if (session.staff)
        return PermissionCenter::visibleNavIndices(false, nullptr, &*session.staff);
    switch (session.memberState) {
    case ShellSession::MemberState::Loading:
        return {};
    case ShellSession::MemberState::Failed:
        return PermissionCenter::visibleNavIndices(isOwner(session), nullptr, nullptr);
    case ShellSession::MemberState::Ready:
        break;
    }
    return PermissionCenter::visibleNavIndices(isOwner(session), memberOf(session), nullptr);
}

QStringList coreRoutes(bool isStaff, bool isOwner)
{
    const bool ownerOnDevice = isOwner && !isStaff;
    QStringList routes(10);
    for (const ScreenDescriptor& screen : FeatureModules::screens()) {
        if (!screen.panel || screen.panel->index < 0 || screen.panel->index >= routes.size())
            continue;
        const PanelLink::Opens opens = screen.panel->opens;
        if (opens == PanelLink::Opens::Everyone || (opens == PanelLink::Opens::Owner && ownerOnDevice)
            || (opens == PanelLink::Opens::NotOwner && !ownerOnDevice))
            routes[screen.panel->index] = screen.paths().value(0);
    }
    return routes;
}

QString settingsPath(bool isOwner)
{
    // The workspace leads an owner on to the store's network page.
    return isOwner ? SettingsRoutes::general() : SettingsRoutes::hardware();
}

bool canView(const ShellSession& session, const QString& route)
{
    return PermissionCenter::canView(isOwner(session), route, memberOf(session), staffOf(session));
}

QList<PanelNavGroup> featureGroups(const ShellSession& session)
{
    const bool owner = isOwner(session);
    QList<PanelNavGroup> kept;
    for (const PanelNavGroup& group : PanelNavigation::featureGroups()) {
        PanelNavGroup shown{group.title, {}};
        for (const PanelNavItem& item : group.items)
            if ((!item.ownerOnly || owner) && canView(session, item.route))
                shown.items.append(item);
        if (!shown.items.isEmpty())
            kept.append(shown);
    }
    return kept;
}

}
