#include "core/data/write_wait.h"

#include "core/async/delay.h"
#include "support/fake_clock.h"
#include "support/task_probe.h"

#include <QTest>

using namespace std::chrono_literals;

namespace {

// A write that the store answers after `after` on the clock, with success or a refusal.
QCoro::Task<> answeredWrite(FakeClock& clock, std::chrono::milliseconds after, bool refused, bool* applied)
{
    co_await delay(after, clock);
    if (refused)
        throw std::runtime_error("PERMISSION_DENIED");
    *applied = true;
}

}

// The wait of a write on the sale path: bounded online, none offline, late refusals heard.
class TestWriteWait : public QObject
{
    Q_OBJECT
private slots:
    void waits_data()
    {
        QTest::addColumn<bool>("offline");
        QTest::addColumn<int>("answerMs");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<int>("returnsAtMs");       // when the caller may go on
        QTest::addColumn<QString>("callerError");   // what the caller sees
        QTest::addColumn<bool>("timeoutLine");
        QTest::addColumn<QStringList>("late");      // what onLateFailure hears
        QTest::newRow("online, answered in time") << false << 3000 << false << 3000 << "" << false << QStringList();
        QTest::newRow("online, refused in time") << false << 3000 << true << 3000 << "PERMISSION_DENIED" << false
                                                 << QStringList();
        QTest::newRow("online, slow: queued") << false << 20000 << false << 8000 << "" << true << QStringList();
        QTest::newRow("online, slow then refused") << false << 20000 << true << 8000 << "" << true
                                                   << QStringList{"PERMISSION_DENIED"};
        QTest::newRow("offline: no wait") << true << 20000 << false << 0 << "" << false << QStringList();
        QTest::newRow("offline, refused later") << true << 20000 << true << 0 << "" << false
                                                << QStringList{"PERMISSION_DENIED"};
    }
    void waits()
    {
        QFETCH(bool, offline);
        QFETCH(int, answerMs);
        QFETCH(bool, refused);
        QFETCH(int, returnsAtMs);
        QFETCH(QString, callerError);
        QFETCH(bool, timeoutLine);
        QFETCH(QStringList, late);

        FakeClock clock;
        bool applied = false;
        QStringList heard;
        WriteWait wait;
        wait.offline = offline;
        wait.limit = 8s;
        wait.clock = &clock;
        wait.timeoutLine = "saveBill timeout, queued";
        wait.onLateFailure = [&heard](const QString& error) { heard << error; };
        if (timeoutLine)
            QTest::ignoreMessage(QtDebugMsg, "saveBill timeout, queued");
        if (!late.isEmpty())
            QTest::ignoreMessage(QtDebugMsg, "❌ Queued write refused: PERMISSION_DENIED");

        TaskProbe<void> caller(awaitWrite(answeredWrite(clock, std::chrono::milliseconds(answerMs), refused, &applied),
                                          std::move(wait)));
        if (returnsAtMs > 0) {
            clock.advance(std::chrono::milliseconds(returnsAtMs - 1));
            QVERIFY(!caller.isDone());
            clock.advance(1ms);
        }
        QVERIFY(caller.isDone());
        QCOMPARE(caller.errorText(), callerError);
        clock.advance(std::chrono::milliseconds(answerMs));
        QCOMPARE(applied, !refused);   // the write went on after the caller moved on
        QCOMPARE(heard, late);
    }
};

QTEST_GUILESS_MAIN(TestWriteWait)
#include "tst_write_wait.moc"
