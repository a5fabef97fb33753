#pragma once
#include "core/platform/connectivity.h"

#include <stdexcept>

// Connections the test sets and changes; the check can be made to fail.
class FakeConnectivity final : public Connectivity
{
public:
    QList<ConnectivityResult> results{ConnectivityResult::wifi};
    bool checkFails = false;
    int checks = 0;

    QCoro::Task<QList<ConnectivityResult>> checkConnectivity() override
    {
        ++checks;
        if (checkFails)
            throw std::runtime_error("connectivity unavailable");
        co_return QList<ConnectivityResult>(results);
    }

    // The system reports a change.
    void change(QList<ConnectivityResult> now)
    {
        results = std::move(now);
        emit connectivityChanged(results);
    }
};
