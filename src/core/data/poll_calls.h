#pragma once
#include "core/async/clock_timer.h"
#include "core/data/db/snapshot_stream.h"
#include "core/data/safe_snapshots.h"

#include <QCoroTask>
#include <functional>
#include <memory>
#include <optional>

// A stream of reads that have no live listener (calls of the local cloud's functions): each
// listen reads at once and then every pollInterval; a failed read is delivered as the stream's
// error and the polls go on. A read overtaken by a later one is dropped; after a cancel
// nothing more is delivered.
template <typename T>
class CallPoller : public std::enable_shared_from_this<CallPoller<T>>
{
public:
    using Read = std::function<QCoro::Task<T>()>;

    static SnapshotStream<T> stream(Clock& clock, Read read)
    {
        return SnapshotStream<T>([&clock, read = std::move(read)](const std::shared_ptr<StreamChannel<T>>& channel) {
            std::make_shared<CallPoller>(clock, read)->start(channel);
        });
    }

    CallPoller(Clock& clock, Read read) : m_clock(clock), m_read(std::move(read)) {}

private:
    void start(const std::shared_ptr<StreamChannel<T>>& channel)
    {
        m_channel = channel;
        channel->setOnCancel([self = this->shared_from_this()] {
            self->m_cancelled = true;
            self->m_timer.reset();
        });
        fetch(this->shared_from_this());
        m_timer = std::make_unique<ClockTimer>(m_clock, pollInterval);
        QObject::connect(m_timer.get(), &ClockTimer::timeout, m_timer.get(),
                         [weak = std::weak_ptr<CallPoller>(this->shared_from_this())] {
                             if (auto self = weak.lock())
                                 fetch(self);
                         });
        m_timer->start();
    }

    static QCoro::Task<> fetch(std::shared_ptr<CallPoller> self)
    {
        if (self->m_cancelled)
            co_return;
        const quint64 tag = ++self->m_lastStarted;
        std::optional<T> value;
        std::exception_ptr error;
        try {
            value.emplace(co_await self->m_read());
        } catch (...) {
            error = std::current_exception();
        }
        if (self->m_cancelled || tag < self->m_lastDelivered)
            co_return;
        self->m_lastDelivered = tag;
        auto channel = self->m_channel.lock();
        if (!channel)
            co_return;
        if (value)
            channel->add(std::move(*value));
        else
            channel->addError(error);
    }

    Clock& m_clock;
    Read m_read;
    std::weak_ptr<StreamChannel<T>> m_channel;
    std::unique_ptr<ClockTimer> m_timer;
    bool m_cancelled = false;
    quint64 m_lastStarted = 0;
    quint64 m_lastDelivered = 0;
};
