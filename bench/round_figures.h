#pragma once
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

// The median, 95th and 99th percentile of `rounds` runs of `once`, in milliseconds.
struct RoundFigures
{
    double median = 0;
    double p99 = 0;
    // By nearest rank: the 19th of 20 runs.
    double p95 = 0;
};

inline RoundFigures measureRounds(int rounds, const std::function<void()>& once)
{
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        once();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    const size_t p95 = std::max<size_t>(1, size_t(std::ceil(double(times.size()) * 0.95))) - 1;
    return {times[times.size() / 2], times[std::min(times.size() - 1, size_t(times.size() * 0.99))], times[p95]};
}
