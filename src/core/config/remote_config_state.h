#pragma once
#include <QString>

// The values held for the run: set once by the start-up, read by the banners and the payment
// links. A remote change reaches them only at the next start.
struct RemoteConfigState
{
    QString currentVersion; // the installed version
    QString latestVersion;
    QString announcement;
    // The deployment's UPI id, replaced only by a non-empty remote value.
    QString merchantUpiId;
    // The signed-in store's own UPI id, set by its profile; empty for another store's session,
    // so one store never pays into the id of the store signed in before it.
    QString storeUpiId;

    bool hasNewerVersion() const;
    // The UPI id payment links name: the store's own, else the deployment's or remote one.
    QString payeeUpiId() const { return storeUpiId.isEmpty() ? merchantUpiId : storeUpiId; }
};
