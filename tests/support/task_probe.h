#pragma once
#include <QCoroTask>
#include <QString>
#include <exception>
#include <optional>
#include <type_traits>
#include <variant>

// Starts a task from a test and keeps what it ends with, so a test can look at it after
// moving a fake clock or running the event loop.
template <typename T>
class TaskProbe
{
    using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

public:
    explicit TaskProbe(QCoro::Task<T> task) : m_state(std::make_shared<State>())
    {
        run(std::move(task), m_state);
    }

    bool isDone() const { return m_state->done; }
    bool hasValue() const { return m_state->value.has_value(); }
    const Stored& value() const { return *m_state->value; }
    bool hasError() const { return bool(m_state->error); }
    QString errorText() const
    {
        try {
            if (m_state->error)
                std::rethrow_exception(m_state->error);
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        } catch (...) {
            return QStringLiteral("(unknown error)");
        }
        return {};
    }
    template <typename E>
    bool failedWith() const
    {
        try {
            if (m_state->error)
                std::rethrow_exception(m_state->error);
        } catch (const E&) {
            return true;
        } catch (...) {
        }
        return false;
    }

private:
    struct State
    {
        bool done = false;
        std::optional<Stored> value;
        std::exception_ptr error;
    };

    static QCoro::Task<> run(QCoro::Task<T> task, std::shared_ptr<State> state)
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
        state->done = true;
    }

    std::shared_ptr<State> m_state;
};
