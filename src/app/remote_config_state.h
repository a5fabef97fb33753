#pragma once
#include <QString>

// The remote values held for the run: set once by the start-up, read by the banners and the
// payment links. A remote change reaches them only at the next start.
struct RemoteConfigState
{
    QString currentVersion; // the installed version
    QString latestVersion;
    QString announcement;
    QString merchantUpiId;  // replaced only by a non-empty remote value

    bool hasNewerVersion() const;
};
