#include "core/data/demo/seed/seed_names.h"
#include "core/data/demo/seed/seed_steps.h"

namespace DemoSeed {
namespace {

// The member record that belongs to a seeded staff member: managers and cashiers keep their
// role, chefs and waiters become custom members named by their staff role.
QVariantMap memberDocument(int staff, qint64 joinedAt)
{
    const QString staffRole = role(staff);
    const bool keepsRole = staffRole == QLatin1String("manager") || staffRole == QLatin1String("cashier");
    QVariantMap member = {
        {QStringLiteral("email"), staffEmail(staff)},
        {QStringLiteral("displayName"), staffName(staff)},
        {QStringLiteral("role"), keepsRole ? staffRole : QStringLiteral("custom")},
        {QStringLiteral("status"), QStringLiteral("active")},
        {QStringLiteral("permissionMode"), QStringLiteral("custom_only")},
        {QStringLiteral("joinedAt"), SeedRun::ts(joinedAt)},
        {QStringLiteral("invitedBy"), storeId()},
        {QStringLiteral("staffId"), id(QStringLiteral("staff"), staff)},
    };
    if (!keepsRole)
        member.insert(QStringLiteral("customRoleName"), roleLabel(staffRole));
    return member;
}

}  // namespace

void putStaff(SeedRun& run)
{
    for (int j = 0; j < kStaff; ++j) {
        const QString staffId = id(QStringLiteral("staff"), j);
        run.put(QStringLiteral("staff"), j,
                {
                    {QStringLiteral("name"), staffName(j)},
                    {QStringLiteral("email"), staffEmail(j)},
                    {QStringLiteral("phone"), phone(2000 + j)},
                    {QStringLiteral("role"), role(j)},
                    // Only the salted hash of the PIN is stored.
                    {QStringLiteral("pin"), run.staffPinHashes().at(j)},
                    {QStringLiteral("isActive"), true},
                    {QStringLiteral("createdAt"), SeedRun::ts(run.start())},
                    {QStringLiteral("updatedAt"), SeedRun::ts(run.now())},
                    {QStringLiteral("permissionMode"), QStringLiteral("role_only")},
                });
        run.putPath(SeedRun::path(QStringLiteral("members"), staffId), memberDocument(j, run.start()));
    }
}

}  // namespace DemoSeed
