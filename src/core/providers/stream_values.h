#pragma once
#include "core/data/db/snapshot_stream.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

// Streams built from other streams, for the builds of stream providers.

// One value, then nothing more; the stream stays open, as a provider's fixed answer.
template <typename T>
SnapshotStream<T> singleValueStream(T value)
{
    return SnapshotStream<T>([value](const std::shared_ptr<StreamChannel<T>>& channel) { channel->add(value); });
}

// Every value of `source` passed through `map`. A failure of the source, or a `map` that
// throws, goes to `dropError` when one is given (the stream then delivers nothing for it and
// goes on), else on to the listener. Pausing, resuming and cancelling reach the source.
template <typename T, typename S, typename Map>
SnapshotStream<T> mapStream(SnapshotStream<S> source, Map map,
                            std::function<void(std::exception_ptr)> dropError = {})
{
    return SnapshotStream<T>([source = std::move(source), map = std::move(map),
                              dropError = std::move(dropError)](const std::shared_ptr<StreamChannel<T>>& channel) {
        std::weak_ptr<StreamChannel<T>> weak = channel;
        auto fail = [weak, dropError](std::exception_ptr error) {
            if (dropError)
                dropError(error);
            else if (auto alive = weak.lock())
                alive->addError(error);
        };
        auto inner = std::make_shared<StreamSubscription>(source.listen(
            nullptr,
            [weak, map, fail](const S& value) {
                auto alive = weak.lock();
                if (!alive)
                    return;
                try {
                    alive->add(map(value));
                } catch (...) {
                    fail(std::current_exception());
                }
            },
            fail,
            [weak] {
                if (auto alive = weak.lock())
                    alive->close();
            }));
        channel->setOnCancel([inner] { inner->cancel(); });
        channel->setOnPause([inner] { inner->pause(); });
        channel->setOnResume([inner] { inner->resume(); });
    });
}

namespace stream_values_detail {

template <typename T>
struct CompleteList
{
    std::optional<QList<T>> all;
    std::optional<QList<T>> latest;
    StreamSubscription following;
};

// `all` with each record of `latest` put in place of the one with its id, or added.
template <typename T>
QList<T> mergedById(QList<T> all, const QList<T>& latest)
{
    QHash<QString, qsizetype> at;
    for (qsizetype i = 0; i < all.size(); ++i)
        at.insert(all.at(i).id, i);
    for (const T& record : latest) {
        if (const auto found = at.constFind(record.id); found != at.cend())
            all[*found] = record;
        else
            all.append(record);
    }
    return all;
}

template <typename T>
void publishComplete(const std::shared_ptr<CompleteList<T>>& state, const std::weak_ptr<StreamChannel<QList<T>>>& weak)
{
    auto channel = weak.lock();
    if (channel && state->all)
        channel->add(mergedById(*state->all, state->latest.value_or(QList<T>())));
}

template <typename T>
QCoro::Task<> readComplete(QCoro::Task<QList<T>> read, std::weak_ptr<CompleteList<T>> weakState,
                           std::weak_ptr<StreamChannel<QList<T>>> weak)
{
    try {
        QList<T> all = co_await std::move(read);
        if (auto state = weakState.lock()) {
            state->all = std::move(all);
            publishComplete(state, weak);
        }
    } catch (...) {
        if (auto channel = weak.lock())
            channel->addError(std::current_exception());
    }
}

}  // namespace stream_values_detail

// Every record `readAll` finds, once, then kept up to date by `follow` (a capped live stream
// of the newest records): each of its lists replaces the records with the same id and adds the
// new ones. Nothing is delivered before the whole read is in, so a list is never only the newest
// ones. Records carry an `id`. A failed read, or a failure of `follow`, goes to the listener.
template <typename T>
SnapshotStream<QList<T>> completeListStream(std::function<QCoro::Task<QList<T>>()> readAll,
                                            SnapshotStream<QList<T>> follow)
{
    using namespace stream_values_detail;
    return SnapshotStream<QList<T>>([readAll = std::move(readAll), follow = std::move(follow)](
                                        const std::shared_ptr<StreamChannel<QList<T>>>& channel) {
        std::weak_ptr<StreamChannel<QList<T>>> weak = channel;
        auto state = std::make_shared<CompleteList<T>>();
        std::weak_ptr<CompleteList<T>> weakState = state;
        state->following = follow.listen(
            nullptr,
            [weakState, weak](const QList<T>& latest) {
                if (auto held = weakState.lock()) {
                    held->latest = latest;
                    publishComplete(held, weak);
                }
            },
            [weak](std::exception_ptr error) {
                if (auto alive = weak.lock())
                    alive->addError(error);
            });
        channel->setOnCancel([state] { state->following.cancel(); });
        channel->setOnPause([weakState] {
            if (auto held = weakState.lock())
                held->following.pause();
        });
        channel->setOnResume([weakState] {
            if (auto held = weakState.lock())
                held->following.resume();
        });
        readComplete<T>(readAll(), weakState, weak);
    });
}
