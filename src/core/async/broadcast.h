#pragma once
#include "core/data/db/snapshot_stream.h"

#include <algorithm>
#include <memory>
#include <vector>

// A channel of values for any number of listeners. Each listener gets what is added after it
// subscribed (no replay), asynchronously on its own context, and stops getting values when it
// cancels or its context goes.
template <typename T>
class Broadcast
{
public:
    SnapshotStream<T> stream() const
    {
        std::weak_ptr<Listeners> weak = m_listeners;
        return SnapshotStream<T>([weak](const std::shared_ptr<StreamChannel<T>>& channel) {
            auto listeners = weak.lock();
            if (!listeners)
                return;
            listeners->push_back(channel);
            channel->setOnCancel([weak, raw = channel.get()] {
                if (auto alive = weak.lock())
                    std::erase_if(*alive, [raw](const auto& entry) { return entry.expired() || entry.lock().get() == raw; });
            });
        });
    }

    void add(const T& value)
    {
        // A copy: a listener may cancel while it is being handed the value.
        const Listeners current = *m_listeners;
        for (const auto& entry : current) {
            if (auto channel = entry.lock())
                channel->add(value);
        }
    }

private:
    using Listeners = std::vector<std::weak_ptr<StreamChannel<T>>>;
    std::shared_ptr<Listeners> m_listeners = std::make_shared<Listeners>();
};
