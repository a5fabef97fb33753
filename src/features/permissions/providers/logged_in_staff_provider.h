#pragma once
#include "core/providers/provider.h"
#include "models/staff_model.h"

#include <optional>

// The PIN staff member signed in on this device, or none. Outside a demo it starts from the
// session stored under "logged_in_staff_session" when that session was opened in the active
// store and is active (an inactive one is removed from the device), and then follows the
// member's live record: changed rights and the active flag take effect at once, and a record
// that is gone leaves the session without rights rather than handing the device back to the
// signed-in account. During a demo it is the demo's sign-in, held in memory (DemoStaffSession).
// Rebuilt when the store, the user or the demo changes; whoever writes the session refreshes it.
class LoggedInStaffProvider : public StreamProvider<std::optional<StaffModel>>
{
    SnapshotStream<std::optional<StaffModel>> build(ProviderRef ref) override;
};
