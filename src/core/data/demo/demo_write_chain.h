#pragma once
#include <QObject>
#include <coroutine>
#include <deque>
#include <optional>

// The demo database's serial write chain: every write, batch commit and transaction waits
// behind everything queued before it. A turn never starts inside the call that asks for it:
// it begins on a later pass of the event loop, so reads made meanwhile do not see the write.
// A waiter does not keep the database alive: when the chain goes first, each waiter is woken
// on a later pass with no turn, and must fail without touching the database.
class DemoWriteChain
{
public:
    class Turn;

    explicit DemoWriteChain(QObject* context) : m_context(context) {}
    ~DemoWriteChain();
    DemoWriteChain(const DemoWriteChain&) = delete;
    DemoWriteChain& operator=(const DemoWriteChain&) = delete;

    // co_await chain.next() gives a Turn, or nothing when the chain was destroyed meanwhile;
    // the next write starts when the Turn is destroyed.
    auto next()
    {
        struct Awaiter
        {
            DemoWriteChain* chain;
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<> waiter)
            {
                chain->m_waiting.push_back({waiter, &chain});
                chain->schedule();
            }
            std::optional<Turn> await_resume()
            {
                if (!chain)
                    return std::nullopt;
                return std::optional<Turn>(std::in_place, *chain);
            }
        };
        return Awaiter{this};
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
    struct Waiter
    {
        std::coroutine_handle<> handle;
        DemoWriteChain** chainSlot;   // the suspended awaiter's pointer back to this chain
    };

    void schedule();
    void finish();

    QObject* m_context;
    std::deque<Waiter> m_waiting;
    bool m_running = false;
    bool m_scheduled = false;
};
