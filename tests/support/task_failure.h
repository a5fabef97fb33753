#pragma once
#include "support/database_test_support.h"

#include <QString>
#include <exception>

// The message a task fails with, or "no failure" when it succeeds.
template <typename T>
QString failureText(QCoro::Task<T> task)
{
    try {
        awaitTask(std::move(task));
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    }
    return QStringLiteral("no failure");
}
