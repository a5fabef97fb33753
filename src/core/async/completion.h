#pragma once
#include <QCoroTask>
#include <algorithm>
#include <coroutine>
#include <exception>
#include <memory>
#include <vector>

// A one-shot outcome that coroutines wait for: set once, as done or as failed, by whoever
// learns it. Waiters resume inside finish()/fail(), one at a time; a waiter that comes later
// gets the outcome at once. Copies share the outcome.
class Completion
{
    struct State
    {
        bool done = false;
        std::exception_ptr error;
        std::vector<std::coroutine_handle<>> waiting;
    };

public:
    Completion() : m_state(std::make_shared<State>()) {}

    bool isDone() const { return m_state->done; }

    void finish() { settle(nullptr); }
    void fail(std::exception_ptr error) { settle(std::move(error)); }

    QCoro::Task<> wait() const { return waitOn(m_state); }

private:
    struct Awaiter
    {
        std::shared_ptr<State> state;

        bool await_ready() const noexcept { return state->done; }
        void await_suspend(std::coroutine_handle<> handle) { state->waiting.push_back(handle); }
        void await_resume() const
        {
            if (state->error)
                std::rethrow_exception(state->error);
        }
    };

    static QCoro::Task<> waitOn(std::shared_ptr<State> state)
    {
        // Named: g++ 12 destroys a braced temporary awaiter twice.
        Awaiter awaiter{std::move(state)};
        co_await awaiter;
    }

    void settle(std::exception_ptr error)
    {
        const auto state = m_state;
        if (state->done)
            return;
        state->done = true;
        state->error = std::move(error);
        while (!state->waiting.empty()) {
            const std::coroutine_handle<> next = state->waiting.front();
            state->waiting.erase(state->waiting.begin());
            next.resume();
        }
    }

    std::shared_ptr<State> m_state;
};
