// The real program killed, ended with SIGTERM, and started again: only a run that did not end
// in order is reported at the next start, and a start after a kill with nobody signed in stays
// idle until someone signs in, whose entry the report then is.
#include "running_app.h"

#include "core/config/build_info.h"
#include "core/platform/key_value_store.h"
#include "features/auth/providers/firebase_auth_notifier.h"
#include "server/local_cloud.h"
#include "store/document_store_thread.h"
#include "support/database_test_support.h"
#include "support/test_paths.h"

#include <QCborMap>
#include <QCborValue>
#include <QDirIterator>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

namespace {

// Two traces of the same event: this line is looked for in the program's printed output, the
// warning below in the message of an entry in the cloud's store.
const QByteArray crashLine = "⚠️ Previous session did not exit cleanly — crash detected";
const QString crashWarning = QStringLiteral("Ungraceful shutdown detected (app was killed or crashed)");

// This process's CPU time so far, user and system.
std::chrono::microseconds processorTime()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Seconds and microseconds are added up separately and need no carry: 1 s 700000 µs of user
    // time and 0 s 600000 µs of system time give 1 s + 1300000 µs, or 2.3 s.
    return std::chrono::seconds(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + std::chrono::microseconds(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

// The size of the cloud client's write-ahead log under the folder; 0 before it is made.
qint64 cacheLogSize(const QString& folder)
{
    QDirIterator files(folder, {"cloud_cache_*.sqlite-wal"}, QDir::Files, QDirIterator::Subdirectories);
    return files.hasNext() ? QFileInfo(files.next()).size() : 0;
}

// Runs the program as a child process on a given home folder. Calling start again after an end
// gives the next run the data the last one left, while the output kept is that of the current run
// only.
struct ExitingProgram
{
    explicit ExitingProgram(const QString& home) : home(home) {}

    QString home;
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
    QByteArray output;

    void start()
    {
        // Takes over the system's environment and then points the home, data, config, cache and
        // temporary folders into the given home, so that runs share their data with each other and
        // not with the user. The offscreen platform needs no display.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("HOME", home);
        env.insert("XDG_DATA_HOME", home + "/data");
        env.insert("XDG_CONFIG_HOME", home + "/config");
        env.insert("XDG_CACHE_HOME", home + "/cache");
        env.insert("TMPDIR", home);
        process->setProcessEnvironment(env);
        // Log lines written to standard error land in the same output as the rest.
        process->setProcessChannelMode(QProcess::MergedChannels);
        // Emptied before the start, so a crash line found later can only come from this run.
        output.clear();
        process->start(testPath(QUELMOHOTELS_PATH), {});
    }

    // Reading takes the bytes out of the process, so they are collected here for later searches.
    void read() { output += process->readAll(); }

    // The clean-exit flag the run left on the device; nothing before the first start check.
    std::optional<bool> cleanExitFlag() const
    {
        QDirIterator files(home + "/data", {"preferences.cbor"}, QDir::Files, QDirIterator::Subdirectories);
        if (!files.hasNext())
            return std::nullopt;
        QFile file(files.next());
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        // A file that is not valid CBOR gives an empty map, and a missing or non-boolean entry is
        // not a bool, so both end as no flag.
        const QCborValue flag = QCborValue::fromCbor(file.readAll()).toMap().value(QStringLiteral("app_clean_exit"));
        return flag.isBool() ? std::optional<bool>(flag.toBool()) : std::nullopt;
    }

    bool hasFlag(bool value)
    {
        read();
        // An absent flag equals neither true nor false, so waiting for false also waits for the
        // file to be written.
        return cleanExitFlag() == value;
    }

    // Sends the signal and waits up to 15 seconds; false means that the program is still running.
    // The last read comes after the wait, to catch what was printed on the way out.
    bool end(int signal)
    {
        ::kill(pid_t(process->processId()), signal);
        const bool finished = process->waitForFinished(15000);
        read();
        return finished;
    }

    ~ExitingProgram()
    {
        // A failed check leaves the test early, so a program still running is killed here and does
        // not outlive it.
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(5000);
        }
    }
};

}

class TestCleanExit : public QObject
{
    Q_OBJECT
private slots:
    void onlyAnUncleanEndIsReported()
    {
        QTemporaryDir home;
        ExitingProgram program(home.path());

        program.start();
        // The flag turning false shows that the start has got as far as marking the session open;
        // killed before that, the run would leave nothing to detect.
        QTRY_VERIFY2_WITH_TIMEOUT(program.hasFlag(false), program.output.constData(), 30000);
        QVERIFY(program.end(SIGKILL));
        // The first run finds no flag from an earlier one, so it has nothing to report.
        QVERIFY(!program.output.contains(crashLine));

        program.start();
        // The comma expression collects new output at each poll before searching it.
        QTRY_VERIFY2_WITH_TIMEOUT((program.read(), program.output.contains(crashLine)), program.output.constData(), 30000);
        QCOMPARE(program.output.count(crashLine), 1);
        QTRY_VERIFY2_WITH_TIMEOUT(program.hasFlag(false), program.output.constData(), 30000);
        QVERIFY(program.end(SIGTERM));
        // A process ended by the signal's default action would count as a crash exit; a normal
        // exit shows that the program handled SIGTERM and shut down itself, which also sets the
        // flag to true.
        QCOMPARE(program.process->exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.cleanExitFlag(), std::optional<bool>(true));

        program.start();
        // The last run left the flag true, so false can only have been written by this one.
        QTRY_VERIFY2_WITH_TIMEOUT(program.hasFlag(false), program.output.constData(), 30000);
        QVERIFY(program.end(SIGTERM));
        QVERIFY2(!program.output.contains(crashLine), program.output.constData());
        // Shows that the log was captured at all; without it, the missing crash line above would
        // prove nothing.
        QVERIFY(program.output.contains("ErrorHandler initialized"));
    }

    void aKilledStartWithNobodySignedInWaitsForTheSignIn()
    {
        // The program in this process keeps its data where the program's own run did.
        useOwnHome();
        // Qt builds its standard data folders from these two names, so they are set before the
        // program is made in this process; otherwise it would look elsewhere and not find the
        // killed run's flag.
        QCoreApplication::setApplicationName(QString::fromUtf8(BuildInfo::productName));
        QCoreApplication::setOrganizationName(QString::fromUtf8(BuildInfo::internalName));
        const QString home = qEnvironmentVariable("HOME");
        {
            // The inner scope ends the child's life before the program starts again in this
            // process on the same data.
            ExitingProgram killed(home);
            killed.start();
            QTRY_VERIFY2_WITH_TIMEOUT(killed.hasFlag(false), killed.output.constData(), 30000);
            QVERIFY(killed.end(SIGKILL));
        }

        RunningApp app;
        QVERIFY(app.start());
        QTRY_COMPARE_WITH_TIMEOUT(app.router().location(), QStringLiteral("/login"), 20000);
        auto* cloud = app.platform().findService<LocalCloud>();
        QVERIFY(cloud && cloud->isRunning());
        // The warning waits on the device for a caller the store takes it from.
        QTRY_VERIFY_WITH_TIMEOUT(!app.context()->keyValueStore().stringList("pending_error_logs")
                                      .value_or(QStringList()).isEmpty(), 10000);

        // Within ten seconds of the start the program is idle and its cache's log stands still.
        QTest::qWait(4000);
        // Log size and processor time are taken on both sides of a four-second wait in which the
        // event loop runs, so a retry that keeps repeating would show in the figures.
        const qint64 logBefore = cacheLogSize(home);
        const auto before = processorTime();
        QTest::qWait(4000);
        const auto used = processorTime() - before;
        // The limit is a fifth of one core over the wait. The count is in microseconds: 850000
        // fails and is printed as 850 ms.
        QVERIFY2(used < std::chrono::milliseconds(800), qPrintable(QString::number(used.count() / 1000) + " ms of CPU in 4 s"));
        QCOMPARE(cacheLogSize(home), logBefore);

        FirebaseAuthNotifier& auth = app.context()->auth();
        // Registering also signs the account in, which gives the waiting warning a user to be sent
        // under.
        QVERIFY(awaitTask(auth.registerAccount(QStringLiteral("after.crash@example.com"), QStringLiteral("Asha Rao"),
                                               QStringLiteral("first-pass-1"))));
        const QString uid = auth.state().firebaseUser->uid;
        // Asks the cloud's own store and not the client, so only entries that really arrived
        // count. Other errors may be logged there too, hence the filter by message; each call
        // queries anew, so it can be polled.
        const auto warnings = [&] {
            QuerySpec spec;
            spec.path = QStringLiteral("error_logs");
            QList<QVariantMap> found;
            for (const StoredDocument& entry : awaitTask(cloud->store()->runQuery(spec)))
                if (entry.data.value("message").toString() == crashWarning)
                    found.append(entry.data);
            return found;
        };
        QTRY_COMPARE_WITH_TIMEOUT(warnings().size(), 1, 20000);
        // The entry carries the account registered after the crash, although the warning was
        // raised before anyone had signed in.
        QCOMPARE(warnings().first().value("userId").toString(), uid);
        QCOMPARE(warnings().first().value("severity").toString(), QStringLiteral("warning"));
        // Once delivered, the warning must leave the device's waiting list, or a later pass could
        // send it again.
        QTRY_VERIFY_WITH_TIMEOUT(app.context()->keyValueStore().stringList("pending_error_logs")
                                     .value_or(QStringList()).isEmpty(), 10000);
        QTest::qWait(1000);
        // Still a single entry a second later, so the delivery was not repeated.
        QCOMPARE(warnings().size(), 1);
    }
};

QTEST_MAIN(TestCleanExit)
#include "tst_clean_exit.moc"
