#pragma once
#include <QCoreApplication>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

// A single-subscription stream of values, errors and an end, fed by a StreamController.
// Events reach the listener through the event loop, never from inside add() or listen(), in
// the order they were added; events added before listen() or while paused wait in order.
// An error does not end the stream; only close() does.

class StreamStateBase : public std::enable_shared_from_this<StreamStateBase>
{
public:
    virtual ~StreamStateBase() = default;

    bool listened = false;
    bool paused = false;
    bool cancelled = false;
    bool closed = false;
    bool finished = false;   // the end reached the listener

    std::function<void()> onListen;
    std::function<void()> onPause;
    std::function<void()> onResume;
    std::function<void()> onCancel;

    void pause();
    void resume();
    void cancel();

protected:
    void scheduleDrain();
    virtual void drain() = 0;
    virtual void dropBuffered() = 0;

private:
    bool m_drainPosted = false;
};

// The listener's handle. Destroying it cancels the subscription.
class StreamSubscription
{
public:
    StreamSubscription() = default;
    explicit StreamSubscription(std::shared_ptr<StreamStateBase> state) : m_state(std::move(state)) {}
    StreamSubscription(StreamSubscription&&) noexcept = default;
    StreamSubscription& operator=(StreamSubscription&& other) noexcept;
    StreamSubscription(const StreamSubscription&) = delete;
    StreamSubscription& operator=(const StreamSubscription&) = delete;
    ~StreamSubscription() { cancel(); }

    // No more events reach the listener (not even the end); the producer hears of it once.
    void cancel();
    // Holds events back until resume(); the producer may slow down meanwhile.
    void pause();
    void resume();

    bool isPaused() const { return m_state && m_state->paused; }
    // Listening and not yet cancelled or ended.
    bool isActive() const { return m_state && !m_state->cancelled && !m_state->finished; }

private:
    std::shared_ptr<StreamStateBase> m_state;
};

template <typename T>
class StreamController;

template <typename T>
class Stream
{
public:
    using DataHandler = std::function<void(const T&)>;
    using ErrorHandler = std::function<void(const std::exception_ptr&)>;
    using DoneHandler = std::function<void()>;

    Stream() = default;

    // Listening a second time throws std::logic_error.
    [[nodiscard]] StreamSubscription listen(DataHandler onData, ErrorHandler onError = {},
                                            DoneHandler onDone = {}) const
    {
        if (!m_state)
            throw std::logic_error("Stream has no controller.");
        if (m_state->listened)
            throw std::logic_error("Stream has already been listened to.");
        m_state->listened = true;
        m_state->onData = std::move(onData);
        m_state->onError = std::move(onError);
        m_state->onDone = std::move(onDone);
        if (m_state->onListen)
            m_state->onListen();
        m_state->start();
        return StreamSubscription(m_state);
    }

    bool isListened() const { return m_state && m_state->listened; }

private:
    friend class StreamController<T>;

    struct State final : StreamStateBase
    {
        struct Event
        {
            std::optional<T> value;
            std::exception_ptr error;   // neither value nor error: the end
        };
        std::deque<Event> buffer;
        DataHandler onData;
        ErrorHandler onError;
        DoneHandler onDone;

        void push(Event event)
        {
            if (cancelled)
                return;
            buffer.push_back(std::move(event));
            if (listened && !paused)
                scheduleDrain();
        }
        void start()
        {
            if (!buffer.empty())
                scheduleDrain();
        }

    protected:
        void drain() override
        {
            while (listened && !paused && !cancelled && !buffer.empty()) {
                Event event = std::move(buffer.front());
                buffer.pop_front();
                if (event.value) {
                    if (onData)
                        onData(*event.value);
                } else if (event.error) {
                    if (onError)
                        onError(event.error);
                } else {
                    finished = true;
                    if (onDone)
                        onDone();
                }
            }
        }
        void dropBuffered() override { buffer.clear(); }
    };

    explicit Stream(std::shared_ptr<State> state) : m_state(std::move(state)) {}
    std::shared_ptr<State> m_state;
};

// The producer's side of one stream. The on… hooks tell the producer when the listener
// arrives, pauses, resumes or cancels, so a poll can stop while nobody reads it.
template <typename T>
class StreamController
{
    using State = typename Stream<T>::State;

public:
    StreamController() : m_state(std::make_shared<State>()) {}

    Stream<T> stream() const { return Stream<T>(m_state); }

    void add(T value) { push({std::move(value), nullptr}); }
    void addError(std::exception_ptr error) { push({std::nullopt, std::move(error)}); }
    template <typename E>
    void addError(const E& error) { addError(std::make_exception_ptr(error)); }
    // Ends the stream after what was added; adding after it is a programming error.
    void close()
    {
        if (m_state->closed)
            return;
        push({std::nullopt, nullptr});
        m_state->closed = true;
    }

    bool hasListener() const { return m_state->listened && !m_state->cancelled; }
    bool isPaused() const { return m_state->paused; }
    bool isCancelled() const { return m_state->cancelled; }
    bool isClosed() const { return m_state->closed; }

    void setOnListen(std::function<void()> hook) { m_state->onListen = std::move(hook); }
    void setOnPause(std::function<void()> hook) { m_state->onPause = std::move(hook); }
    void setOnResume(std::function<void()> hook) { m_state->onResume = std::move(hook); }
    void setOnCancel(std::function<void()> hook) { m_state->onCancel = std::move(hook); }

private:
    void push(typename State::Event event)
    {
        if (m_state->closed)
            throw std::logic_error("Cannot add event after closing.");
        m_state->push(std::move(event));
    }

    std::shared_ptr<State> m_state;
};
