#pragma once
#include "core/services/update/app_version_info.h"

#include <QCoroTask>
#include <QObject>
#include <functional>
#include <optional>

// The desktop self-updater as the rest of the app calls it: the silent path at start, and the
// check and download the forced-update screen and the update offer start by hand.
class Updater : public QObject
{
    Q_OBJECT
public:
    using Progress = std::function<void(double fraction)>;

    explicit Updater(QObject* parent = nullptr) : QObject(parent) {}

    // Never fails: a failure is the status `error` with its text.
    virtual QCoro::Task<UpdateCheckResult> checkForUpdate() = 0;
    // Downloads, verifies and stages the update with no failed attempts counted; true once the
    // watchdog waits to install it when the program closes. A call while a download runs joins it.
    virtual QCoro::Task<bool> downloadAndInstall(AppVersionInfo info, Progress onProgress) = 0;
    // May delete the update files of a build that is installed by now.
    virtual QCoro::Task<UpdateLayer> getUpdateLayer() = 0;
    QCoro::Task<bool> shouldShowDialog();
    // Nothing without a staged update; else a fresh check's manifest when it offers one.
    virtual QCoro::Task<std::optional<AppVersionInfo>> getCachedVersionInfo() = 0;
    virtual void markDialogDismissed() = 0;

    // The start's two steps: a staged update is installed before any page shows (true: the
    // installer runs and the program is ending), then the check and the silent download run in
    // the background. Neither ever fails.
    virtual QCoro::Task<bool> installStagedUpdate() = 0;
    virtual QCoro::Task<> runBackgroundUpdateCheck() = 0;
};

inline QCoro::Task<bool> Updater::shouldShowDialog()
{
    const UpdateLayer layer = co_await getUpdateLayer();
    co_return layer == UpdateLayer::showDialog;
}
