/*
 * Pins what a time limit does to a running task and how one task's result is shared between
 * several callers. Small coroutines stand for work that succeeds late, fails late or is finished
 * at once; withTimeout(), SingleFlight or SharedTask wraps them, and a TaskProbe reads the outcome
 * once the FakeClock has been advanced. A limit ends the caller's wait, not the work, so several
 * tests advance further to see the work finish or to check that no call stays pending.
 */
#include "core/async/delay.h"
#include "core/async/single_flight.h"
#include "core/async/with_timeout.h"
#include "support/fake_clock.h"
#include "support/task_probe.h"

#include <QTest>

using namespace std::chrono_literals;
using ms = std::chrono::milliseconds;

namespace {
QCoro::Task<int> valueAfter(Clock& clock, ms wait, int value)
{
    co_await delay(wait, clock);
    co_return value;
}

// The failure comes after the wait, so it is stored in the task and reaches whoever awaits it,
// rather than being thrown at the call.
QCoro::Task<int> failAfter(Clock& clock, ms wait)
{
    co_await delay(wait, clock);
    throw std::runtime_error("write rejected");
}

// Has nothing to wait for, so the task is already finished when the caller receives it.
QCoro::Task<int> immediately(int value)
{
    co_return value;
}
}

class TestWithTimeout : public QObject
{
    Q_OBJECT
private slots:
    void limitDecides_data()
    {
        QTest::addColumn<int>("workMs");
        QTest::addColumn<int>("limitMs");
        QTest::addColumn<bool>("timesOut");
        QTest::newRow("well within") << 100 << 5000 << false;
        // Both calls fall due at 5000 ms. The work wins the tie: its delay is scheduled while the
        // arguments are evaluated, before withTimeout() sets the limit, and the fake clock fires
        // equal due times in scheduling order.
        QTest::newRow("finishes as the limit falls") << 5000 << 5000 << false;
        QTest::newRow("just past") << 5001 << 5000 << true;
        QTest::newRow("never in time") << 60000 << 8000 << true;
    }
    void limitDecides()
    {
        QFETCH(int, workMs);
        QFETCH(int, limitMs);
        QFETCH(bool, timesOut);
        FakeClock clock;
        TaskProbe<int> probe(withTimeout(valueAfter(clock, ms(workMs), 7), ms(limitMs), clock));
        // Advances to whichever comes first. For "just past" that is 5000 ms, one short of the
        // 5001 the work needs, so the limit decides.
        clock.advance(ms(std::min(workMs, limitMs)));
        QVERIFY(probe.isDone());
        if (timesOut) {
            QVERIFY(probe.failedWith<TimeoutError>());
        } else {
            QVERIFY(probe.hasValue());
            QCOMPARE(probe.value(), 7);
        }
        // After a timeout the work's own delay is still scheduled: in the 60000 against 8000 row
        // it has 52 s to go. A further minute covers that, so anything still pending would be a
        // leftover.
        clock.advance(1min);
        QCOMPARE(clock.pendingCalls(), 0);
    }

    void timeoutMessageReadsAsTheLogsShowIt_data()
    {
        QTest::addColumn<int>("limitMs");
        QTest::addColumn<QString>("text");
        QTest::newRow("5 s") << 5000 << "TimeoutException after 0:00:05.000000: Future not completed";
        QTest::newRow("200 ms") << 200 << "TimeoutException after 0:00:00.200000: Future not completed";
        // 5400000 ms is one hour and thirty minutes. Hours are not padded, while minutes and
        // seconds take two digits and the fraction six.
        QTest::newRow("90 min") << 5400000 << "TimeoutException after 1:30:00.000000: Future not completed";
    }
    void timeoutMessageReadsAsTheLogsShowIt()
    {
        QFETCH(int, limitMs);
        QFETCH(QString, text);
        QCOMPARE(QString::fromUtf8(TimeoutError(ms(limitMs)).what()), text);
    }

    void workGoesOnAfterTheCallerGaveUp()
    {
        FakeClock clock;
        bool landed = false;
        // Kept in a named variable because the coroutine still uses the lambda's captures at 12 s,
        // long after withTimeout() has given up.
        auto write = [&]() -> QCoro::Task<> {
            co_await delay(12s, clock);
            landed = true;
        };
        TaskProbe<void> probe(withTimeout(write(), 8s, clock));
        clock.advance(8s);
        QVERIFY(probe.failedWith<TimeoutError>());
        QVERIFY(!landed);
        // 8 s plus 4 s reaches the 12 s the write needs, which shows that the timeout did not
        // cancel it.
        clock.advance(4s);
        QVERIFY(landed);
    }

    void errorBeforeTheLimitReachesTheCaller()
    {
        FakeClock clock;
        TaskProbe<int> probe(withTimeout(failAfter(clock, 1s), 5s, clock));
        clock.advance(1s);
        QVERIFY(probe.isDone());
        QVERIFY(!probe.failedWith<TimeoutError>());
        QCOMPARE(probe.errorText(), QStringLiteral("write rejected"));
        // The limit would have fallen due at 5 s, but the clock stands at 1 s, so it must have
        // been withdrawn when the work failed.
        QCOMPARE(clock.pendingCalls(), 0);
    }

    void finishedTaskNeedsNoClock()
    {
        FakeClock clock;
        TaskProbe<int> probe(withTimeout(immediately(3), 1s, clock));
        QVERIFY(probe.isDone());
        QCOMPARE(probe.value(), 3);
        QCOMPARE(clock.pendingCalls(), 0);
    }

    void singleFlightSharesOneLoadBetweenCallers()
    {
        FakeClock clock;
        SingleFlight<QStringList> flight;
        int loads = 0;
        auto load = [&]() -> QCoro::Task<QStringList> {
            ++loads;
            co_await delay(2s, clock);
            co_return QStringList{"a", "b"};
        };
        TaskProbe<QStringList> first(flight.run(load));
        clock.advance(1s);
        // Joins halfway through the load. It does not start a 2 s wait of its own: the next second
        // completes both callers.
        TaskProbe<QStringList> second(flight.run(load));
        QVERIFY(flight.isRunning());
        QCOMPARE(loads, 1);
        clock.advance(1s);
        QVERIFY(first.isDone() && second.isDone());
        QCOMPARE(first.value(), (QStringList{"a", "b"}));
        QCOMPARE(second.value(), (QStringList{"a", "b"}));
        QVERIFY(!flight.isRunning());

        // The result is shared only while the load is running. Once it has ended, the next run()
        // loads again instead of returning the old list.
        TaskProbe<QStringList> later(flight.run(load));
        QCOMPARE(loads, 2);
        clock.advance(2s);
        QCOMPARE(later.value(), (QStringList{"a", "b"}));
    }

    void singleFlightGivesEveryCallerTheSameError()
    {
        FakeClock clock;
        SingleFlight<int> flight;
        // An ordinary lambda, not a coroutine: its capture is read during the call, and the
        // suspended state belongs to failAfter().
        auto load = [&] { return failAfter(clock, 1s); };
        TaskProbe<int> first(flight.run(load));
        TaskProbe<int> second(flight.run(load));
        clock.advance(1s);
        QCOMPARE(first.errorText(), QStringLiteral("write rejected"));
        QCOMPARE(second.errorText(), QStringLiteral("write rejected"));
    }

    void sharedTaskWaitersHaveTheirOwnLimits()
    {
        FakeClock clock;
        SharedTask<int> shared(valueAfter(clock, 3s, 9));
        // Each waiter sets its own limit on the one task. The first gives up at 1 s without
        // disturbing the others, which get the 9 when the work ends at 3 s.
        TaskProbe<int> impatient(shared.result(1s, clock));
        TaskProbe<int> patient(shared.result(5s, clock));
        TaskProbe<int> unlimited(shared.result());
        clock.advance(1s);
        QVERIFY(impatient.failedWith<TimeoutError>());
        QVERIFY(!patient.isDone());
        clock.advance(2s);
        QCOMPARE(patient.value(), 9);
        QCOMPARE(unlimited.value(), 9);
        // At 3 s the patient waiter's limit of 5 s has not been reached, so zero here means that
        // it was withdrawn.
        QCOMPARE(clock.pendingCalls(), 0);
    }
};

QTEST_GUILESS_MAIN(TestWithTimeout)
#include "tst_with_timeout.moc"
