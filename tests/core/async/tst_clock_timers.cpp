/*
 * Checks the delay and timer code against a clock that the test moves by hand, so long waits pass
 * at once and wake-up times can be pinned to the millisecond. The tests put a coroutine, a bare
 * callAfter() or a ClockTimer on a FakeClock, advance it, then look at what has run and, in
 * several cases, at pendingCalls() to see that nothing is left scheduled. The clock is declared
 * before the tasks and timers that refer to it, so it is destroyed after them. The last test uses
 * the system clock instead and depends on a running event loop.
 */
#include "core/async/clock_timer.h"
#include "core/async/delay.h"
#include "support/fake_clock.h"
#include "support/task_probe.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {
// The coroutine keeps the references to the clock and the log while it is suspended, so both must
// outlive the returned task. The name is taken by value, which puts a copy in the coroutine frame.
QCoro::Task<> waitThenNote(Clock& clock, std::chrono::milliseconds wait, QStringList& log, QString name)
{
    co_await delay(wait, clock);
    log << QStringLiteral("%1@%2").arg(name).arg(clock.nowMilliseconds() % 100000);
}
}

class TestClockTimers : public QObject
{
    Q_OBJECT
private slots:
    void delayWakesAtItsDueTimeNotBefore()
    {
        FakeClock clock;
        const qint64 start = clock.nowMilliseconds();
        TaskProbe<void> probe(delay(5s, clock));
        QVERIFY(!probe.isDone());
        clock.advance(4999ms);
        QVERIFY(!probe.isDone());
        clock.advance(1ms);
        QVERIFY(probe.isDone());
        QCOMPARE(clock.nowMilliseconds() - start, 5000);
        QCOMPARE(clock.pendingCalls(), 0);
    }

    void zeroDelayStillWaitsForTheClock()
    {
        FakeClock clock;
        TaskProbe<void> probe(delay(0ms, clock));
        QVERIFY(!probe.isDone());
        clock.runDue();
        QVERIFY(probe.isDone());
    }

    void delaysFireInDueOrderTiesInSchedulingOrder()
    {
        FakeClock clock;
        // Uses the same modulus as waitThenNote(), so the expected labels are offsets from this
        // start. That holds while base + 300 stays below 100000.
        const qint64 base = clock.nowMilliseconds() % 100000;
        QStringList log;
        auto a = waitThenNote(clock, 300ms, log, "a");
        auto b = waitThenNote(clock, 100ms, log, "b");
        auto c = waitThenNote(clock, 300ms, log, "c");
        auto d = waitThenNote(clock, 200ms, log, "d");
        // One step covers the four waits, due at 300, 100, 300 and 200 ms. The labels prove that
        // the clock reads each due time as it fires, not the end of the step at 1000, and a comes
        // before c because it was scheduled first.
        clock.advance(1s);
        QCOMPARE(log, (QStringList{QStringLiteral("b@%1").arg(base + 100), QStringLiteral("d@%1").arg(base + 200),
                                   QStringLiteral("a@%1").arg(base + 300), QStringLiteral("c@%1").arg(base + 300)}));
    }

    void callsScheduledWhileAdvancingFireInsideTheStep()
    {
        FakeClock clock;
        QStringList log;
        // A coroutine lambda's captures live in the lambda, so it must outlive its task.
        auto steps = [&]() -> QCoro::Task<> {
            co_await delay(100ms, clock);
            log << "first";
            co_await delay(100ms, clock);
            log << "second";
            co_await delay(100ms, clock);
            log << "third";
        };
        auto chain = steps();
        // The second delay is only scheduled when the first wakes at 100 ms, and falls due at 200,
        // still inside this step. The third is due at 300, which the next 50 ms reach.
        clock.advance(250ms);
        QCOMPARE(log, (QStringList{"first", "second"}));
        clock.advance(50ms);
        QCOMPARE(log, (QStringList{"first", "second", "third"}));
    }

    void droppedAlarmNeverFires()
    {
        FakeClock clock;
        bool fired = false;
        auto alarm = clock.callAfter(10ms, [&] { fired = true; });
        // Letting go of the handle is what cancels the call; there is no separate cancel step.
        alarm.reset();
        clock.advance(1s);
        QVERIFY(!fired);
        QCOMPARE(clock.pendingCalls(), 0);
    }

    void periodicTimerFiresOncePerIntervalPassed()
    {
        FakeClock clock;
        ClockTimer timer(clock, 5s);
        QSignalSpy ticks(&timer, &ClockTimer::timeout);
        timer.start();
        clock.advance(4s);
        QCOMPARE(ticks.size(), 0);
        clock.advance(1s);
        QCOMPARE(ticks.size(), 1);
        // The clock now stands at 21 s, so the ticks at 10, 15 and 20 s are added to the first
        // one, and the odd second gives none.
        clock.advance(16s);
        QCOMPARE(ticks.size(), 4);
        QVERIFY(timer.isActive());
        timer.stop();
        clock.advance(1min);
        QCOMPARE(ticks.size(), 4);
        QVERIFY(!timer.isActive());
    }

    void timerStoppedFromItsOwnSlotStaysStopped()
    {
        FakeClock clock;
        ClockTimer timer(clock, 1s);
        int ticks = 0;
        connect(&timer, &ClockTimer::timeout, &timer, [&] {
            // Ten intervals pass in one step below, so a timer that had worked out its ticks in
            // advance would count past 2.
            if (++ticks == 2)
                timer.stop();
        });
        timer.start();
        clock.advance(10s);
        QCOMPARE(ticks, 2);
    }

    void singleShotRestartPushesTheCallBack()
    {
        // "One second after the last change": each change restarts the count.
        FakeClock clock;
        ClockTimer timer(clock, 1s, ClockTimer::Mode::SingleShot);
        QSignalSpy fired(&timer, &ClockTimer::timeout);
        timer.start();
        clock.advance(700ms);
        // Restarting at 700 ms moves the due time from 1000 to 1700. At 1400 nothing has fired,
        // and the last 300 ms reach the new due time.
        timer.start();
        clock.advance(700ms);
        QCOMPARE(fired.size(), 0);
        clock.advance(300ms);
        QCOMPARE(fired.size(), 1);
        QVERIFY(!timer.isActive());
        clock.advance(5s);
        QCOMPARE(fired.size(), 1);
    }

    void systemClockRunsDelaysAndTimersOnTheEventLoop()
    {
        TaskProbe<void> probe(delay(1ms));
        QVERIFY(!probe.isDone());
        QTRY_VERIFY_WITH_TIMEOUT(probe.isDone(), 5000);

        bool fired = false;
        auto cancelled = Clock::system().callAfter(0ms, [&] { fired = true; });
        // Dropped before the event loop gets a turn. The wait for two ticks below then gives the
        // loop time to run the call, had it survived.
        cancelled.reset();
        ClockTimer timer(Clock::system(), 1ms);
        QSignalSpy ticks(&timer, &ClockTimer::timeout);
        timer.start();
        QTRY_VERIFY_WITH_TIMEOUT(ticks.size() >= 2, 5000);
        QVERIFY(!fired);
    }
};

QTEST_GUILESS_MAIN(TestClockTimers)
#include "tst_clock_timers.moc"
