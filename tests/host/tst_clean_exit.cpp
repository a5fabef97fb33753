// The real program killed, ended with SIGTERM, and started again: only a run that did not end
// in order is reported at the next start.
#include "support/test_paths.h"

#include <QCborMap>
#include <QCborValue>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

const QByteArray crashLine = "⚠️ Previous session did not exit cleanly — crash detected";

struct ExitingProgram
{
    explicit ExitingProgram(const QString& home) : home(home) {}

    QString home;
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
    QByteArray output;

    void start()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("HOME", home);
        env.insert("XDG_DATA_HOME", home + "/data");
        env.insert("XDG_CONFIG_HOME", home + "/config");
        env.insert("XDG_CACHE_HOME", home + "/cache");
        env.insert("TMPDIR", home);
        process->setProcessEnvironment(env);
        process->setProcessChannelMode(QProcess::MergedChannels);
        output.clear();
        process->start(testPath(QUELMOHOTELS_PATH), {});
    }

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
        const QCborValue flag = QCborValue::fromCbor(file.readAll()).toMap().value(QStringLiteral("app_clean_exit"));
        return flag.isBool() ? std::optional<bool>(flag.toBool()) : std::nullopt;
    }

    bool hasFlag(bool value)
    {
        read();
        return cleanExitFlag() == value;
    }

    bool end(int signal)
    {
        ::kill(pid_t(process->processId()), signal);
        const bool finished = process->waitForFinished(15000);
        read();
        return finished;
    }

    ~ExitingProgram()
    {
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
        QTRY_VERIFY2_WITH_TIMEOUT(program.hasFlag(false), program.output.constData(), 30000);
        QVERIFY(program.end(SIGKILL));
        QVERIFY(!program.output.contains(crashLine));

        program.start();
        QTRY_VERIFY2_WITH_TIMEOUT((program.read(), program.output.contains(crashLine)), program.output.constData(), 30000);
        QCOMPARE(program.output.count(crashLine), 1);
        QTRY_VERIFY2_WITH_TIMEOUT(program.hasFlag(false), program.output.constData(), 30000);
        QVERIFY(program.end(SIGTERM));
        QCOMPARE(program.process->exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.cleanExitFlag(), std::optional<bool>(true));

        program.start();
        QTRY_VERIFY2_WITH_TIMEOUT(program.hasFlag(false), program.output.constData(), 30000);
        QVERIFY(program.end(SIGTERM));
        QVERIFY2(!program.output.contains(crashLine), program.output.constData());
        QVERIFY(program.output.contains("ErrorHandler initialized"));
    }
};

QTEST_GUILESS_MAIN(TestCleanExit)
#include "tst_clean_exit.moc"
