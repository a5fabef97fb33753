/*
 * Drives the updater through its whole course: read the manifest, download and verify the package,
 * write a marker file, arm a watchdog script, and install the staged package at the next start.
 * The marker on disk is the state that links these steps, so a case stages an update with one
 * call, edits the marker or the files, and then sees how the service reacts. Its silentAttempts
 * count decides whether an update goes on silently or is shown to the user. Programs started and
 * exit codes are recorded by the fixture, which the cases compare.
 */
#include "update_feed_fixture.h"

#include "core/services/update/watchdog_script.h"
#include "support/database_test_support.h"
#include "support/fake_clock.h"

#include <QJsonObject>
#include <QTest>

namespace {

// A file that is missing or does not parse gives an empty object, so callers pass a default to the
// lookup where a missing key must not look like the expected value.
QJsonObject readJson(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QJsonDocument::fromJson(file.readAll()).object();
}

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Creates the parent folder and replaces the whole content, so files can be planted before the
// service has made its folder.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
}

}

// The self-updater against a local cloud's feed over loopback, on the fake clock: the check,
// the download with its signature, the marker and the watchdog, the start's staged install and
// the layers of the visible offer.
class TestWindowsUpdateService : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeClock> m_clock;
    // Built on the clock, so it is declared after it and released before it.
    std::unique_ptr<UpdateFeedFixture> m_feed;

    UpdateFeedFixture& feed() { return *m_feed; }

    // Stages a good package for `build` through the service, as a silent or user download would.
    void stage(WindowsUpdateService& service, qint64 build, int silentAttempts)
    {
        // Publishes, checks and downloads in that order, because the download takes the version
        // info that the check returned.
        feed().publish(feed().makePackage(), build);
        const UpdateCheckResult check = awaitTask(service.checkForUpdate());
        QVERIFY(check.versionInfo);
        QVERIFY(awaitTask(service.downloadAndInstall(*check.versionInfo, {})));
        // A download made this way leaves the count at 0, so the wanted count is written into the
        // marker by hand; the other keys stay as the service wrote them.
        QJsonObject marker = readJson(service.markerPath());
        marker.insert("silentAttempts", silentAttempts);
        writeBytes(service.markerPath(), QJsonDocument(marker).toJson());
        // Drops the watchdog start that the download caused, so that a case counts just the
        // programs started after staging.
        feed().started.clear();
    }

private slots:
    void init()
    {
        // Runs before every case and every data row, so no marker, package or request count
        // carries over.
        m_clock = std::make_unique<FakeClock>();
        m_feed = std::make_unique<UpdateFeedFixture>(*m_clock);
    }

    void cleanup()
    {
        m_feed.reset();
        m_clock.reset();
    }

    void theCheckReadsTheManifest_data()
    {
        QTest::addColumn<QByteArray>("manifest");
        QTest::addColumn<QString>("installed");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("downloadUrl");
        QTest::addColumn<QString>("errorPart");

        // A null exeDownloadUrl counts as absent, and downloadUrl is used in its place.
        QTest::newRow("exeDownloadUrl null, downloadUrl set")
            << QByteArray("{\"version\":\"2.1.0\",\"buildNumber\":40,\"exeDownloadUrl\":null,\"downloadUrl\":\"https://d.example/u.pkg\"}")
            << "2.0.32+32" << int(UpdateStatus::updateAvailable) << "https://d.example/u.pkg" << "";
        QTest::newRow("exeDownloadUrl before downloadUrl")
            << QByteArray("{\"version\":\"2.1.0\",\"buildNumber\":40,\"exeDownloadUrl\":\"https://d.example/e.pkg\",\"downloadUrl\":\"https://d.example/u.pkg\"}")
            << "2.0.32+32" << int(UpdateStatus::updateAvailable) << "https://d.example/e.pkg" << "";
        QTest::newRow("neither URL")
            << QByteArray("{\"version\":\"2.1.0\",\"buildNumber\":40}") << "2.0.32+32" << int(UpdateStatus::error) << ""
            << "downloadUrl";
        // A fractional build number is an error and is not rounded to 3, which would read as an
        // older build and hide the faulty manifest.
        QTest::newRow("buildNumber 3.5")
            << QByteArray("{\"version\":\"2.1.0\",\"buildNumber\":3.5,\"downloadUrl\":\"https://d.example/u.pkg\"}")
            << "2.0.32+32" << int(UpdateStatus::error) << "" << "buildNumber";
        QTest::newRow("not an object") << QByteArray("[1,2]") << "2.0.32+32" << int(UpdateStatus::error) << ""
                                       << "not a JSON object";
        // The build number alone decides: 32 against 32 is up to date, whatever the version text
        // says.
        QTest::newRow("equal build, newer version text")
            << QByteArray("{\"version\":\"9.9.9\",\"buildNumber\":32,\"downloadUrl\":\"https://d.example/u.pkg\"}")
            << "2.0.32+32" << int(UpdateStatus::upToDate) << "" << "";
        QTest::newRow("lower build")
            << QByteArray("{\"version\":\"2.1.0\",\"buildNumber\":31,\"downloadUrl\":\"https://d.example/u.pkg\"}")
            << "2.0.32+32" << int(UpdateStatus::upToDate) << "" << "";
        // The reverse of the equal build: version 0.0.1 looks older than 2.0.32, yet build 1 beats
        // an installed build of 0.
        QTest::newRow("empty installed build counts 0")
            << QByteArray("{\"version\":\"0.0.1\",\"buildNumber\":1,\"downloadUrl\":\"https://d.example/u.pkg\"}")
            << "2.0.32+" << int(UpdateStatus::updateAvailable) << "https://d.example/u.pkg" << "";
    }

    void theCheckReadsTheManifest()
    {
        QFETCH(QByteArray, manifest);
        QFETCH(QString, installed);
        QFETCH(int, status);
        QFETCH(QString, downloadUrl);
        QFETCH(QString, errorPart);

        feed().putManifest(manifest);
        const auto service = feed().service(installed);
        const UpdateCheckResult check = awaitTask(service->checkForUpdate());
        QCOMPARE(int(check.status), status);
        // Version info comes with an available update and with no other status, so callers can
        // test for it before downloading.
        QCOMPARE(check.versionInfo.has_value(), status == int(UpdateStatus::updateAvailable));
        if (check.versionInfo)
            QCOMPARE(check.versionInfo->downloadUrl, downloadUrl);
        if (!errorPart.isEmpty())
            QVERIFY2(check.errorMessage.contains(errorPart), qPrintable(check.errorMessage));
        // A check by itself stages nothing; the marker first appears with a download.
        QVERIFY(!QFile::exists(service->markerPath()));
    }

    void anEmptyInstalledBuildIsZero()
    {
        // An empty, missing or non-numeric build part gives 0, so any published build above 0
        // counts as newer.
        QCOMPARE(InstalledVersion::parse("2.0.32+").buildNumber, 0);
        QCOMPARE(InstalledVersion::parse("2.0.32").buildNumber, 0);
        QCOMPARE(InstalledVersion::parse("2.0.32+x1").buildNumber, 0);
        QCOMPARE(InstalledVersion::parse("2.0.32+32").version, QString("2.0.32"));
    }

    void aMissingManifestIsTheServersStatus()
    {
        // Nothing has been published in this case, so the feed answers 404 and the check turns
        // that into an error result instead of failing itself.
        const auto service = feed().service();
        const UpdateCheckResult check = awaitTask(service->checkForUpdate());
        QCOMPARE(check.status, UpdateStatus::error);
        QCOMPARE(check.errorMessage, QString("Server returned 404"));
    }

    void aGoodPackageIsStagedAndTheWatchdogArmed()
    {
        const QString package = feed().makePackage(1024 * 1024);
        feed().publish(package, 40, {{"changelog", "Faster bills"}});
        const auto service = feed().service();
        const UpdateCheckResult check = awaitTask(service->checkForUpdate());
        QCOMPARE(check.status, UpdateStatus::updateAvailable);
        QVERIFY(check.versionInfo);
        QCOMPARE(check.versionInfo->changelog, QString("Faster bills"));

        QList<double> fractions;
        QVERIFY(awaitTask(service->downloadAndInstall(*check.versionInfo, [&](double f) { fractions.append(f); })));
        QCOMPARE(readBytes(service->packagePath()), readBytes(package));
        QVERIFY(!fractions.isEmpty());
        // A finished download must end its progress at exactly 1.0, or a progress bar would stop
        // short.
        QCOMPARE(fractions.last(), 1.0);

        // The marker's keys in their order, the count of a user's download 0.
        const QByteArray text = readBytes(service->markerPath());
        // The order is checked in the raw text because QJsonObject does not keep the order of keys
        // in the file. The search starts with position 0, which the opening brace takes, so even
        // the first key is found beyond it.
        const QStringList order{"installerPath", "version", "buildNumber", "downloadedAt", "silentAttempts", "dialogDismissed"};
        qsizetype at = 0;
        for (const QString& key : order) {
            const qsizetype found = text.indexOf('"' + key.toUtf8() + '"');
            QVERIFY2(found > at, qPrintable(key));
            at = found;
        }
        const QJsonObject marker = readJson(service->markerPath());
        QCOMPARE(marker.value("installerPath").toString(), service->packagePath());
        QCOMPARE(marker.value("buildNumber").toInteger(), 40);
        // The defaults of -1 here and true below differ from the expected values, so a missing key
        // fails instead of passing as 0 or false.
        QCOMPARE(marker.value("silentAttempts").toInt(-1), 0);
        QCOMPARE(marker.value("dialogDismissed").toBool(true), false);
        // Compared as points in time, so the local form written to the marker need not match the
        // clock's own form.
        QCOMPARE(QDateTime::fromString(marker.value("downloadedAt").toString(), Qt::ISODateWithMs),
                 m_clock->nowDateTime().toLocalTime());

        // The watchdog: /bin/sh with the script and every path as an argument.
        QCOMPARE(feed().started.size(), 1);
        QCOMPARE(feed().started[0].program, QString("/bin/sh"));
        // The expected values go through the same shellArguments() as the real call, so this
        // compares the figures and paths handed over, not a second copy of the argument order.
        const WatchdogScript::Arguments expected{4242, 3, 2400, service->installerProgram(), service->packagePath(),
                                                 service->markerPath(), service->watchdogPath(), service->updatesFolder()};
        QCOMPARE(feed().started[0].arguments, WatchdogScript::shellArguments(expected));
        QCOMPARE(readBytes(service->watchdogPath()), WatchdogScript::text().toUtf8());
        // The folder is passed to the shell as an argument and is not written into the script, so
        // no path has to be quoted into its text.
        QVERIFY(!WatchdogScript::text().contains(service->updatesFolder()));
        QCOMPARE(awaitTask(service->getUpdateLayer()), UpdateLayer::silentInProgress);
    }

    void aPackageThatDoesNotVerifyIsDeleted_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("wrong key") << "wrong key";
        QTest::newRow("one byte changed") << "one byte changed";
        QTest::newRow("cut short") << "cut short";
        QTest::newRow("empty key setting") << "empty key setting";
        QTest::newRow("key setting not base64") << "bad key setting";
    }

    void aPackageThatDoesNotVerifyIsDeleted()
    {
        QFETCH(QString, damage);
        QString package;
        // Signs with a freshly made key pair, so the package is intact but its signature does not
        // belong to the key the service is set up with.
        if (damage == "wrong key") {
            package = feed().makePackage(200 * 1024, UpdateSignature::newKeyPair().secretKey);
        } else {
            package = feed().makePackage(200 * 1024);
            QByteArray bytes = readBytes(package);
            // Flips one bit and keeps the length, so a check of the size alone would miss the
            // damage.
            if (damage == "one byte changed")
                bytes[1000] = char(bytes[1000] ^ 0x01);
            if (damage == "cut short")
                bytes.chop(5000);
            writeBytes(package, bytes);
        }
        // In the key cases the package stays as it was made and the setting is spoiled instead.
        // This happens before the service is created below.
        if (damage == "empty key setting")
            feed().feedKey.clear();
        if (damage == "bad key setting")
            feed().feedKey = "not a key!";
        feed().publish(package, 40);

        const auto service = feed().service();
        const UpdateCheckResult check = awaitTask(service->checkForUpdate());
        // The check still offers the build; a bad signature comes to light in the download, which
        // must then leave no package, no marker and no watchdog.
        QVERIFY(check.versionInfo);
        QVERIFY(!awaitTask(service->downloadAndInstall(*check.versionInfo, {})));
        QVERIFY(!QFile::exists(service->packagePath()));
        QVERIFY(!QFile::exists(service->markerPath()));
        QVERIFY(feed().started.isEmpty());
        // The feed still offers build 40, but with nothing staged there is no update layer to
        // show.
        QCOMPARE(awaitTask(service->getUpdateLayer()), UpdateLayer::upToDate);
    }

    void aDownloadFromElsewhereOrRefusedFailsAtOnce_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("plain http elsewhere") << "http://d.example/u.pkg";
        QTest::newRow("another loopback port") << "http://127.0.0.1:1/u.pkg";
        QTest::newRow("a file") << "file:///etc/passwd";
        // The placeholders stand in because Qt runs this function before init(), when there is no
        // feed to ask for its origin; the test itself fills them in.
        QTest::newRow("not found on the cloud") << "{origin}/v0/b/{bucket}/o/downloads%2Flinux%2Fnone.pkg?alt=media";
    }

    void aDownloadFromElsewhereOrRefusedFailsAtOnce()
    {
        QFETCH(QString, address);
        address.replace("{origin}", feed().origin()).replace("{bucket}", feed().cloud.cloud.storageBucket());
        const auto service = feed().service();
        // Made by hand instead of taken from a check, so the address reaches the download without
        // a manifest.
        AppVersionInfo info{"2.1.0", 40, address, {}, false};
        const int before = feed().http.sent;
        QVERIFY(!awaitTask(service->downloadAndInstall(info, {})));
        // Addresses outside the feed's origin are turned down before a request is sent, even one
        // on another loopback port. The address on the cloud costs one request, and its failure is
        // not retried.
        QCOMPARE(feed().http.sent - before, address.startsWith(feed().origin()) ? 1 : 0);
        QVERIFY(!QFile::exists(service->packagePath()));
        QVERIFY(!QFile::exists(service->markerPath()));
        QVERIFY(feed().started.isEmpty());
    }

    void aSecondDownloadJoinsTheFirst()
    {
        feed().publish(feed().makePackage(), 40);
        const auto service = feed().service();
        const std::optional<AppVersionInfo> offered = awaitTask(service->checkForUpdate()).versionInfo;
        QVERIFY(offered);
        const AppVersionInfo info = *offered;
        // Taken after the check, so the manifest's request is not counted.
        const int before = feed().http.sent;
        // The first task is not awaited before the second call, so the two overlap. Both report
        // success from one request and one watchdog; without the joining, two downloads would
        // write to the same package path.
        QCoro::Task<bool> first = service->downloadAndInstall(info, {});
        QCoro::Task<bool> second = service->downloadAndInstall(info, {});
        QVERIFY(awaitTask(std::move(first)));
        QVERIFY(awaitTask(std::move(second)));
        QCOMPARE(feed().http.sent - before, 1);
        QCOMPARE(feed().started.size(), 1);
    }

    void theStartInstallsAVerifiedStagedPackage()
    {
        const auto service = feed().service();
        stage(*service, 40, 1);
        // With a count of 1 and an intact package, the start runs the installer directly and not
        // through the watchdog's shell. The recorded exit code 0 shows that the application then
        // asks to close, which lets the installer replace its files.
        QVERIFY(awaitTask(service->installStagedUpdate()));
        QCOMPARE(feed().started.size(), 1);
        QCOMPARE(feed().started[0].program, service->installerProgram());
        QCOMPARE(feed().started[0].arguments,
                 QStringList({service->packagePath(), "--very-silent", "--suppress-msgboxes", "--no-restart",
                              "--close-applications", "--restart-applications"}));
        QCOMPARE(feed().exitCodes, QList<int>{0});
    }

    void aPackageChangedAfterStagingIsNotStarted()
    {
        const auto service = feed().service();
        stage(*service, 40, 1);
        QByteArray bytes = readBytes(service->packagePath());
        // Changes one bit after the download had already verified the package. The package is
        // checked again at the start, so the earlier success does not carry over.
        bytes[10] = char(bytes[10] ^ 0x20);
        writeBytes(service->packagePath(), bytes);
        QVERIFY(!awaitTask(service->installStagedUpdate()));
        QVERIFY(feed().started.isEmpty());
        QVERIFY(feed().exitCodes.isEmpty());
        QVERIFY(!QFile::exists(service->packagePath()));
        // The failed start counts as an attempt, 1 + 1 = 2. The package is deleted but the marker
        // stays, because it holds that count.
        QCOMPARE(readJson(service->markerPath()).value("silentAttempts").toInt(), 2);
    }

    void aTimeOutFlagBesideCountTwoEscalates()
    {
        const auto service = feed().service();
        stage(*service, 40, 2);
        // The flag left by a timed-out install adds one to the count, 2 + 1 = 3. At 3 the silent
        // way ends: the intact package is not started and the layer becomes the dialog.
        writeBytes(service->timeoutFlagPath(), "timeout\n");
        QVERIFY(!awaitTask(service->installStagedUpdate()));
        QCOMPARE(readJson(service->markerPath()).value("silentAttempts").toInt(), 3);
        // The flag is used up once read; left in place, it would raise the count again at the next
        // start.
        QVERIFY(!QFile::exists(service->timeoutFlagPath()));
        QVERIFY(feed().started.isEmpty());
        QVERIFY(feed().exitCodes.isEmpty());
        QCOMPARE(awaitTask(service->getUpdateLayer()), UpdateLayer::showDialog);
    }

    void countThreeAtStartDownloadsNothingUntilTheUserDoes()
    {
        const auto service = feed().service();
        stage(*service, 40, 3);
        const int before = feed().http.sent;
        // At a count of 3 the background check still reads the manifest, so that the dialog has a
        // version to offer, but it leaves the download to the user.
        awaitTask(service->runBackgroundUpdateCheck());
        QCOMPARE(feed().http.sent - before, 1);   // the manifest only
        QVERIFY(feed().started.isEmpty());
        QVERIFY(awaitTask(service->shouldShowDialog()));
        const std::optional<AppVersionInfo> offered = awaitTask(service->getCachedVersionInfo());
        QVERIFY(offered);
        QCOMPARE(offered->buildNumber, 40);

        service->markDialogDismissed();
        QCOMPARE(readJson(service->markerPath()).value("dialogDismissed").toBool(), true);
        // A download by the user starts over: the count goes from 3 to 0 and the layer returns to
        // the silent one.
        QVERIFY(awaitTask(service->downloadAndInstall(*offered, {})));
        QCOMPARE(readJson(service->markerPath()).value("silentAttempts").toInt(-1), 0);
        QCOMPARE(awaitTask(service->getUpdateLayer()), UpdateLayer::silentInProgress);
    }

    void theBackgroundCheckCarriesTheCountAndRaisesItOnFailure()
    {
        const auto service = feed().service();
        stage(*service, 40, 1);
        // The feed still offers the staged build 40. The background run starts one program and
        // keeps the count at 1, unlike a download by the user, which sets it to 0; resetting it
        // here would keep a failing update from ever reaching 3.
        awaitTask(service->runBackgroundUpdateCheck());
        QCOMPARE(feed().started.size(), 1);
        QCOMPARE(readJson(service->markerPath()).value("silentAttempts").toInt(), 1);

        // A later feed whose package no longer verifies: the download fails, the count rises.
        feed().started.clear();
        // Signed with another key, so build 41 is offered by the check but fails in the download.
        // The failure raises the carried count from 1 to 2.
        const QString bad = feed().makePackage(100 * 1024, UpdateSignature::newKeyPair().secretKey);
        feed().publish(bad, 41);
        awaitTask(service->runBackgroundUpdateCheck());
        QVERIFY(feed().started.isEmpty());
        QCOMPARE(readJson(service->markerPath()).value("silentAttempts").toInt(), 2);
    }

    void anAppliedBuildDeletesTheUpdateFiles()
    {
        const auto old = feed().service();
        stage(*old, 40, 1);
        writeBytes(old->timeoutFlagPath(), "timeout\n");
        // A second service on the same feed, now running as build 40. It finds the first one's
        // marker for that build, which means the update has been applied.
        const auto updated = feed().service("2.1.40+40");
        // The result is false because there is nothing left to install. The marker, package,
        // watchdog and flag all go; a leftover flag could otherwise count against the next update.
        QVERIFY(!awaitTask(updated->installStagedUpdate()));
        for (const QString& path : {updated->markerPath(), updated->packagePath(), updated->watchdogPath(),
                                    updated->timeoutFlagPath()})
            QVERIFY2(!QFile::exists(path), qPrintable(path));
        QVERIFY(feed().started.isEmpty());
        QCOMPARE(awaitTask(updated->getUpdateLayer()), UpdateLayer::upToDate);
    }

    void aPackagedInstallNeverAsks()
    {
        feed().publish(feed().makePackage(), 40);
        // The program's path decides. A folder below /usr/lib counts as a packaged install, while
        // /usr/local/lib and a home folder do not.
        const auto service = feed().service("2.0.32+32", "/usr/lib/quelmohotels/quelmohotels");
        QVERIFY(service->isMsixInstall());
        QVERIFY(!WindowsUpdateService::isPackagedInstall("/usr/local/lib/quelmohotels/quelmohotels"));
        QVERIFY(!WindowsUpdateService::isPackagedInstall("/home/owner/quelmohotels/quelmohotels"));
        // Build 40 is published and newer than 32, so an unchanged request count shows that the
        // service did not even ask, and not that it found nothing.
        const int before = feed().http.sent;
        QCOMPARE(awaitTask(service->checkForUpdate()).status, UpdateStatus::upToDate);
        awaitTask(service->runBackgroundUpdateCheck());
        QVERIFY(!awaitTask(service->installStagedUpdate()));
        QCOMPARE(awaitTask(service->getUpdateLayer()), UpdateLayer::upToDate);
        QCOMPARE(feed().http.sent, before);
        // The folder may be absent or empty; either way the service has left no files behind.
        QVERIFY(!QFileInfo::exists(feed().updatesFolder()) || QDir(feed().updatesFolder()).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestWindowsUpdateService)
#include "tst_windows_update_service.moc"
