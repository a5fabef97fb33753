/*
 * Builds the cards of the staff list from staff records and store members, and decides which
 * members are listed. Both kinds of card share initial, while only staff cards carry the joined
 * detail text. The demo flag changes two things: staff cards may show a PIN, and members that
 * share an id with a staff record are left out.
 */
#include "features/staff/models/staff_cards.h"

#include "core/data/demo/seed/restaurant_demo_seed.h"

#include <QRegularExpression>

namespace StaffCards {

namespace {
// As many PINs as the seed publishes, one per staff record.
constexpr int seededStaff = 30;
const QString separator = QStringLiteral("  ·  ");
}  // namespace

QString initial(const QString& name)
{
    return name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper();
}

std::optional<QString> demoPin(const QString& staffId)
{
    // The anchors demand exactly four digits, so "staff_1" has no PIN; being static, the pattern
    // is built once.
    static const QRegularExpression seeded(QStringLiteral("^staff_(\\d{4})$"));
    const QRegularExpressionMatch match = seeded.match(staffId);
    if (!match.hasMatch())
        return std::nullopt;
    const int position = match.captured(1).toInt();
    // The pattern also admits "staff_0000" and numbers above 0030, which have no seeded PIN.
    if (position < 1 || position > seededStaff)
        return std::nullopt;
    // Positions count from 1, so "staff_0001" gets the first PIN and "staff_0030" the first plus
    // 29.
    return QString::number(RestaurantDemoSeed::kFirstStaffPin + position - 1);
}

StaffCardRow staffCard(const StaffModel& staff, bool demo)
{
    StaffCardRow row;
    row.id = staff.id;
    row.name = staff.name;
    row.initial = initial(staff.name);
    row.email = staff.email.value_or(QString());
    row.roleLabel = staff.roleLabel();
    row.active = staff.isActive;
    // The role always leads; the email and the PIN each bring their own separator, so a missing
    // part leaves no gap.
    row.detail = row.roleLabel;
    if (!row.email.isEmpty())
        row.detail += separator + row.email;
    // Outside a demo the id is not even looked up, so no PIN reaches the card.
    if (demo) {
        if (const std::optional<QString> pin = demoPin(staff.id))
            row.detail += separator + QStringLiteral("PIN ") + *pin;
    }
    return row;
}

QString roleColor(StoreRole role)
{
    switch (role) {
    case StoreRole::owner: return QStringLiteral("#FFA000");
    case StoreRole::manager: return QStringLiteral("#2196F3");
    case StoreRole::accountant: return QStringLiteral("#009688");
    case StoreRole::cashier: return QStringLiteral("#4CAF50");
    case StoreRole::staff: return QStringLiteral("#616161");
    case StoreRole::custom: return QStringLiteral("#9C27B0");
    }
    // Covers a value that the switch does not name, with the same grey as staff.
    return QStringLiteral("#616161");
}

MemberCardRow memberCard(const StoreMember& member)
{
    MemberCardRow row;
    row.id = member.uid;
    row.name = member.displayName;
    row.initial = initial(member.displayName);
    row.email = member.email;
    row.roleLabel = member.roleLabel();
    row.roleColor = roleColor(member.role);
    // Any status other than these two leaves both flags false.
    row.pending = member.status == MemberStatus::invited;
    row.disabled = member.status == MemberStatus::disabled;
    return row;
}

QList<StoreMember> shownMembers(const QList<StoreMember>& members, const QList<StaffModel>& allStaff, bool demo)
{
    // Outside a demo the set stays empty, so only owners are dropped below.
    QSet<QString> staffIds;
    if (demo) {
        for (const StaffModel& staff : allStaff)
            staffIds.insert(staff.id);
    }
    QList<StoreMember> shown;
    for (const StoreMember& member : members) {
        if (member.role == StoreRole::owner || staffIds.contains(member.uid))
            continue;
        shown.append(member);
    }
    return shown;
}

}  // namespace StaffCards
