#pragma once
#include <QObject>
#include <coroutine>
#include <deque>

// The demo database's serial write chain: every write, batch commit and transaction waits
// behind everything queued before it. A turn never starts inside the call that asks for it:
// it begins on a later pass of the event loop, so reads made meanwhile do not see the write.
class DemoWriteChain
{
public:
    class Turn;

    explicit DemoWriteChain(QObject* context) : m_context(context) {}

    // co_await chain.next() gives a Turn; the next write starts when the Turn is destroyed.
    auto next()
    {
        struct Awaiter
        {
            DemoWriteChain& chain;
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<> waiter)
            {
                chain.m_waiting.push_back(waiter);
                chain.schedule();
            }
            Turn await_resume() { return Turn(chain); }
        };
        return Awaiter{*this};
    }

    class Turn
    {
    public:
        explicit Turn(DemoWriteChain& chain) : m_chain(&chain) {}
        Turn(Turn&& other) noexcept : m_chain(std::exchange(other.m_chain, nullptr)) {}
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;
        Turn& operator=(Turn&&) = delete;
        ~Turn()
        {
            if (m_chain)
                m_chain->finish();
        }

    private:
        DemoWriteChain* m_chain;
    };

private:
    void schedule();
    void finish();

    QObject* m_context;
    std::deque<std::coroutine_handle<>> m_waiting;
    bool m_running = false;
    bool m_scheduled = false;
};
