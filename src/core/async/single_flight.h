#pragma once
#include "core/async/shared_task.h"

// One running load shared by every caller that asks while it runs; the next call after it
// has ended starts a new one. The callers all get the same result, or the same error.
//
//   QCoro::Task<Menu> MenuService::menu() { return m_menuLoad.run([this] { return loadMenu(); }); }
//
// `load` is called at once when no load runs. Hand it a plain lambda that calls a coroutine,
// as above: a coroutine lambda keeps its captures in itself, and this one is gone by then.
template <typename T>
class SingleFlight
{
public:
    template <typename Load>
    QCoro::Task<T> run(Load&& load)
    {
        if (!m_running || m_running->isDone())
            m_running.emplace(std::forward<Load>(load)());
        return m_running->result();
    }

    bool isRunning() const { return m_running && !m_running->isDone(); }

private:
    std::optional<SharedTask<T>> m_running;
};
