#pragma once
#include "core/utils/uncaught_errors.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <variant>

// Live snapshots of a document or a query. Each listener gets its own subscription, which it
// can cancel, pause and resume; events reach the listener later on its context's event loop,
// in the order they were produced, and wait while it is paused. The engine behind the stream
// produces into a StreamChannel.

namespace detail {
class SubscriptionControl
{
public:
    virtual ~SubscriptionControl() = default;
    virtual void cancel() = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual bool isPaused() const = 0;
    virtual bool isActive() const = 0;
};
}  // namespace detail

// The listener's handle. An empty subscription (the listen failed) does nothing.
class StreamSubscription
{
public:
    StreamSubscription() = default;
    explicit StreamSubscription(std::shared_ptr<detail::SubscriptionControl> control)
        : m_control(std::move(control)) {}

    void cancel() { if (m_control) m_control->cancel(); }
    void pause() { if (m_control) m_control->pause(); }
    void resume() { if (m_control) m_control->resume(); }
    bool isPaused() const { return m_control && m_control->isPaused(); }
    // Neither cancelled nor ended.
    bool isActive() const { return m_control && m_control->isActive(); }

private:
    std::shared_ptr<detail::SubscriptionControl> m_control;
};

// The producer's side of one subscription.
template <typename T>
class StreamChannel : public detail::SubscriptionControl,
                      public std::enable_shared_from_this<StreamChannel<T>>
{
public:
    struct Handlers
    {
        std::function<void(const T&)> onData;
        std::function<void(std::exception_ptr)> onError;
        std::function<void()> onDone;
    };

    StreamChannel(QObject* context, Handlers handlers)
        : m_context(context ? context : QCoreApplication::instance()),
          m_hasContext(context != nullptr),
          m_handlers(std::move(handlers)) {}

    void add(T value) { push(Event(std::in_place_index<0>, std::move(value))); }
    void addError(std::exception_ptr error) { push(Event(std::in_place_index<1>, error)); }
    // Ends the stream after what is queued.
    void close()
    {
        if (m_closed)
            return;
        push(Event(std::in_place_index<2>));
        m_closed = true;
        releaseProducer();
    }

    // The producer's clean-up, run once on cancel or close.
    void setOnCancel(std::function<void()> onCancel) { m_onCancel = std::move(onCancel); }
    // For a producer that stops working while its listener pauses.
    void setOnPause(std::function<void()> onPause) { m_onPause = std::move(onPause); }
    void setOnResume(std::function<void()> onResume) { m_onResume = std::move(onResume); }

    void cancel() override
    {
        if (m_cancelled)
            return;
        m_cancelled = true;
        m_queue.clear();
        releaseProducer();
    }
    void pause() override
    {
        if (m_paused)
            return;
        m_paused = true;
        if (m_onPause && isActive())
            m_onPause();
    }
    void resume() override
    {
        if (!m_paused)
            return;
        m_paused = false;
        scheduleFlush();
        if (m_onResume && isActive())
            m_onResume();
    }
    bool isPaused() const override { return m_paused; }
    bool isActive() const override { return !m_cancelled && !m_done; }

private:
    using Event = std::variant<T, std::exception_ptr, std::monostate>;

    void push(Event event)
    {
        if (m_cancelled || m_closed)
            return;
        m_queue.push_back(std::move(event));
        scheduleFlush();
    }

    void scheduleFlush()
    {
        if (m_flushScheduled || m_paused || m_queue.empty() || !m_context)
            return;
        m_flushScheduled = true;
        QMetaObject::invokeMethod(
            m_context.data(), [self = this->shared_from_this()] { self->flush(); }, Qt::QueuedConnection);
    }

    void flush()
    {
        m_flushScheduled = false;
        if (m_hasContext && !m_context) {
            cancel();
            return;
        }
        auto keepAlive = this->shared_from_this();
        while (!m_paused && !m_cancelled && !m_queue.empty()) {
            Event event = std::move(m_queue.front());
            m_queue.pop_front();
            if (event.index() == 0) {
                if (m_handlers.onData)
                    m_handlers.onData(std::get<0>(event));
            } else if (event.index() == 1) {
                if (m_handlers.onError)
                    m_handlers.onError(std::get<1>(event));
            } else {
                m_done = true;
                m_cancelled = true;
                if (m_handlers.onDone)
                    m_handlers.onDone();
            }
        }
    }

    void releaseProducer()
    {
        m_onPause = nullptr;
        m_onResume = nullptr;
        if (auto onCancel = std::move(m_onCancel)) {
            m_onCancel = nullptr;
            onCancel();
        }
    }

    QPointer<QObject> m_context;
    bool m_hasContext;
    Handlers m_handlers;
    std::function<void()> m_onCancel;
    std::function<void()> m_onPause;
    std::function<void()> m_onResume;
    std::deque<Event> m_queue;
    bool m_paused = false;
    bool m_cancelled = false;
    bool m_closed = false;
    bool m_done = false;
    bool m_flushScheduled = false;
};

template <typename T>
class SnapshotStream
{
public:
    // Starts the producer for one new subscription; an exception thrown here is an uncaught
    // error and the listener receives nothing.
    using Start = std::function<void(const std::shared_ptr<StreamChannel<T>>&)>;

    SnapshotStream() = default;
    explicit SnapshotStream(Start start) : m_start(std::move(start)) {}

    // Events are delivered on the context's thread and dropped once it is destroyed; without a
    // context they go to the application object.
    StreamSubscription listen(QObject* context, std::function<void(const T&)> onData,
                              std::function<void(std::exception_ptr)> onError = {},
                              std::function<void()> onDone = {}) const
    {
        auto channel = std::make_shared<StreamChannel<T>>(
            context, typename StreamChannel<T>::Handlers{std::move(onData), std::move(onError), std::move(onDone)});
        if (!m_start)
            return {};
        if (context) {
            QObject::connect(context, &QObject::destroyed, [weak = std::weak_ptr(channel)] {
                if (auto alive = weak.lock())
                    alive->cancel();
            });
        }
        try {
            m_start(channel);
        } catch (...) {
            channel->cancel();
            UncaughtErrors::report(std::current_exception());
            return {};
        }
        return StreamSubscription(channel);
    }

private:
    Start m_start;
};
