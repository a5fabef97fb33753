#include "core/data/demo/demo_write_chain.h"

#include <QCoreApplication>
#include <QTimer>

DemoWriteChain::~DemoWriteChain()
{
    // Woken later, never from inside the destructor: a waiter's caller may touch what is
    // being destroyed around us.
    for (const Waiter& waiter : std::exchange(m_waiting, {})) {
        *waiter.chainSlot = nullptr;
        QTimer::singleShot(0, QCoreApplication::instance(), [handle = waiter.handle] { handle.resume(); });
    }
}

void DemoWriteChain::schedule()
{
    if (m_running || m_scheduled || m_waiting.empty())
        return;
    m_scheduled = true;
    QTimer::singleShot(0, m_context, [this] {
        m_scheduled = false;
        if (m_running || m_waiting.empty())
            return;
        m_running = true;
        const std::coroutine_handle<> waiter = m_waiting.front().handle;
        m_waiting.pop_front();
        waiter.resume();
    });
}

void DemoWriteChain::finish()
{
    m_running = false;
    schedule();
}
