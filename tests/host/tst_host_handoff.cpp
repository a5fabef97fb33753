// Runs the real program twice, as the browser would, and watches what the first copy does.
#include "support/test_paths.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {
// The one address that counts as a hand-off. The data rows below alter it slightly to show that
// near misses are refused.
const QString url = QStringLiteral("quelmorestaurants://auth-complete");

// Holds one running copy of the program and the text read from it so far. Because it kills its
// process when it goes out of scope, a failed check that leaves the test early does not leave a
// copy running.
struct Program
{
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
    QByteArray output;

    void start(const QStringList& arguments, const QString& socketDir)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The offscreen platform lets the child open its window without a display, so the tests
        // judge it by its log text alone.
        env.insert("QT_QPA_PLATFORM", "offscreen");
        // The local socket lives in the temporary folder: each test run gets its own.
        env.insert("TMPDIR", socketDir);
        process->setProcessEnvironment(env);
        // Standard output and standard error are joined, so readAll finds a message whichever of
        // the two it was written to.
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->start(testPath(QUELMOHOTELS_PATH), arguments);
    }

    bool waitForOutput(const QByteArray& text, int timeoutMs)
    {
        QElapsedTimer timer;
        timer.start();
        // Text read earlier stays in output, so a message that came before this call is found at
        // once. Otherwise the loop waits in steps of at most 50 ms until the text appears or the
        // time is up.
        while (!output.contains(text) && timer.elapsed() < timeoutMs) {
            process->waitForReadyRead(50);
            output += process->readAll();
        }
        return output.contains(text);
    }

    ~Program()
    {
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(2000);
        }
    }
};
}

class TestHostHandOff : public QObject
{
    Q_OBJECT
private slots:
    void secondCopyHandsOffAndExits()
    {
        QTemporaryDir sockets;
        // Declared after the folder and therefore destroyed before it: the process is gone by the
        // time its socket folder is removed.
        Program first;
        first.start({}, sockets.path());
        QVERIFY2(first.waitForOutput("Main window shown", 15000), first.output.constData());

        // The second copy hands the sign-in to the first and leaves without a window of its own.
        Program second;
        second.start({url}, sockets.path());
        QVERIFY(second.process->waitForFinished(5000));
        QCOMPARE(second.process->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.process->exitCode(), 0);
        // Nothing has called waitForOutput on the second copy, so its whole output is still
        // waiting in the process and output is empty.
        QVERIFY(!second.process->readAll().contains("Main window shown"));
        QVERIFY2(first.waitForOutput("Sign-in hand-off", 3000), first.output.constData());
    }

    void notAHandOffStartsAnotherWindow_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("upper case") << QStringList{QStringLiteral("QUELMORESTAURANTS://auth-complete")};
        QTest::newRow("trailing slash") << QStringList{url + "/"};
        QTest::newRow("query") << QStringList{url + "?x=1"};
        QTest::newRow("second argument") << QStringList{url, QStringLiteral("again")};
    }

    void notAHandOffStartsAnotherWindow()
    {
        QFETCH(QStringList, arguments);
        QTemporaryDir sockets;
        Program first;
        first.start({}, sockets.path());
        QVERIFY(first.waitForOutput("Main window shown", 15000));

        Program second;
        second.start(arguments, sockets.path());
        QVERIFY2(second.waitForOutput("Main window shown", 15000), second.output.constData());
        // Here false is the wanted answer. The second copy has already shown its window, so 300 ms
        // more is enough time to give a hand-off message a chance to arrive.
        QVERIFY(!first.waitForOutput("Sign-in hand-off", 300));
    }

    void urlWithoutRunningCopyStartsNormally()
    {
        QTemporaryDir sockets;
        Program only;
        only.start({url}, sockets.path());
        QVERIFY2(only.waitForOutput("Main window shown", 15000), only.output.constData());
    }
};

QTEST_GUILESS_MAIN(TestHostHandOff)
#include "tst_host_handoff.moc"
