#pragma once
#include "core/utils/uncaught_errors.h"

#include <QCoroTask>
#include <exception>

// Lets a task run on with nobody waiting for it; its failure goes to the error capture.
inline void startUnobserved(QCoro::Task<> task)
{
    const auto reporting = [](QCoro::Task<> running) -> QCoro::Task<> {
        try {
            co_await std::move(running);
        } catch (...) {
            UncaughtErrors::report(std::current_exception());
        }
    };
    QCoro::Task<> watched = reporting(std::move(task));
    Q_UNUSED(watched);
}
