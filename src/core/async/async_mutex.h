#pragma once
#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <coroutine>
#include <deque>
#include <utility>

// Lets coroutines take turns: `auto turn = co_await mutex.lock();` waits until every earlier
// holder has let go, in the order they asked. A waiter is resumed on a later pass of the event
// loop, never inside the holder's release.
class AsyncMutex
{
public:
    class Lock
    {
    public:
        explicit Lock(AsyncMutex& mutex) : m_mutex(&mutex) {}
        Lock(Lock&& other) noexcept : m_mutex(std::exchange(other.m_mutex, nullptr)) {}
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;
        Lock& operator=(Lock&&) = delete;
        ~Lock()
        {
            if (m_mutex)
                m_mutex->release();
        }

    private:
        AsyncMutex* m_mutex;
    };

    AsyncMutex() = default;
    AsyncMutex(const AsyncMutex&) = delete;
    AsyncMutex& operator=(const AsyncMutex&) = delete;

    auto lock()
    {
        struct Awaiter
        {
            AsyncMutex& mutex;
            bool await_ready() noexcept
            {
                if (mutex.m_held)
                    return false;
                mutex.m_held = true;
                return true;
            }
            void await_suspend(std::coroutine_handle<> waiter) { mutex.m_waiting.push_back(waiter); }
            Lock await_resume() { return Lock(mutex); }
        };
        return Awaiter{*this};
    }

    bool isHeld() const { return m_held; }

private:
    void release()
    {
        if (m_waiting.empty()) {
            m_held = false;
            return;
        }
        // The turn passes straight to the next waiter, so nobody can slip in between.
        const std::coroutine_handle<> next = m_waiting.front();
        m_waiting.pop_front();
        QMetaObject::invokeMethod(
            &m_context, [next] { next.resume(); }, Qt::QueuedConnection);
    }

    QObject m_context;
    std::deque<std::coroutine_handle<>> m_waiting;
    bool m_held = false;
};
