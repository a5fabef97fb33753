/*
 * Reports whether a newer version is known; an empty latestVersion means no.
 */
#include "core/config/remote_config_state.h"
#include "core/config/version_compare.h"

bool RemoteConfigState::hasNewerVersion() const
{
    return !latestVersion.isEmpty() && isVersionLower(currentVersion, latestVersion);
}
