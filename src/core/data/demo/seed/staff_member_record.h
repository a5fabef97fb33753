#pragma once
#include <QVariantMap>
#include <functional>

struct StaffModel;

// The member record the store's rights give a staff member; the seed writes one beside each
// staff record. The rights stand above the seed and hand it in.
using StaffMemberRecord = std::function<QVariantMap(const StaffModel& staff)>;
