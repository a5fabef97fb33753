#pragma once
#include "support/fake_clock.h"
#include "support/task_probe.h"

#include <QElapsedTimer>
#include <QTest>
#include <stdexcept>

// Tasks run to their end on a fake clock: the clock moves a second at a time while the task
// waits (ten minutes at the most), so its limits and delays pass without sleeping.
namespace ClockRuns {

template <typename T>
void finish(const TaskProbe<T>& probe, FakeClock& clock)
{
    for (int second = 0; second < 600 && !probe.isDone(); ++second) {
        if (!QTest::qWaitFor([&] { return probe.isDone(); }, 10))
            clock.advance(std::chrono::seconds(1));
    }
    if (!probe.isDone())
        qFatal("task did not finish");
}

// As finish, the clock keeping pace with real time (two minutes at the most): for a store served
// over the network, whose answers take the time they take.
template <typename T>
void finishAtPace(const TaskProbe<T>& probe, FakeClock& clock)
{
    QElapsedTimer waited;
    waited.start();
    qint64 kept = 0;
    while (!probe.isDone() && waited.elapsed() < 120000) {
        QTest::qWaitFor([&] { return probe.isDone(); }, 5);
        clock.advance(std::chrono::milliseconds(waited.elapsed() - kept));
        kept = waited.elapsed();
    }
    if (!probe.isDone())
        qFatal("task did not finish");
}

// The task's value; its failure as a std::runtime_error with the failure's text.
template <typename T>
T run(QCoro::Task<T> task, FakeClock& clock, bool atPace = false)
{
    TaskProbe<T> probe(std::move(task));
    if (atPace)
        finishAtPace(probe, clock);
    else
        finish(probe, clock);
    if (probe.hasError())
        throw std::runtime_error(probe.errorText().toStdString());
    if constexpr (!std::is_void_v<T>)
        return probe.value();
}

}  // namespace ClockRuns
