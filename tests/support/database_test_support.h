#pragma once
#include "core/data/db/database.h"
#include "core/data/db/database_error.h"

#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QList>
#include <QTest>
#include <optional>

namespace detail {
template <typename T>
QCoro::Task<> runToEnd(QCoro::Task<T> task, std::optional<T>& result, std::exception_ptr& error, bool& done,
                       QEventLoop& loop)
{
    try {
        result.emplace(co_await task);
    } catch (...) {
        error = std::current_exception();
    }
    done = true;
    loop.quit();
}

inline QCoro::Task<> runToEnd(QCoro::Task<> task, std::exception_ptr& error, bool& done, QEventLoop& loop)
{
    try {
        co_await task;
    } catch (...) {
        error = std::current_exception();
    }
    done = true;
    loop.quit();
}
}  // namespace detail

// Runs a database task to its end on a nested event loop and passes on its failure (unlike
// QCoro::waitFor, which never returns from a task that throws).
template <typename T>
T awaitTask(QCoro::Task<T>&& task)
{
    QEventLoop loop;
    std::exception_ptr error;
    bool done = false;
    if constexpr (std::is_void_v<T>) {
        detail::runToEnd(std::move(task), error, done, loop);
        if (!done)
            loop.exec();
        if (error)
            std::rethrow_exception(error);
    } else {
        std::optional<T> result;
        detail::runToEnd(std::move(task), result, error, done, loop);
        if (!done)
            loop.exec();
        if (error)
            std::rethrow_exception(error);
        return std::move(*result);
    }
}

// The DatabaseError a call or its task ends with, or nothing when it succeeds.
template <typename Call>
std::optional<DatabaseError> errorOf(Call&& call)
{
    try {
        if constexpr (std::is_void_v<decltype(call())>)
            call();
        else
            awaitTask(call());
    } catch (const DatabaseError& error) {
        return error;
    }
    return std::nullopt;
}

// Everything a snapshot stream delivers to one listener, in order.
template <typename T>
class SnapshotRecorder
{
public:
    explicit SnapshotRecorder(const SnapshotStream<T>& stream)
    {
        m_subscription = stream.listen(
            nullptr, [this](const T& value) { m_values.append(value); },
            [this](std::exception_ptr error) {
                try {
                    std::rethrow_exception(error);
                } catch (const DatabaseError& e) {
                    m_errors.append(e.message());
                } catch (...) {
                    m_errors.append(QStringLiteral("unknown error"));
                }
            },
            [this] { m_done = true; });
    }
    ~SnapshotRecorder() { m_subscription.cancel(); }

    // Lets the event loop deliver until `count` values have come (or five seconds passed).
    bool waitForValues(qsizetype count) { return QTest::qWaitFor([&] { return m_values.size() >= count; }, 5000); }
    bool waitForErrors(qsizetype count) { return QTest::qWaitFor([&] { return m_errors.size() >= count; }, 5000); }
    bool waitForDone() { return QTest::qWaitFor([&] { return m_done; }, 5000); }

    const QList<T>& values() const { return m_values; }
    const QStringList& errors() const { return m_errors; }
    bool isDone() const { return m_done; }
    StreamSubscription& subscription() { return m_subscription; }

private:
    StreamSubscription m_subscription;
    QList<T> m_values;
    QStringList m_errors;
    bool m_done = false;
};

// Lets every queued event run: deliveries and writes waiting on the event loop.
inline void settleEvents(const Database& database)
{
    awaitTask(database.waitForPendingWrites());
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// The documents' ids, in the snapshot's order.
inline QStringList idsOf(const QuerySnapshot& snapshot)
{
    QStringList ids;
    for (const DocumentSnapshot& document : snapshot.docs())
        ids.append(document.id());
    return ids;
}
