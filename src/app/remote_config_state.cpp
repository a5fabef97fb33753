#include "app/remote_config_state.h"
#include "app/version_compare.h"

bool RemoteConfigState::hasNewerVersion() const
{
    return !latestVersion.isEmpty() && isVersionLower(currentVersion, latestVersion);
}
