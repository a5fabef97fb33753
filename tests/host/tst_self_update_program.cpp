// The real program updates itself: copied into an install folder of its own, with a newer
// signed package published to its local cloud, it stages the package at start; once it has
// quit, the watchdog installs it and the new build starts and cleans up. A package changed
// after staging is refused by the installer, the old folder whole; a program still running
// past the watchdog's rounds leaves the time-out flag.
#include "core/services/update/update_signature.h"
#include "core/services/update/watchdog_script.h"
#include "support/test_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include "update_files.h"
#include <csignal>
#include <memory>

namespace {

const QString packageName = QStringLiteral("Quelmo Direvoridav_Update.pkg");

bool copyTree(const QString& from, const QString& to)
{
    const QFileInfo source(from);
    if (source.isDir()) {
        if (!QDir().mkpath(to))
            return false;
        for (const QString& name : QDir(from).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
            if (!copyTree(QDir(from).filePath(name), QDir(to).filePath(name)))
                return false;
        }
        return true;
    }
    return QDir().mkpath(QFileInfo(to).absolutePath()) && QFile::copy(from, to);
}



// One machine: a home, an install folder holding a copy of the built program, and a throwaway
// key whose public half the install's deployment.json names.
struct Machine
{
    QTemporaryDir root;
    QString keyFile = root.filePath(QStringLiteral("update.key"));
    QString publicKey;
    quint16 port = 0;

    QString home() const { return root.filePath(QStringLiteral("home")); }
    QString install() const { return root.filePath(QStringLiteral("Quelmo Direvoridav")); }
    QString dataFolder() const { return home() + QStringLiteral("/data/QuelmoHotels/Quelmo Direvoridav"); }
    QString updates() const { return QDir(dataFolder()).filePath(QStringLiteral("updates")); }
    QString built() const { return QFileInfo(testPath(QUELMOHOTELS_PATH)).absolutePath(); }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("HOME", home());
        env.insert("XDG_DATA_HOME", home() + "/data");
        env.insert("XDG_CONFIG_HOME", home() + "/config");
        env.insert("XDG_CACHE_HOME", home() + "/cache");
        env.insert("TMPDIR", home());
        return env;
    }

    // The package tool, as an owner runs it; its output on failure.
    QString package(const QStringList& arguments)
    {
        QProcess tool;
        QProcessEnvironment env = environment();
        // The tool of the build this test belongs to, whichever folder it is.
        env.insert("BUILD_DIR", built());
        tool.setProcessEnvironment(env);
        tool.setProcessChannelMode(QProcess::MergedChannels);
        tool.start(testPath(PACKAGE_SCRIPT_PATH), arguments);
        if (!tool.waitForFinished(120000) || tool.exitCode() != 0)
            return QString::fromUtf8(tool.readAll()) + QStringLiteral(" (failed)");
        return QString::fromUtf8(tool.readAll());
    }

    bool prepare()
    {
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0))
            return false;
        port = probe.serverPort();
        probe.close();
        const QString key = package({QStringLiteral("--new-key"), keyFile});
        publicKey = key.trimmed();
        // The secret key is the owner's alone.
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ReadOther | QFileDevice::WriteOther;
        if (key.contains(QStringLiteral("(failed)")) || (QFile(keyFile).permissions() & others)) {
            qWarning().noquote() << "key:" << key;
            return false;
        }
        for (const QString& part : {QStringLiteral("quelmohotels"), QStringLiteral("quelmohotels-update"), QStringLiteral("data")}) {
            if (!copyTree(QDir(built()).filePath(part), QDir(install()).filePath(part))) {
                qWarning().noquote() << "cannot copy" << part;
                return false;
            }
        }
        const QJsonObject settings{{"cloud", QJsonObject{{"localPort", int(port)}}},
                                   {"update", QJsonObject{{"publicKey", publicKey}}}};
        // The local cloud keeps its port where the feed tool reads it.
        return putFile(QDir(install()).filePath("deployment.json"), QJsonDocument(settings).toJson()) &&
               putFile(dataFolder() + "/local_cloud/port", QByteArray::number(port));
    }

    // A newer build of the same program: the test hook stands for build 33.
    bool publishNewer()
    {
        const QString tree = root.filePath(QStringLiteral("newer"));
        for (const QString& part : {QStringLiteral("quelmohotels"), QStringLiteral("quelmohotels-update"), QStringLiteral("data")}) {
            if (!copyTree(QDir(install()).filePath(part), QDir(tree).filePath(part)))
                return false;
        }
        putFile(tree + "/data/test_version_override", "2.0.33+33");
        const QString out = root.filePath(QStringLiteral("out"));
        const QString made = package({keyFile, "--from", tree, "--version", "2.0.33+33", "--changelog", "Faster bills",
                                      "--out", out});
        if (made.contains(QStringLiteral("(failed)"))) {
            qWarning().noquote() << made;
            return false;
        }
        const QString published = package({"--publish", dataFolder(), "--out", out});
        if (published.contains(QStringLiteral("(failed)"))) {
            qWarning().noquote() << published;
            return false;
        }
        return true;
    }

    std::unique_ptr<QProcess> start()
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment());
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->setWorkingDirectory(install());
        process->start(QDir(install()).filePath(QStringLiteral("quelmohotels")), {});
        return process;
    }

    bool isNewBuild() const { return QFile::exists(install() + "/data/test_version_override"); }
};

// Ends the program as a desktop session would, and waits for it.
bool quit(QProcess& process)
{
    ::kill(pid_t(process.processId()), SIGTERM);
    return process.waitForFinished(30000);
}

bool waitForFile(const QString& path, bool present, int ms)
{
    return QTest::qWaitFor([&] { return QFile::exists(path) == present; }, ms);
}

}

class TestSelfUpdateProgram : public QObject
{
    Q_OBJECT

private slots:
    void stagedAtStartInstalledAfterQuitting()
    {
        Machine machine;
        QVERIFY(machine.prepare());
        QVERIFY(machine.publishNewer());

        std::unique_ptr<QProcess> running = machine.start();
        const QString marker = machine.updates() + "/pending_update.json";
        QVERIFY2(waitForFile(machine.updates() + "/update_watchdog.sh", true, 90000), running->readAll().constData());
        QVERIFY(QFile::exists(marker));
        QCOMPARE(QJsonDocument::fromJson(fileBytes(marker)).object().value("buildNumber").toInt(), 33);
        QVERIFY(!machine.isNewBuild());
        QVERIFY(quit(*running));
        const QByteArray log = running->readAll();
        QVERIFY2(log.contains("Watchdog started"), log.constData());

        // The watchdog sees the program gone, installs, and 5 s later clears its marker and itself.
        QVERIFY(QTest::qWaitFor([&] { return machine.isNewBuild(); }, 30000));
        QVERIFY(waitForFile(marker, false, 30000));
        QVERIFY(waitForFile(machine.updates() + "/update_watchdog.sh", false, 10000));
        // The installer runs on beside the watchdog: its last step takes away what it set aside.
        QTRY_COMPARE_WITH_TIMEOUT(
            QDir(machine.root.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).filter(".Quelmo"),
            QStringList(), 30000);
        QVERIFY(!QFile::exists(machine.install() + "/../.Quelmo Direvoridav.old"));
        QVERIFY(QFile::exists(machine.install() + "/deployment.json"));

        // The new build starts, finds nothing newer and clears what the install left.
        std::unique_ptr<QProcess> updated = machine.start();
        QByteArray newLog;
        QVERIFY(QTest::qWaitFor([&] {
            newLog += updated->readAll();
            return newLog.contains("App is up to date");
        }, 60000));
        QVERIFY2(newLog.contains("Current: v2.0.33+33"), newLog.constData());
        QVERIFY(!QFile::exists(machine.updates() + "/" + packageName));
        QVERIFY(quit(*updated));
    }

    void aPackageChangedAfterStagingIsRefused()
    {
        Machine machine;
        QVERIFY(machine.prepare());
        QVERIFY(machine.publishNewer());
        std::unique_ptr<QProcess> running = machine.start();
        const QString staged = machine.updates() + "/" + packageName;
        QVERIFY2(waitForFile(machine.updates() + "/update_watchdog.sh", true, 90000), running->readAll().constData());
        const QByteArray oldProgram = fileBytes(machine.install() + "/quelmohotels");
        {
            QFile file(staged);
            QVERIFY(file.open(QIODevice::ReadWrite));
            file.seek(2000);
            const char byte = file.read(1).at(0);
            file.seek(2000);
            file.write(QByteArray(1, char(byte ^ 0x01)));
        }
        QVERIFY(quit(*running));
        // The watchdog runs the installer, which refuses; the watchdog then clears its files.
        QVERIFY(waitForFile(machine.updates() + "/update_watchdog.sh", false, 30000));
        QVERIFY(!machine.isNewBuild());
        QCOMPARE(fileBytes(machine.install() + "/quelmohotels"), oldProgram);
        QVERIFY(QFile::exists(machine.install() + "/data/libapp.so"));
        QCOMPARE(QDir(machine.root.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).filter(".Quelmo"),
                 QStringList());
    }

    void aProgramRunningPastTheRoundsLeavesTheFlag()
    {
        Machine machine;
        QVERIFY(machine.prepare());
        std::unique_ptr<QProcess> running = machine.start();
        QVERIFY(running->waitForStarted(10000));
        QVERIFY(QTest::qWaitFor([&] {
            return fileBytes(QStringLiteral("/proc/%1/comm").arg(running->processId())).trimmed() == "quelmohotels";
        }, 10000));
        const QString folder = machine.root.filePath("updates");
        QVERIFY(QDir().mkpath(folder));
        const QString script = folder + "/update_watchdog.sh";
        const QString marker = folder + "/pending_update.json";
        const QString installed = folder + "/installed";
        QVERIFY(putFile(script, WatchdogScript::text().toUtf8()));
        QVERIFY(putFile(marker, "{}"));
        // An "installer" that would leave a trace if the watchdog ran it.
        const QString installer = folder + "/installer.sh";
        QVERIFY(putFile(installer, "#!/bin/sh\ntouch \"" + installed.toUtf8() + "\"\n"));
        QFile::setPermissions(installer, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        const WatchdogScript::Arguments arguments{running->processId(), 0.2, 3, installer, folder + "/" + packageName,
                                                  marker, script, folder};
        QProcess watchdog;
        watchdog.start("/bin/sh", WatchdogScript::shellArguments(arguments));
        QVERIFY(watchdog.waitForFinished(30000));
        QCOMPARE(fileBytes(folder + "/watchdog_timeout.flag").trimmed(), QByteArray("timeout"));
        QVERIFY(!QFile::exists(script));
        QVERIFY(QFile::exists(marker));
        QVERIFY(!QFile::exists(installed));
        QVERIFY(quit(*running));
    }
};

QTEST_GUILESS_MAIN(TestSelfUpdateProgram)
#include "tst_self_update_program.moc"
