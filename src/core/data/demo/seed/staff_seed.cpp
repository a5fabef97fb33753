/*
 * Writes each staff member twice, as a staff record and as a member record under the same id, so
 * the two can be matched.
 */
#include "core/data/demo/seed/seed_names.h"
#include "core/data/demo/seed/seed_steps.h"
#include "models/staff_model.h"

namespace DemoSeed {

void putStaff(SeedRun& run)
{
    // The run must bring at least kStaff PIN hashes, one per index.
    for (int j = 0; j < kStaff; ++j) {
        StaffModel staff;
        staff.id = id(QStringLiteral("staff"), j);
        staff.name = staffName(j);
        staff.email = staffEmail(j);
        staff.phone = phone(2000 + j);
        staff.role = enumFromString<StaffRole>(role(j));
        // Only the salted hash of the PIN is stored.
        staff.pinHash = run.staffPinHashes().at(j);
        staff.isActive = true;
        staff.createdAt = Timestamp::fromMicroseconds(run.start());
        staff.updatedAt = Timestamp::fromMicroseconds(run.now());
        staff.permissionMode = PermissionMode::roleOnly;
        run.put(QStringLiteral("staff"), j, staff.toFirestore());

        // Derived from the finished model, so role and permission mode have to be set before this
        // call.
        QVariantMap member = run.memberOf()(staff);
        member.insert(QStringLiteral("staffId"), staff.id);
        run.putPath(SeedRun::path(QStringLiteral("members"), staff.id), member);
    }
}

}  // namespace DemoSeed
