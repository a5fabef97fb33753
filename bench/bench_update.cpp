// Staging an update: a 100 MB signed package downloaded from the local cloud over loopback,
// written to the updates folder and verified (WindowsUpdateService::downloadAndInstall, the
// watchdog not started), beside a plain streamed GET of the same object that keeps nothing (the
// floor: what serving and receiving alone cost). Prints median and worst of five runs in
// milliseconds, and the process's peak memory before, after the GETs and after staging.
#include "network_http_client.h"
#include "round_figures.h"
#include "server/local_cloud.h"
#include "storage/update_feed.h"

#include "core/services/update/update_signature.h"
#include "core/services/update/windows_update_service.h"
#include "core/utils/clock.h"
#include "support/database_test_support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <sys/resource.h>
#include <vector>

namespace {

// 104,857,600 bytes, which makePackage writes as exactly 100 chunks of 1 MiB.
constexpr qint64 packageBytes = 100LL * 1024 * 1024;
// With so few rounds the p99 figure is printed as the worst.
constexpr int rounds = 5;

// Fills the file with random bytes, one reused chunk at a time, so the whole package is never held
// in memory and the peak figures below aren't raised by making it.
QString makePackage(const QString& path, const QByteArray& secretKey)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (qint64 written = 0; written < packageBytes; written += chunk.size()) {
        QRandomGenerator::global()->generate(chunk.begin(), chunk.end());
        file.write(chunk);
    }
    // Closing flushes what QFile still buffers, so the signing, which opens the file by its path,
    // finds all of it.
    file.close();
    UpdateSignature::signFile(path, secretKey);
    return path;
}

}

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QTemporaryDir folder;
    LocalCloud cloud(LocalCloud::Options{folder.filePath("data"), 0, QStringLiteral("asia-south1")}, Clock::system());
    cloud.start();
    NetworkHttpClient http;
    // The server's thread opens its storage before it answers; the feed is written after that.
    const HttpRequest probe{WindowsUpdateService::manifestUrl(cloud.origin(), cloud.storageBucket())};
    // The reply is dropped: nothing is published yet, and only its arrival matters.
    awaitTask(http.get(probe));
    // A new pair for each run: the secret half signs the package, the public half reaches the
    // service through the feed below.
    const UpdateSignature::KeyPair keys = UpdateSignature::newKeyPair();
    const QString package = makePackage(folder.filePath("built.pkg"), keys.secretKey);
    const QJsonObject manifest = UpdateFeed::publish(QDir(cloud.folder()).filePath("storage"), cloud.storageBucket(),
                                                     cloud.origin(), package,
                                                     QJsonObject{{"version", "9.0.0"}, {"buildNumber", 99}},
                                                     Clock::system());
    const QString address = manifest.value("downloadUrl").toString();

    WindowsUpdateService::Setup setup;
    setup.http = &http;
    setup.clock = &Clock::system();
    setup.updatesFolder = folder.filePath("updates");
    setup.executablePath = folder.filePath("app/quelmohotels");
    setup.productVersion = QStringLiteral("2.0.32+32");
    // Captures the cloud and the keys by reference; both are declared before the service and so
    // outlive it.
    setup.feed = [&] {
        return WindowsUpdateService::Feed{WindowsUpdateService::manifestUrl(cloud.origin(), cloud.storageBucket()),
                                          QString::fromLatin1(keys.publicKey.toBase64()), cloud.origin()};
    };
    // Reports a successful launch without starting a process.
    setup.startDetached = [](const QString&, const QStringList&) { return true; };
    WindowsUpdateService service(std::move(setup));
    // Version and build match the published manifest and lie above the installed 2.0.32+32. The
    // address is the one the plain GET fetches, so both measure the same object.
    const AppVersionInfo info{"9.0.0", 99, address, {}, false};

    // ru_maxrss is a high-water mark that never falls, so the order of the parts matters: staging
    // first would hide the peak of the GETs. The cloud runs in this process too, and its memory
    // counts in all three readings.
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    bool staged = true;
    // Drops Qt's log messages while measuring, so printing them costs the rounds nothing; the
    // default handler comes back afterwards.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    qint64 received = 0;
    const RoundFigures plain = measureRounds(rounds, [&] {
        // Reset each round, so the check at the end compares one download, the last, with the
        // file's size.
        received = 0;
        const HttpRequest request{QUrl(address)};
        awaitTask(http.getStreamed(request, [&](const QByteArray& chunk) { received += chunk.size(); }));
    });
    rusage afterPlain{};
    getrusage(RUSAGE_SELF, &afterPlain);
    const RoundFigures stage = measureRounds(rounds, [&] {
        // The await stands left of the && so that every round stages even after a failure; the
        // other way round, a false would skip the remaining downloads and time empty rounds. One
        // failure keeps the flag false.
        staged = awaitTask(service.downloadAndInstall(info, {})) && staged;
    });
    rusage afterStaging{};
    getrusage(RUSAGE_SELF, &afterStaging);
    qInstallMessageHandler(nullptr);
    // Compares with the signed file's real size, not with packageBytes, which counts only the
    // random content.
    if (!staged || received != QFileInfo(package).size()) {
        std::fprintf(stderr, "the package was not staged whole\n");
        return 1;
    }
    std::printf("%-40s median %9.1f ms  worst %9.1f ms\n", "stage 100 MB (download, write, verify)", stage.median,
                stage.p99);
    std::printf("%-40s median %9.1f ms  worst %9.1f ms  | x%.2f\n", "plain streamed GET, kept nowhere", plain.median,
                plain.p99, stage.median / plain.median);
    // Linux gives ru_maxrss in kilobytes, so one division by 1024 makes megabytes, while
    // packageBytes is in bytes and needs 1048576.
    std::printf("peak memory of the process: %.1f MB before, %.1f MB after the plain GETs, %.1f MB after staging "
                "(the package is %.1f MB)\n", before.ru_maxrss / 1024.0, afterPlain.ru_maxrss / 1024.0,
                afterStaging.ru_maxrss / 1024.0, packageBytes / 1048576.0);
    return 0;
}
