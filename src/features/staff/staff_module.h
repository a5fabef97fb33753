#pragma once
#include "core/modules/screen_descriptor.h"
#include "features/staff/services/staff_service.h"

// The staff feature: staff, attendance, shifts, the cash register and the PIN sign-in. It owns
// the staff service.
class StaffModule
{
public:
    struct CoreServices
    {
        const AppDatabase& database;
        const ActiveStoreManager& activeStore;
        const ModuleMutationGuard& guard;
        DemoStaffLinkService& demoLinks;
    };

    explicit StaffModule(CoreServices services);

    static QList<ScreenDescriptor> screens();

    const StaffService& staff() const { return m_staff; }

private:
    StaffService m_staff;
};
