#pragma once
#include "app/startup_sequence.h"

#include <functional>

class AppContext;
class PlatformRegistry;
class QQmlEngine;
class Updater;

// The start's steps over the running application's services: the cloud client first (one that
// cannot be opened fails the start, and a retry opens it again), and once the gates have passed
// and the settings store is open, whatever reads the device's keys or signs anybody in:
// `settingsStoreOpened`, then the sign-in state. With an updater, a staged update installs
// before the root shows and the update check runs in the background.
namespace AppStartSteps {

StartupSteps make(AppContext& context, PlatformRegistry& platform, QQmlEngine* engine,
                  std::function<void()> settingsStoreOpened = {}, Updater* updater = nullptr);

}
