#pragma once
#include <QCoroTask>
#include <QString>
#include <stdexcept>
#include <type_traits>
#include <QVariantMap>
#include <exception>

class ErrorLoggingService;

namespace CleanlinessErrors {
// The error's full text form: "Bad state: …", "Invalid argument(s): …", "Unsupported
// operation: …", else the platform's own text.
QString text(const std::exception_ptr& error);
// Writes it to the error log with "route" = "/cleanliness" and the extra context; no log: nothing.
void log(ErrorLoggingService* errorLog, const std::exception_ptr& error, QVariantMap context = {});
void logText(ErrorLoggingService* errorLog, const QString& text, QVariantMap context = {});

// The task's failure carrying its text form, for the pages' error lines; its value passes on.
template <typename T>
QCoro::Task<T> shown(QCoro::Task<T> task)
{
    std::exception_ptr failed;
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            co_return;
        } else {
            co_return co_await std::move(task);
        }
    } catch (...) {
        failed = std::current_exception();
    }
    throw std::runtime_error(text(failed).toStdString());
}
}  // namespace CleanlinessErrors
