#pragma once
#include "core/async/timeout_error.h"
#include "core/utils/clock.h"

#include <QCoroTask>
#include <algorithm>
#include <chrono>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>
#include <vector>

// One running task whose single result any number of coroutines can wait for, each with a
// limit of its own. The task runs to its end whoever waits or stops waiting; every waiter gets
// its own copy of the value, or the same error.
template <typename T>
class SharedTask
{
public:
    using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

private:

    struct Waiter;
    struct State
    {
        bool done = false;
        std::optional<Stored> value;
        std::exception_ptr error;
        std::vector<Waiter*> waiting;

        void finish()
        {
            done = true;
            // One at a time: a resumed waiter may end another waiter's coroutine, which then
            // takes itself off the list.
            while (!waiting.empty()) {
                Waiter* next = waiting.front();
                waiting.erase(waiting.begin());
                next->wake(false);
            }
        }
    };

    struct Waiter
    {
        std::shared_ptr<State> state;
        std::optional<std::chrono::milliseconds> limit;
        Clock* clock = nullptr;
        std::coroutine_handle<> handle;
        std::unique_ptr<ClockAlarm> alarm;
        bool timedOut = false;

        Waiter(std::shared_ptr<State> s, std::optional<std::chrono::milliseconds> l, Clock* c)
            : state(std::move(s)), limit(l), clock(c) {}
        // Movable for QCoro's awaitable checks only; it is never moved once it waits.
        Waiter(Waiter&&) = default;
        Waiter& operator=(Waiter&&) = delete;
        ~Waiter() { leave(); }

        bool await_ready() const noexcept { return state->done; }
        void await_suspend(std::coroutine_handle<> waiting)
        {
            handle = waiting;
            state->waiting.push_back(this);
            if (limit)
                alarm = clock->callAfter(*limit, [this] {
                    leave();
                    wake(true);
                });
        }
        T await_resume()
        {
            alarm.reset();
            if (timedOut)
                throw TimeoutError(*limit);
            if (state->error)
                std::rethrow_exception(state->error);
            if constexpr (!std::is_void_v<T>)
                return T(*state->value);
        }

        void wake(bool byTimeout)
        {
            timedOut = byTimeout;
            handle.resume();
        }
        void leave()
        {
            if (!state)   // moved from
                return;
            auto& list = state->waiting;
            list.erase(std::remove(list.begin(), list.end(), this), list.end());
        }
    };

    static QCoro::Task<> follow(QCoro::Task<T> task, std::shared_ptr<State> state)
    {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await task;
                state->value.emplace();
            } else {
                state->value.emplace(co_await task);
            }
        } catch (...) {
            state->error = std::current_exception();
        }
        state->finish();
    }

public:
    explicit SharedTask(QCoro::Task<T> task) : m_state(std::make_shared<State>())
    {
        // Left running on its own: QCoro keeps a coroutine whose Task is dropped going to its end.
        follow(std::move(task), m_state);
    }

    bool isDone() const { return m_state->done; }

    // What the task ended with, for a caller that looks instead of waiting.
    bool hasValue() const { return m_state->value.has_value(); }
    const Stored& value() const { return *m_state->value; }
    std::exception_ptr error() const { return m_state->error; }

    // Waits for the result.
    QCoro::Task<T> result() const { return wait(m_state, std::nullopt, nullptr); }

    // Waits at most `limit` on `clock`; past it the wait fails with TimeoutError.
    QCoro::Task<T> result(std::chrono::milliseconds limit, Clock& clock) const
    {
        return wait(m_state, limit, &clock);
    }

private:
    static QCoro::Task<T> wait(std::shared_ptr<State> state,
                               std::optional<std::chrono::milliseconds> limit, Clock* clock)
    {
        co_return co_await Waiter(std::move(state), limit, clock);
    }

    std::shared_ptr<State> m_state;
};
