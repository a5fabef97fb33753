#pragma once
#include "core/providers/provider.h"
#include "features/settings/models/attendance_settings_model.h"

// The chosen store's attendance settings, live: the defaults during a demo or without a
// chosen store, else the settings document as it changes. Started again at every demo start,
// end or reset and whenever the chosen store changes.
class AttendanceSettingsProvider : public StreamProvider<AttendanceSettingsModel>
{
protected:
    SnapshotStream<AttendanceSettingsModel> build(ProviderRef ref) override;
};
