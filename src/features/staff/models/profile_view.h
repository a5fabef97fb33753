#pragma once
#include "core/platform/identity_service.h"
#include "domain/permissions/store_member.h"
#include "models/staff_model.h"
#include "models/user_model.h"

#include <QList>
#include <QString>
#include <optional>

// One information row of a profile: an icon, a label and its value.
struct ProfileRow
{
    Q_GADGET
    Q_PROPERTY(QString icon MEMBER icon)
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString value MEMBER value)
public:
    QString icon;
    QString label;
    QString value;
    friend bool operator==(const ProfileRow&, const ProfileRow&) = default;
};
Q_DECLARE_METATYPE(ProfileRow)

// What "/my-profile" shows of whoever works on the device.
struct ProfileView
{
    enum class Kind { staff, member, owner, none };

    Kind kind = Kind::none;
    QString id;            // the staff record's id for the staff view
    QString name;
    QString initial;       // "?" for a staff or member without a name, "A" for the owner's
    QString pill;          // the role label, or "Admin"
    QString status;        // "Active", "Inactive", "Invited", "Disabled"; empty for the owner
    QString statusColor;
    QList<ProfileRow> rows;
    // Where the back button leads when there is nothing to go back to.
    QString backTarget;

    // The PIN staff member signed in here, else the account's member record, else the owner
    // (by the store-list entry or the owner check) with a profile or an identity user, else none.
    static ProfileView choose(const std::optional<StaffModel>& staff, const std::optional<StoreMember>& member,
                              const std::optional<UserModel>& profile, const std::optional<IdentityUser>& identity,
                              bool ownerByEntry, bool ownerByCheck);
    // The owner's name: the profile's, the identity's display name, its e-mail, else "Admin".
    static QString ownerName(const std::optional<UserModel>& profile, const std::optional<IdentityUser>& identity);
    // "/attendance" for the owner by list entry without a PIN session, else "/my-attendance".
    static QString backTargetFor(bool staffSignedIn, bool ownerByEntry);
    // "5/3/2025".
    static QString day(const Timestamp& moment);
};
