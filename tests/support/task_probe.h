#pragma once
#include "core/async/shared_task.h"
#include "core/utils/error_text.h"

#include <QCoroTask>
#include <QString>
#include <exception>

// Starts a task from a test and keeps what it ends with, so a test can look at it after
// moving a fake clock or running the event loop.
template <typename T>
class TaskProbe
{
public:
    explicit TaskProbe(QCoro::Task<T> task) : m_task(std::move(task)) {}

    bool isDone() const { return m_task.isDone(); }
    bool hasValue() const { return m_task.hasValue(); }
    const typename SharedTask<T>::Stored& value() const { return m_task.value(); }
    bool hasError() const { return bool(m_task.error()); }
    std::exception_ptr error() const { return m_task.error(); }
    QString errorText() const
    {
        if (auto error = m_task.error())
            return ::errorText(error);
        return {};
    }
    template <typename E>
    bool failedWith() const
    {
        try {
            if (auto error = m_task.error())
                std::rethrow_exception(error);
        } catch (const E&) {
            return true;
        } catch (...) {
        }
        return false;
    }

private:
    SharedTask<T> m_task;
};
