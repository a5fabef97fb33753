/*
 * Finds, downloads, stages and starts updates, with the files in the updates folder as its memory
 * between runs. A download is written to the package path, verified, recorded in the marker and
 * handed to the watchdog, in that order. At a later start installPendingIfNeeded reads the marker
 * and the time-out flag, then cleans up, starts the installer or raises the attempt count. That
 * count decides between another silent try and the dialog. Steps that fail throw, and the methods
 * that drive a check, download or install catch and log it.
 */
#include "core/services/update/windows_update_service.h"

#include "core/async/with_timeout.h"
#include "core/platform/http_client.h"
#include "core/services/update/update_signature.h"
#include "core/services/update/watchdog_script.h"
#include "core/utils/clock.h"
#include "core/utils/error_text.h"
#include "core/utils/platform_name.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

namespace {

// Stored counts 0, 1 and 2 still allow a silent try; at 3 getUpdateLayer answers showDialog.
constexpr int maxSilentAttempts = 3;
const QString packageName = QStringLiteral("Quelmo Direvoridav_Update.pkg");

void say(const QString& line)
{
    qInfo().noquote() << line;
}

// The marker's keys in their fixed order (QJsonObject sorts them), then any others.
QByteArray markerText(const QJsonObject& marker)
{
    static const QStringList order{QStringLiteral("installerPath"), QStringLiteral("version"),
                                   QStringLiteral("buildNumber"),   QStringLiteral("downloadedAt"),
                                   QStringLiteral("silentAttempts"), QStringLiteral("dialogDismissed")};
    QStringList keys;
    for (const QString& key : order) {
        if (marker.contains(key))
            keys.append(key);
    }
    // Keys outside the fixed list are kept, so reading a marker, changing one value and writing it
    // back loses nothing.
    for (const QString& key : marker.keys()) {
        if (!order.contains(key))
            keys.append(key);
    }
    // QJsonDocument holds an array or an object but no bare value, so the value is wrapped in an
    // array and the two brackets are cut off again: 3 becomes [3] and then 3. This also gives
    // strings their quotes and escapes.
    const auto encoded = [](const QJsonValue& value) {
        const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
        return array.mid(1, array.size() - 2);
    };
    QByteArray text = "{";
    for (const QString& key : keys) {
        if (text.size() > 1)
            text += ',';
        text += encoded(key) + ':' + encoded(marker.value(key));
    }
    return text + '}';
}

// A missing or non-numeric count reads as 0, so such a marker starts with all its silent tries.
int silentAttemptsOf(const QJsonObject& marker)
{
    return marker.value(QStringLiteral("silentAttempts")).toInt(0);
}

std::runtime_error failure(const QString& text)
{
    return std::runtime_error(text.toStdString());
}

}

// The version is parsed from m_setup, since the parameter has been moved from by then. This relies
// on m_setup being declared before m_installed in the class.
WindowsUpdateService::WindowsUpdateService(Setup setup, QObject* parent)
    : Updater(parent), m_setup(std::move(setup)), m_installed(InstalledVersion::parse(m_setup.productVersion))
{
}

QUrl WindowsUpdateService::manifestUrl(const QString& storageHost, const QString& bucket)
{
    QString host = storageHost;
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    // The object's name is a single path segment, so the slashes inside it must stay written as
    // %2F. StrictMode makes a malformed address invalid where the default mode would try to repair
    // it.
    return QUrl(host + QStringLiteral("/v0/b/") + QString::fromLatin1(QUrl::toPercentEncoding(bucket)) +
                    QStringLiteral("/o/downloads%2F") + storedPlatformName() + QStringLiteral("%2Fversion.json?alt=media"),
                QUrl::StrictMode);
}

bool WindowsUpdateService::isPackagedInstall(const QString& executablePath)
{
    // The sandbox variables are tested first, so they decide even when the executable's path is
    // empty.
    if (qEnvironmentVariableIsSet("FLATPAK_ID") || qEnvironmentVariableIsSet("SNAP"))
        return true;
    if (executablePath.isEmpty())
        return false;
    // Cleaning comes before the prefix tests so that dot segments cannot mislead them:
    // "/usr/local/../bin/app" becomes "/usr/bin/app" and counts as packaged.
    const QString path = QDir::cleanPath(executablePath);
    if (path.startsWith(QLatin1String("/snap/")) || path.startsWith(QLatin1String("/app/")))
        return true;
    return path.startsWith(QLatin1String("/usr/")) && !path.startsWith(QLatin1String("/usr/local/"));
}

bool WindowsUpdateService::isMsixInstall() const
{
    return isPackagedInstall(m_setup.executablePath);
}

QString WindowsUpdateService::updatesFolder() const
{
    // Asking for any path in the folder also creates the folder. The result of mkpath is not
    // looked at; a folder that could not be made shows up when a file in it is opened.
    QDir().mkpath(m_setup.updatesFolder);
    return m_setup.updatesFolder;
}

QString WindowsUpdateService::packagePath() const
{
    return QDir(updatesFolder()).filePath(packageName);
}

QString WindowsUpdateService::markerPath() const
{
    return QDir(updatesFolder()).filePath(QStringLiteral("pending_update.json"));
}

QString WindowsUpdateService::watchdogPath() const
{
    return QDir(updatesFolder()).filePath(QStringLiteral("update_watchdog.sh"));
}

QString WindowsUpdateService::timeoutFlagPath() const
{
    return QDir(updatesFolder()).filePath(QStringLiteral("watchdog_timeout.flag"));
}

QString WindowsUpdateService::installerProgram() const
{
    return QFileInfo(m_setup.executablePath).absoluteDir().filePath(QStringLiteral("quelmohotels-update"));
}

// A missing, unreadable, malformed or non-object marker all give nullopt. A caller that must tell
// a missing marker from a damaged one tests the file's existence first, as installPendingIfNeeded
// does.
std::optional<QJsonObject> WindowsUpdateService::readMarker() const
{
    QFile file(markerPath());
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

void WindowsUpdateService::writeMarkerObject(const QJsonObject& marker)
{
    // QSaveFile writes to a temporary file and puts it in place on commit, so a crash or a full
    // disk leaves the previous marker whole. Throws on failure, so callers need a catch.
    QSaveFile file(markerPath());
    if (!file.open(QIODevice::WriteOnly) || file.write(markerText(marker)) < 0 ||
        !file.commit())
        throw failure(QStringLiteral("The update marker cannot be written: ") + file.errorString());
}

// Builds a new marker and does not merge with the old one: a dismissed dialog is reset to false
// and unknown keys are dropped. The attempt count survives only because the caller passes it in.
void WindowsUpdateService::writeMarker(qint64 buildNumber, const QString& installerPath, int silentAttempts,
                                       const QString& version)
{
    const QDateTime now = m_setup.clock->nowDateTime().toLocalTime();
    QJsonObject marker;
    marker.insert(QStringLiteral("installerPath"), installerPath);
    marker.insert(QStringLiteral("version"), version);
    marker.insert(QStringLiteral("buildNumber"), buildNumber);
    marker.insert(QStringLiteral("downloadedAt"), now.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
    marker.insert(QStringLiteral("silentAttempts"), silentAttempts);
    marker.insert(QStringLiteral("dialogDismissed"), false);
    writeMarkerObject(marker);
}

QCoro::Task<UpdateCheckResult> WindowsUpdateService::checkForUpdate()
{
    if (isMsixInstall())
        co_return UpdateCheckResult{};
    say(QStringLiteral("🔄 Checking for updates... Current: v%1+%2").arg(m_installed.version).arg(m_installed.buildNumber));
    try {
        if (!m_setup.http)
            throw failure(QStringLiteral("No network client"));
        const Feed feed = m_setup.feed();
        const HttpRequest request{feed.manifestUrl};
        QCoro::Task<HttpResponse> call = m_setup.http->get(request);
        // The response gets ten seconds; a time-out thrown here ends in the catch below like any
        // other failure and becomes the status `error`.
        const HttpResponse response = co_await withTimeout(std::move(call), std::chrono::seconds(10), *m_setup.clock);
        if (response.status != 200) {
            say(QStringLiteral("❌ Update check failed: HTTP %1").arg(response.status));
            co_return UpdateCheckResult{UpdateStatus::error, std::nullopt,
                                        QStringLiteral("Server returned %1").arg(response.status)};
        }
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(response.body, &parseError);
        if (parseError.error != QJsonParseError::NoError)
            throw failure(QStringLiteral("FormatException: ") + parseError.errorString());
        if (!document.isObject())
            throw failure(QStringLiteral("type error: the manifest is not a JSON object"));
        const AppVersionInfo info = AppVersionInfo::fromJson(document.object());
        // Build numbers alone decide, and the version text is for display: an installed 1.9+41 is
        // offered 1.8+42, while an equal build counts as up to date.
        if (m_installed.buildNumber < info.buildNumber) {
            say(QStringLiteral("✅ Update available: v%1+%2").arg(info.version).arg(info.buildNumber));
            co_return UpdateCheckResult{UpdateStatus::updateAvailable, info, {}};
        }
        say(QStringLiteral("✅ App is up to date"));
        co_return UpdateCheckResult{};
    } catch (...) {
        const QString text = errorText(std::current_exception());
        say(QStringLiteral("❌ Update check error: ") + text);
        co_return UpdateCheckResult{UpdateStatus::error, std::nullopt, text};
    }
}

bool WindowsUpdateService::allowedDownload(const QUrl& url, const Feed& feed) const
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    // Without https, the scheme, host and port must all equal those of the local origin, so
    // another port on the same host is refused. With no local origin set, https is the one way in.
    const QUrl local(feed.localOrigin);
    return !feed.localOrigin.isEmpty() && url.scheme() == local.scheme() && url.host() == local.host() &&
           url.port() == local.port();
}

void WindowsUpdateService::reportProgress(double fraction)
{
    // Loops over a copy, because a listener may start or join a download, and downloadShared would
    // then change m_listeners during the loop.
    for (const Progress& listener : std::vector(m_listeners)) {
        if (listener)
            listener(fraction);
    }
}

// Runs the whole staging and throws at the first failure. The marker is written after the
// signature has passed and the watchdog starts last, so neither ever refers to a package that was
// not verified.
QCoro::Task<> WindowsUpdateService::downloadAndStage(AppVersionInfo info, int silentAttempts)
{
    const QString installerPath = packagePath();
    say(QStringLiteral("⬇️ Downloading update v%1 in background...").arg(info.version));
    if (!m_setup.http)
        throw failure(QStringLiteral("No network client"));
    // The feed is read once here, so the address check and the signature check at the end use the
    // same settings even if they change during the download.
    const Feed feed = m_setup.feed();
    const QUrl url(info.downloadUrl, QUrl::StrictMode);
    if (!allowedDownload(url, feed))
        throw failure(QStringLiteral("Updates are downloaded over https or from the local cloud only"));

    QFile file(installerPath);
    // Truncating discards a package staged earlier, even if this download then fails. Its marker
    // stays, and the next installPendingIfNeeded finds the package missing and counts an attempt.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw failure(QStringLiteral("The update cannot be written: ") + file.errorString());
    auto cancellation = std::make_shared<HttpCancellation>();
    int refusedStatus = 0;
    bool writeFailed = false;
    qint64 total = 0;
    qint64 received = 0;
    HttpCallOptions options;
    options.cancellation = cancellation;
    // The callbacks hold references to this coroutine's locals. These stay alive because the
    // coroutine is suspended at the co_await below until the call has ended.
    options.onStatus = [&](int status, qint64 contentLength) {
        // An unknown length, given as a negative number, becomes 0, which switches off the
        // percentage and the progress reports.
        total = qMax<qint64>(contentLength, 0);
        if (status != 200) {
            // The status is kept before cancelling, so the real reason can be reported however the
            // cancelled call ends.
            refusedStatus = status;
            cancellation->cancel();
        }
    };
    options.onData = [&](const QByteArray& chunk) {
        // Chunks can still arrive after a cancel; dropping them keeps the body of an error page
        // out of the package.
        if (refusedStatus != 0 || writeFailed || chunk.isEmpty())
            return;
        if (file.write(chunk) != chunk.size()) {
            writeFailed = true;
            cancellation->cancel();
            return;
        }
        received += chunk.size();
        if (total >= 1) {
            // Whole percents: 2000 of 8000 bytes gives 25 and is logged, and so is 2050, which
            // also rounds down to 25. Listeners get the exact fraction for each chunk.
            const qint64 percent = received * 100 / total;
            if (percent % 25 == 0)
                say(QStringLiteral("   ⬇️ Download: %1%").arg(percent));
            reportProgress(double(received) / double(total));
        }
    };

    std::exception_ptr transport;
    int status = 0;
    try {
        const HttpRequest request{url};
        QCoro::Task<HttpResponse> call = m_setup.http->send(QByteArrayLiteral("GET"), request, options);
        const HttpResponse response = co_await std::move(call);
        status = response.status;
    } catch (...) {
        // The exception is held back so that the file can be closed and removed first, and so that
        // a refused status or a failed write can be reported in its place.
        transport = std::current_exception();
    }
    // Closing writes out what QFile still buffers; verifyFile opens the path anew and must see all
    // the bytes.
    file.close();
    // Tested before the transport error, since a cancel may cause one too: a 404 is reported as
    // HTTP 404 and not as a cancelled call. The second half covers a response whose bad status did
    // not come through onStatus.
    if (refusedStatus != 0 || (!transport && status != 200)) {
        QFile::remove(installerPath);
        throw failure(QStringLiteral("Download failed: HTTP %1").arg(refusedStatus != 0 ? refusedStatus : status));
    }
    if (writeFailed) {
        QFile::remove(installerPath);
        throw failure(QStringLiteral("The update cannot be written: ") + file.errorString());
    }
    if (transport) {
        QFile::remove(installerPath);
        std::rethrow_exception(transport);
    }
    say(QStringLiteral("✅ Update downloaded: %1 (%2 bytes)").arg(installerPath).arg(QFileInfo(installerPath).size()));

    if (!UpdateSignature::verifyFile(installerPath, feed.publicKey)) {
        QFile::remove(installerPath);
        throw failure(QStringLiteral("The update package's signature is not valid"));
    }
    writeMarker(info.buildNumber, installerPath, silentAttempts, info.version);
    // If this throws, the package and its marker stay in place, so the next installPendingIfNeeded
    // can still install them.
    startWatchdog(installerPath);
    say(QStringLiteral("👀 Watchdog started — update will install when app closes"));
}

// Lets one download run at a time. A call during a running download adds its listener and waits
// for the same result; its own `info` and `silentAttempts` are then ignored, so the marker keeps
// the count of the call that started it.
QCoro::Task<bool> WindowsUpdateService::downloadShared(AppVersionInfo info, int silentAttempts, Progress onProgress)
{
    if (onProgress)
        m_listeners.push_back(onProgress);
    if (!m_download || m_download->isDone()) {
        // The lambda captures nothing and takes what it needs as parameters, because a coroutine
        // copies parameters into its frame, while captures would die with the temporary lambda at
        // its first suspension.
        m_download.emplace([](WindowsUpdateService* self, AppVersionInfo info, int silentAttempts) -> QCoro::Task<bool> {
            try {
                co_await self->downloadAndStage(std::move(info), silentAttempts);
                self->m_listeners.clear();
                co_return true;
            } catch (...) {
                // The listeners belong to one download; leaving them after a failure would have
                // the next download call them again. The rethrow passes the failure on to the
                // waiting callers.
                self->m_listeners.clear();
                throw;
            }
        }(this, std::move(info), silentAttempts));
    }
    co_return co_await m_download->result();
}

QCoro::Task<bool> WindowsUpdateService::downloadAndInstall(AppVersionInfo info, Progress onProgress)
{
    try {
        // The 0 restarts the count: an update fetched by hand gets a fresh set of silent tries
        // after earlier failures.
        co_return co_await downloadShared(std::move(info), 0, std::move(onProgress));
    } catch (...) {
        say(QStringLiteral("❌ Download and install failed: ") + errorText(std::current_exception()));
        co_return false;
    }
}

void WindowsUpdateService::startWatchdog(const QString& installerPath)
{
    const QString script = watchdogPath();
    // Written anew for each download, since the script deletes itself when it ends. It is run as
    // an argument of /bin/sh, so it needs no execute permission.
    QSaveFile file(script);
    if (!file.open(QIODevice::WriteOnly) || file.write(WatchdogScript::text().toUtf8()) < 0 || !file.commit())
        throw failure(QStringLiteral("The watchdog cannot be written: ") + file.errorString());
    const WatchdogScript::Arguments arguments{m_setup.processId, m_setup.watchdogIntervalSeconds, m_setup.watchdogRounds,
                                              installerProgram(), installerPath, markerPath(), script, updatesFolder()};
    if (!m_setup.startDetached || !m_setup.startDetached(QStringLiteral("/bin/sh"), WatchdogScript::shellArguments(arguments)))
        throw failure(QStringLiteral("The watchdog could not be started"));
}

int WindowsUpdateService::incrementSilentAttempts()
{
    std::optional<QJsonObject> marker = readMarker();
    // Without a marker there is nowhere to keep a count, so a failed download with nothing staged
    // before it does not bring the dialog closer.
    if (!marker)
        return 0;
    const int count = silentAttemptsOf(*marker) + 1;
    marker->insert(QStringLiteral("silentAttempts"), count);
    writeMarkerObject(*marker);
    say(QStringLiteral("🔄 Silent update attempt count: %1").arg(count));
    return count;
}

void WindowsUpdateService::cleanupUpdateFiles()
{
    // The marker goes first: if the program ends midway, a package without a marker is removed by
    // the next installPendingIfNeeded and is not taken for a pending update.
    const QString marker = markerPath();
    if (QFile::exists(marker) && !QFile::remove(marker))
        say(QStringLiteral("⚠️ Cleanup: marker delete failed: ") + QFile(marker).errorString());
    const QString package = packagePath();
    if (QFile::exists(package)) {
        QFile file(package);
        if (!file.remove())
            say(QStringLiteral("⚠️ Cleanup: installer delete failed: ") + file.errorString());
    }
    for (const QString& path : {watchdogPath(), timeoutFlagPath()}) {
        QFile file(path);
        if (file.exists() && !file.remove())
            say(QStringLiteral("⚠️ Cleanup: watchdog files delete failed: ") + file.errorString());
    }
}

// Returns true only when the installer has been started. Exceptions end in the catch as false,
// with the attempt count left as it was last written.
bool WindowsUpdateService::installPendingIfNeeded()
{
    try {
        if (!QFile::exists(markerPath())) {
            // A package without its marker is one the watchdog installed, or a download cut
            // short; nothing will ever start it.
            if (QFile::exists(packagePath()) && !QFile::remove(packagePath()))
                say(QStringLiteral("⚠️ Cleanup: installer delete failed"));
            return false;
        }
        std::optional<QJsonObject> marker = readMarker();
        if (!marker)
            throw failure(QStringLiteral("The update marker is not a JSON object"));
        const qint64 build = marker->value(QStringLiteral("buildNumber")).toInteger();
        const QString version = marker->value(QStringLiteral("version")).toString();
        int attempts = silentAttemptsOf(*marker);
        // With build 42 installed, a marker for 42 is done and cleaned up, and one for 43 is still
        // pending. A marker without a build number reads as 0 and is cleaned up too.
        if (m_installed.buildNumber >= build) {
            say(QStringLiteral("✅ Pending update v%1 already applied — cleaning up").arg(version));
            cleanupUpdateFiles();
            return false;
        }
        if (QFile::exists(timeoutFlagPath())) {
            // Removed before counting, so that one time-out is not counted again at the next
            // start.
            QFile::remove(timeoutFlagPath());
            ++attempts;
            say(QStringLiteral("⚠️ Watchdog timed out — silent attempt %1/%2").arg(attempts).arg(maxSilentAttempts));
            marker->insert(QStringLiteral("silentAttempts"), attempts);
            writeMarkerObject(*marker);
            // A stored 2 becomes 3 here and stops for the dialog; a stored 0 becomes 1 and goes on
            // to install the package now.
            if (attempts >= maxSilentAttempts) {
                say(QStringLiteral("⚠️ Escalating to Layer 4 (dialog)"));
                return false;
            }
        }
        // The staged file is what the marker names only when it is this folder's package.
        const QString package = packagePath();
        if (QFile::exists(package)) {
            // The package has lain on disk since it was staged and may have changed, so the
            // earlier result does not carry over.
            if (UpdateSignature::verifyFile(package, m_setup.feed().publicKey)) {
                say(QStringLiteral("🔄 Pending update found — installing v%1 now...").arg(version));
                // The last two switches are not in the watchdog's command: that one runs after the
                // program has ended, while here it is still running.
                const QStringList switches{package, QStringLiteral("--very-silent"), QStringLiteral("--suppress-msgboxes"),
                                           QStringLiteral("--no-restart"), QStringLiteral("--close-applications"),
                                           QStringLiteral("--restart-applications")};
                if (!m_setup.startDetached || !m_setup.startDetached(installerProgram(), switches))
                    throw failure(QStringLiteral("The installer could not be started"));
                if (m_setup.exit)
                    m_setup.exit(0);
                return true;
            }
            // A package that fails the check is deleted and then counted below like a missing one,
            // so a later background check can download it again.
            QFile::remove(package);
        }
        say(QStringLiteral("⚠️ Staged installer missing — incrementing attempt count"));
        // Reads the marker from disk again, so a time-out counted above is included: a start with
        // both a flag and no package takes the count from 0 to 2.
        incrementSilentAttempts();
        return false;
    } catch (...) {
        say(QStringLiteral("❌ Pending update check failed: ") + errorText(std::current_exception()));
        return false;
    }
}

QCoro::Task<bool> WindowsUpdateService::installStagedUpdate()
{
    if (isMsixInstall())
        co_return false;
    co_return installPendingIfNeeded();
}

QCoro::Task<> WindowsUpdateService::runBackgroundUpdateCheck()
{
    if (isMsixInstall())
        co_return;
    try {
        const UpdateCheckResult check = co_await checkForUpdate();
        // A failed check arrives here as a status and not as an exception, so starting without a
        // network does not use up an attempt.
        if (check.status != UpdateStatus::updateAvailable || !check.versionInfo)
            co_return;
        const std::optional<QJsonObject> marker = readMarker();
        const int attempts = marker ? silentAttemptsOf(*marker) : 0;
        if (attempts >= maxSilentAttempts) {
            say(QStringLiteral("⚠️ Silent update failed %1 times — escalating to dialog").arg(attempts));
            co_return;
        }
        say(QStringLiteral("🔄 Silent update attempt %1/%2").arg(attempts + 1).arg(maxSilentAttempts));
        const Progress unwatched;
        // The count is passed on unchanged and staging does not raise it; it grows when a failure
        // is found, here in the catch or at a later start.
        co_await downloadShared(*check.versionInfo, attempts, unwatched);
    } catch (...) {
        say(QStringLiteral("⚠️ Background update check failed (non-fatal): ") + errorText(std::current_exception()));
        try {
            // Writing the marker can throw as well, and an exception leaving this catch would
            // escape to the caller, hence the inner try.
            incrementSilentAttempts();
        } catch (...) {
            say(QStringLiteral("⚠️ Background update check failed (non-fatal): ") + errorText(std::current_exception()));
        }
    }
}

QCoro::Task<UpdateLayer> WindowsUpdateService::getUpdateLayer()
{
    if (isMsixInstall())
        co_return UpdateLayer::upToDate;
    const std::optional<QJsonObject> marker = readMarker();
    if (!marker)
        co_return UpdateLayer::upToDate;
    // With build 41 installed and a marker for 42, a count of 2 gives silentInProgress and 3 gives
    // showDialog. Once the installed build has caught up, the leftovers are deleted.
    if (m_installed.buildNumber < marker->value(QStringLiteral("buildNumber")).toInteger())
        co_return silentAttemptsOf(*marker) < maxSilentAttempts ? UpdateLayer::silentInProgress : UpdateLayer::showDialog;
    cleanupUpdateFiles();
    co_return UpdateLayer::upToDate;
}

QCoro::Task<std::optional<AppVersionInfo>> WindowsUpdateService::getCachedVersionInfo()
{
    // The marker only opens the way; the returned details come from a new request, so they can
    // describe a later build than the staged one, and a failed check gives nothing.
    if (!readMarker())
        co_return std::nullopt;
    const UpdateCheckResult check = co_await checkForUpdate();
    co_return std::optional<AppVersionInfo>(check.versionInfo);
}

void WindowsUpdateService::markDialogDismissed()
{
    std::optional<QJsonObject> marker = readMarker();
    if (!marker)
        return;
    // Holds for this marker only: staging another download writes the flag back to false.
    marker->insert(QStringLiteral("dialogDismissed"), true);
    try {
        writeMarkerObject(*marker);
    } catch (...) {
        say(QStringLiteral("⚠️ ") + errorText(std::current_exception()));
    }
}
