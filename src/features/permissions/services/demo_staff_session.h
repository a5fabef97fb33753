#pragma once
#include "models/staff_model.h"

#include <optional>

// The PIN staff member signed in during one demo, held in memory only: a demo sign-in never
// reaches the device store, and a new demo generation (start, reset, end) leaves nobody.
class DemoStaffSession
{
public:
    std::optional<StaffModel> staff(int demoGeneration) const
    {
        if (demoGeneration != m_generation)
            return std::nullopt;
        return m_staff;
    }
    void set(int demoGeneration, StaffModel staff)
    {
        m_generation = demoGeneration;
        m_staff = std::move(staff);
    }
    void clear() { m_staff.reset(); }

private:
    int m_generation = -1;
    std::optional<StaffModel> m_staff;
};
