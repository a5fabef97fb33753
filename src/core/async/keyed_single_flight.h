#pragma once
#include "core/async/single_flight.h"

#include <QHash>
#include <QString>
#include <memory>
#include <unordered_map>

// One SingleFlight per key: a caller for a key whose load runs waits for that one and loads
// nothing; loads of other keys run side by side.
template <typename T, typename Key = QString>
class KeyedSingleFlight
{
public:
    template <typename Load>
    QCoro::Task<T> run(const Key& key, Load&& load)
    {
        std::unique_ptr<SingleFlight<T>>& flight = m_flights[key];
        if (!flight)
            flight = std::make_unique<SingleFlight<T>>();
        return flight->run(std::forward<Load>(load));
    }

private:
    std::unordered_map<Key, std::unique_ptr<SingleFlight<T>>> m_flights;
};
