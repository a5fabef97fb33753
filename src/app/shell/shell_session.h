#pragma once
#include "app/shell/panel_navigation.h"
#include "domain/permissions/store_member.h"
#include "models/staff_model.h"
#include "models/user_model.h"

#include <QList>
#include <QString>
#include <optional>

// Everything the shells show of who is signed in, as the sign-in state, the store list, the
// PIN staff session and the member record give it at one moment.
struct ShellSession
{
    enum class MemberState { Loading, Failed, Ready };

    // The chosen store's entry in the user's store list, when it is listed.
    bool hasStoreEntry = false;
    QString storeEntryName;
    bool storeEntryIsOwner = false;   // the entry's role is "owner"
    QString storeEntryRoleLabel;      // the entry's role as the store list labels it

    std::optional<UserModel> profile; // the signed-in owner's profile
    QString chosenStoreId;
    QString uid;                      // the signed-in identity's
    std::optional<StaffModel> staff;  // the PIN staff member signed in on the device
    MemberState memberState = MemberState::Ready;
    std::optional<StoreMember> member;
    QString logoPath;                 // the active store's logo
    bool unreadLoaded = false;        // a loading or failed count counts as 0
    int unreadNotifications = 0;
    bool isDemo = false;
};

// The answers both shells derive from a session.
namespace ShellRules {

inline constexpr auto fallbackShopName = "My Restaurant";

// The listed store's name, else the profile's shop name (each when not blank), else
// "My Restaurant"; the chosen text untrimmed.
QString shopName(const ShellSession& session);
// The listed entry names the owner role, or the chosen store is the user's own.
bool isOwner(const ShellSession& session);
// Phone and tablet: staff role, member role, "Owner", the entry's role, "Member".
QString roleLabel(const ShellSession& session);
// Desktop: staff role, member role, the entry's role, then "Owner" or "Member".
QString desktopRoleLabel(const ShellSession& session);
// The profile's owner name, or "User".
QString ownerName(const ShellSession& session);
// The avatar's image address: the profile image when it is a web address, else empty.
QString avatarUrl(const ShellSession& session);
// The panel indices the principal may see, ascending; none while the member record loads.
QList<int> visibleIndices(const ShellSession& session);
// The route each core panel opens, by panel index 0 to 9.
QStringList coreRoutes(bool isStaff, bool isOwner);
QString settingsPath(bool isOwner);
// Whether the principal may view a route.
bool canView(const ShellSession& session, const QString& route);
// The feature link groups as the principal sees them: owner-only links for the owner alone,
// each link only when its route may be viewed, groups without links dropped.
QList<PanelNavGroup> featureGroups(const ShellSession& session);

}
