/*
 * Plays the updater from fields a test fills in, and counts downloads and dismissals.
 * downloadAndInstall() suspends on a new Completion until finishDownload() ends it, so a test can
 * look at the state in between and report progress through `lastProgress`.
 */
#pragma once
#include "core/async/completion.h"
#include "core/services/updater.h"

#include <memory>

// An updater whose layer, check and download a test sets; a download waits until the test
// lets it end.
class FakeUpdater final : public Updater
{
public:
    UpdateLayer layer = UpdateLayer::upToDate;
    UpdateCheckResult check;
    bool downloadSucceeds = true;
    int dismissed = 0;
    int downloads = 0;
    std::unique_ptr<Completion> pendingDownload;
    Progress lastProgress;

    static AppVersionInfo offer(bool forced = false)
    {
        return {"2.1.0", 40, "https://d.example/u.pkg", "Faster bills\nNew reports", forced};
    }
    void offers(const AppVersionInfo& info) { check = {UpdateStatus::updateAvailable, info, {}}; }

    QCoro::Task<UpdateCheckResult> checkForUpdate() override { co_return UpdateCheckResult(check); }
    QCoro::Task<bool> downloadAndInstall(AppVersionInfo, Progress onProgress) override
    {
        ++downloads;
        lastProgress = onProgress;
        pendingDownload = std::make_unique<Completion>();
        // The coroutine waits on its own copy, so a later download that replaces `pendingDownload`
        // does not destroy what this one awaits.
        Completion waiting = *pendingDownload;
        co_await waiting.wait();
        co_return bool(downloadSucceeds);
    }
    QCoro::Task<UpdateLayer> getUpdateLayer() override { co_return UpdateLayer(layer); }
    QCoro::Task<std::optional<AppVersionInfo>> getCachedVersionInfo() override
    {
        co_return std::optional<AppVersionInfo>(check.versionInfo);
    }
    void markDialogDismissed() override { ++dismissed; }
    QCoro::Task<bool> installStagedUpdate() override { co_return false; }
    QCoro::Task<> runBackgroundUpdateCheck() override { co_return; }

    void finishDownload(bool succeeds)
    {
        // Set first, as finish() may resume the download at once and that reads the result. A
        // download must have been started, or `pendingDownload` is null.
        downloadSucceeds = succeeds;
        pendingDownload->finish();
    }
};
