#pragma once
#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

// Runs slow work (hashing, checking hashes) on the global thread pool; co_await on the future
// resumes on the awaiting thread. The work gets copies, never objects of the UI thread.
template <typename Work>
QFuture<std::invoke_result_t<Work&>> runInBackground(Work work)
{
    using Result = std::invoke_result_t<Work&>;
    auto promise = std::make_shared<QPromise<Result>>();
    QFuture<Result> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, work = std::move(work)]() mutable {
        try {
            promise->addResult(work());
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return future;
}
