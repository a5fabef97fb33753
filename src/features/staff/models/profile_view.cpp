/*
 * Builds the profile page's content from whichever identities are known. ProfileView::choose tries
 * the staff record, then the member, then the owner; the first that applies fills the view and
 * returns, so details of different sources are mixed only within the owner's view. When none
 * applies, the view keeps its defaults apart from the back target.
 */
#include "features/staff/models/profile_view.h"

namespace {

// Status colours: green for active, red for inactive staff, orange for a member in a status other
// than active.
const QString green = QStringLiteral("#4CAF50");
const QString red = QStringLiteral("#F44336");
const QString orange = QStringLiteral("#FF9800");

QString firstLetter(const QString& name, const QString& none)
{
    return name.isEmpty() ? none : name.left(1).toUpper();
}

// Leaves a row out when its value is empty; callers turn an unset optional into an empty string
// first, so both cases end the same way.
void addIfSet(QList<ProfileRow>& rows, const QString& icon, const QString& label, const QString& value)
{
    if (!value.isEmpty())
        rows.append({icon, label, value});
}

}  // namespace

QString ProfileView::day(const Timestamp& moment)
{
    const QDate date = moment.toDateTime().date();
    return QStringLiteral("%1/%2/%3").arg(date.day()).arg(date.month()).arg(date.year());
}

QString ProfileView::backTargetFor(bool staffSignedIn, bool ownerByEntry)
{
    // A staff session outweighs the owner's entry: with both flags true the result is
    // "/my-attendance".
    return !staffSignedIn && ownerByEntry ? QStringLiteral("/attendance") : QStringLiteral("/my-attendance");
}

QString ProfileView::ownerName(const std::optional<UserModel>& profile, const std::optional<IdentityUser>& identity)
{
    if (profile && !profile->ownerName.isEmpty())
        return profile->ownerName;
    // Trimming serves the test only: a display name of nothing but spaces is passed over, while
    // one with spaces around it is returned as it stands.
    if (identity && !identity->displayName.trimmed().isEmpty())
        return identity->displayName;
    if (identity && !identity->email.isEmpty())
        return identity->email;
    return QStringLiteral("Admin");
}

ProfileView ProfileView::choose(const std::optional<StaffModel>& staff, const std::optional<StoreMember>& member,
                                const std::optional<UserModel>& profile, const std::optional<IdentityUser>& identity,
                                bool ownerByEntry, bool ownerByCheck)
{
    ProfileView view;
    // Set before the branches so that each outcome has it, the empty view included. It takes no
    // account of ownerByCheck, so an owner known by that check alone gets "/my-attendance".
    view.backTarget = backTargetFor(staff.has_value(), ownerByEntry);
    if (staff) {
        view.kind = Kind::staff;
        view.id = staff->id;
        view.name = staff->name;
        view.initial = firstLetter(staff->name, QStringLiteral("?"));
        view.pill = staff->roleLabel();
        view.status = staff->isActive ? QStringLiteral("Active") : QStringLiteral("Inactive");
        view.statusColor = staff->isActive ? green : red;
        view.rows.append({QStringLiteral("badge"), QStringLiteral("Staff Role"), staff->roleLabel()});
        addIfSet(view.rows, QStringLiteral("email"), QStringLiteral("Email"), staff->email.value_or(QString()));
        addIfSet(view.rows, QStringLiteral("phone"), QStringLiteral("Phone"), staff->phone.value_or(QString()));
        view.rows.append({QStringLiteral("calendar_today"), QStringLiteral("Joined On"), day(staff->createdAt)});
        view.rows.append({QStringLiteral("fingerprint"), QStringLiteral("Staff ID"), staff->id});
        return view;
    }
    if (member) {
        view.kind = Kind::member;
        view.id = member->uid;
        view.name = member->displayName;
        view.initial = firstLetter(member->displayName, QStringLiteral("?"));
        view.pill = member->roleLabel();
        // The text comes from the enum's label, not from an active/inactive pair as for staff,
        // because a member's status has further values.
        view.status = enumLabel(member->status);
        view.statusColor = member->status == MemberStatus::active ? green : orange;
        view.rows.append({QStringLiteral("badge"), QStringLiteral("Staff Role"), member->roleLabel()});
        addIfSet(view.rows, QStringLiteral("email"), QStringLiteral("Email"), member->email);
        view.rows.append({QStringLiteral("calendar_today"), QStringLiteral("Member Since"), day(member->joinedAt)});
        return view;
    }
    // An owner flag is not enough by itself: with neither a profile nor an identity the view stays
    // at Kind::none. The owner's view leaves id, status and statusColor empty.
    if ((ownerByEntry || ownerByCheck) && (profile || identity)) {
        view.kind = Kind::owner;
        view.name = ownerName(profile, identity);
        view.initial = firstLetter(view.name, QStringLiteral("A"));
        view.pill = QStringLiteral("Admin");
        view.rows.append({QStringLiteral("admin_panel_settings"), QStringLiteral("Account Role"), QStringLiteral("Admin")});
        // The conditional nests to the right: the profile's e-mail if it is set, else the
        // identity's, else an empty string, which addIfSet drops. A profile without an e-mail can
        // thus still show the identity's address.
        const QString email = profile && profile->email ? *profile->email : identity ? identity->email : QString();
        addIfSet(view.rows, QStringLiteral("email"), QStringLiteral("Email"), email);
        addIfSet(view.rows, QStringLiteral("phone"), QStringLiteral("Phone"), profile ? profile->phone : QString());
        addIfSet(view.rows, QStringLiteral("store"), QStringLiteral("Restaurant"), profile ? profile->shopName : QString());
        // The date is read from the profile, so an owner known by identity alone gets no "Joined
        // On" row.
        if (profile)
            view.rows.append({QStringLiteral("calendar_today"), QStringLiteral("Joined On"), day(profile->createdAt)});
        return view;
    }
    return view;
}
