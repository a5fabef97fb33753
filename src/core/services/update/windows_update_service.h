#pragma once
#include "core/async/shared_task.h"
#include "core/services/updater.h"

#include <QJsonObject>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>
#include <vector>

class Clock;
class HttpClient;

// The desktop self-updater. Everything it remembers between runs lies in the updates folder:
// the staged package "Quelmo Direvoridav_Update.pkg" (verified against the deployment's
// update key before it is staged and again before it is started), the marker
// "pending_update.json" counting failed silent attempts, the watchdog script and its time-out
// flag. The watchdog installs the package with the installer beside the program once the
// program has ended; after three failed silent attempts the visible offer takes over.
class WindowsUpdateService final : public Updater
{
    Q_OBJECT
public:
    // Where the feed is, read at each call: a local cloud started late names its address then.
    struct Feed
    {
        QUrl manifestUrl;
        QString publicKey;     // base64 Ed25519; empty verifies nothing
        QString localOrigin;   // the local cloud's "http://127.0.0.1:<port>", downloads may come from there
    };

    struct Setup
    {
        HttpClient* http = nullptr;
        Clock* clock = nullptr;
        QString updatesFolder;
        QString executablePath;        // the running program; the installer lies beside it
        QString productVersion;        // "<version>+<build>"
        std::function<Feed()> feed;
        std::function<bool(const QString& program, const QStringList& arguments)> startDetached;
        std::function<void(int code)> exit;
        qint64 processId = 0;
        double watchdogIntervalSeconds = 3;
        int watchdogRounds = 2400;
    };

    explicit WindowsUpdateService(Setup setup, QObject* parent = nullptr);

    // The manifest's address on a storage host for this platform's feed.
    static QUrl manifestUrl(const QString& storageHost, const QString& bucket);
    // Under a package manager's folder ("/usr/", not "/usr/local/") or in a Flatpak or Snap
    // sandbox: such a copy is updated by its package manager, never by itself.
    static bool isPackagedInstall(const QString& executablePath);

    bool isMsixInstall() const;
    InstalledVersion installed() const { return m_installed; }

    QString updatesFolder() const;
    QString packagePath() const;
    QString markerPath() const;
    QString watchdogPath() const;
    QString timeoutFlagPath() const;
    QString installerProgram() const;

    QCoro::Task<UpdateCheckResult> checkForUpdate() override;
    QCoro::Task<bool> downloadAndInstall(AppVersionInfo info, Progress onProgress) override;
    QCoro::Task<UpdateLayer> getUpdateLayer() override;
    QCoro::Task<std::optional<AppVersionInfo>> getCachedVersionInfo() override;
    void markDialogDismissed() override;
    QCoro::Task<bool> installStagedUpdate() override;
    QCoro::Task<> runBackgroundUpdateCheck() override;

private:
    std::optional<QJsonObject> readMarker() const;
    void writeMarker(qint64 buildNumber, const QString& installerPath, int silentAttempts, const QString& version);
    void writeMarkerObject(const QJsonObject& marker);
    QCoro::Task<bool> downloadShared(AppVersionInfo info, int silentAttempts, Progress onProgress);
    QCoro::Task<> downloadAndStage(AppVersionInfo info, int silentAttempts);
    void startWatchdog(const QString& installerPath);
    bool installPendingIfNeeded();
    int incrementSilentAttempts();
    void cleanupUpdateFiles();
    bool allowedDownload(const QUrl& url, const Feed& feed) const;
    void reportProgress(double fraction);

    Setup m_setup;
    InstalledVersion m_installed;
    std::optional<SharedTask<bool>> m_download;
    std::vector<Progress> m_listeners;
};
