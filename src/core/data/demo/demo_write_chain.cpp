#include "core/data/demo/demo_write_chain.h"

#include <QTimer>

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
        const std::coroutine_handle<> waiter = m_waiting.front();
        m_waiting.pop_front();
        waiter.resume();
    });
}

void DemoWriteChain::finish()
{
    m_running = false;
    schedule();
}
