#pragma once
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

// The median, 95th and 99th percentile of `rounds` runs of `once`, in milliseconds.
struct RoundFigures
{
    double median = 0;
    double p99 = 0;
    // By nearest rank: the 19th of 20 runs.
    double p95 = 0;
};

inline RoundFigures figuresOf(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    const size_t p95 = std::max<size_t>(1, size_t(std::ceil(double(times.size()) * 0.95))) - 1;
    return {times[times.size() / 2], times[std::min(times.size() - 1, size_t(times.size() * 0.99))], times[p95]};
}

inline double timeOnce(const std::function<void()>& once)
{
    QElapsedTimer timer;
    timer.start();
    once();
    return timer.nsecsElapsed() / 1e6;
}

inline RoundFigures measureRounds(int rounds, const std::function<void()>& once)
{
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i)
        times.push_back(timeOnce(once));
    return figuresOf(std::move(times));
}

// Two ways of doing the same thing, one round of each in turn, so both meet the same load
// of a shared machine.
inline std::pair<RoundFigures, RoundFigures> measureInTurn(int rounds, const std::function<void()>& first,
                                                           const std::function<void()>& second)
{
    std::vector<double> firstTimes;
    std::vector<double> secondTimes;
    for (int i = 0; i < rounds; ++i) {
        firstTimes.push_back(timeOnce(first));
        secondTimes.push_back(timeOnce(second));
    }
    return {figuresOf(std::move(firstTimes)), figuresOf(std::move(secondTimes))};
}

// One line of figures, as every bench prints them.
inline void printFigures(const char* what, RoundFigures figures)
{
    std::printf("%-44s median %8.3f ms  p99 %8.3f ms\n", what, figures.median, figures.p99);
}
