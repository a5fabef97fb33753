#pragma once
#include "core/async/background.h"
#include "core/data/db/snapshot_stream.h"

#include <QCoroFuture>
#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <deque>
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

// What a provider derives from a watched one: the source's failure, nothing while it loads,
// else the one value `derive` makes of the source's value.
template <typename T, typename Source, typename Derive>
SnapshotStream<T> derivedStream(const Source& source, Derive derive)
{
    if (source.hasError()) {
        const std::exception_ptr error = source.error();
        return SnapshotStream<T>([error](const std::shared_ptr<StreamChannel<T>>& channel) { channel->addError(error); });
    }
    if (!source.hasValue() || source.isLoading())
        return {};
    return singleValueStream<T>(derive(source.value()));
}

namespace stream_values_detail {

// The end of a source stream closes the stream made from it.
template <typename T>
auto closing(std::weak_ptr<StreamChannel<T>> weak)
{
    return [weak] {
        if (auto alive = weak.lock())
            alive->close();
    };
}

// Pausing, resuming and cancelling the made stream reach its source's subscription.
template <typename T>
void passControls(StreamChannel<T>& channel, const std::shared_ptr<StreamSubscription>& inner)
{
    channel.setOnCancel([inner] { inner->cancel(); });
    channel.setOnPause([inner] { inner->pause(); });
    channel.setOnResume([inner] { inner->resume(); });
}

}  // namespace stream_values_detail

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
            stream_values_detail::closing(weak)));
        stream_values_detail::passControls(*channel, inner);
    });
}

// Every value of `source` turned into a T by the task `map`, one value at a time in arrival
// order: a value waits for the one before it, so a slow answer is never overtaken. A failed
// task goes to `dropError` (nothing is delivered for that value and the next one goes on); a
// failure of the source goes on to the listener. Pausing, resuming and cancelling reach the source.
template <typename T, typename S>
SnapshotStream<T> orderedTaskStream(SnapshotStream<S> source, std::function<QCoro::Task<T>(S)> map,
                                    std::function<void(std::exception_ptr)> dropError);

// Every value of `source` read into a T on the thread pool and delivered in order on the
// listener's thread. `prepare` takes here what the reading needs, as copies that hold nothing of
// this thread's objects; `read` turns it into the value there. A reading that a later one
// overtook is dropped, and so is a value equal to the one delivered last (compared there too),
// so an answer that did not change changes nothing. A failure of the source or of `read` goes on
// to the listener. Pausing, resuming and cancelling reach the source.
template <typename T, typename S, typename Prepare, typename Read>
SnapshotStream<T> readInBackground(SnapshotStream<S> source, Prepare prepare, Read read);

namespace stream_values_detail {

// What the readings of one listen share: the last started and delivered, and how many values
// have gone out (a reading that began after the last one knows its comparison still holds).
template <typename T>
struct BackgroundReads
{
    quint64 started = 0;
    quint64 delivered = 0;
    quint64 valuesOut = 0;
    std::optional<T> last;
};

template <typename T>
struct BackgroundReading
{
    T value;
    bool unchanged = false;
};

template <typename T, typename Input, typename Read>
QCoro::Task<> readThenDeliver(std::weak_ptr<StreamChannel<T>> weak, std::shared_ptr<BackgroundReads<T>> reads, Input input,
                              Read read)
{
    const quint64 tag = ++reads->started;
    const quint64 valuesBefore = reads->valuesOut;
    QFuture<BackgroundReading<T>> work =
        runInBackground([input = std::move(input), read, previous = reads->last]() -> BackgroundReading<T> {
            BackgroundReading<T> reading{read(input)};
            reading.unchanged = previous && *previous == reading.value;
            return reading;
        });
    std::optional<BackgroundReading<T>> reading;
    std::exception_ptr failure;
    try {
        reading.emplace(co_await work);
    } catch (...) {
        failure = std::current_exception();
    }
    auto channel = weak.lock();
    if (!channel || tag < reads->delivered)
        co_return;
    reads->delivered = tag;
    if (failure) {
        channel->addError(failure);
        co_return;
    }
    if (reading->unchanged && reads->valuesOut == valuesBefore)
        co_return;
    ++reads->valuesOut;
    reads->last = reading->value;
    channel->add(std::move(reading->value));
}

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

template <typename T, typename S, typename Prepare, typename Read>
SnapshotStream<T> readInBackground(SnapshotStream<S> source, Prepare prepare, Read read)
{
    return SnapshotStream<T>([source = std::move(source), prepare = std::move(prepare),
                              read = std::move(read)](const std::shared_ptr<StreamChannel<T>>& channel) {
        std::weak_ptr<StreamChannel<T>> weak = channel;
        auto reads = std::make_shared<stream_values_detail::BackgroundReads<T>>();
        auto inner = std::make_shared<StreamSubscription>(source.listen(
            nullptr,
            [weak, reads, prepare, read](const S& value) {
                auto alive = weak.lock();
                if (!alive)
                    return;
                try {
                    stream_values_detail::readThenDeliver<T>(weak, reads, prepare(value), read);
                } catch (...) {
                    alive->addError(std::current_exception());
                }
            },
            [weak](std::exception_ptr error) {
                if (auto alive = weak.lock())
                    alive->addError(error);
            },
            stream_values_detail::closing(weak)));
        stream_values_detail::passControls(*channel, inner);
    });
}

namespace stream_values_detail {

template <typename T, typename S>
struct OrderedTasks
{
    std::deque<S> waiting;
    bool running = false;
};

template <typename T, typename S>
QCoro::Task<> drainInOrder(std::weak_ptr<StreamChannel<T>> weak, std::shared_ptr<OrderedTasks<T, S>> tasks,
                           std::function<QCoro::Task<T>(S)> map, std::function<void(std::exception_ptr)> dropError)
{
    tasks->running = true;
    while (!tasks->waiting.empty()) {
        S next = std::move(tasks->waiting.front());
        tasks->waiting.pop_front();
        std::optional<T> value;
        try {
            value.emplace(co_await map(std::move(next)));
        } catch (...) {
            if (dropError)
                dropError(std::current_exception());
        }
        auto channel = weak.lock();
        if (!channel)
            break;
        if (value)
            channel->add(std::move(*value));
    }
    tasks->running = false;
}

}  // namespace stream_values_detail

template <typename T, typename S>
SnapshotStream<T> orderedTaskStream(SnapshotStream<S> source, std::function<QCoro::Task<T>(S)> map,
                                    std::function<void(std::exception_ptr)> dropError)
{
    return SnapshotStream<T>([source = std::move(source), map = std::move(map),
                              dropError = std::move(dropError)](const std::shared_ptr<StreamChannel<T>>& channel) {
        std::weak_ptr<StreamChannel<T>> weak = channel;
        auto tasks = std::make_shared<stream_values_detail::OrderedTasks<T, S>>();
        auto inner = std::make_shared<StreamSubscription>(source.listen(
            nullptr,
            [weak, tasks, map, dropError](const S& value) {
                if (weak.expired())
                    return;
                tasks->waiting.push_back(value);
                if (!tasks->running)
                    stream_values_detail::drainInOrder<T, S>(weak, tasks, map, dropError);
            },
            [weak](std::exception_ptr error) {
                if (auto alive = weak.lock())
                    alive->addError(error);
            },
            stream_values_detail::closing(weak)));
        stream_values_detail::passControls(*channel, inner);
    });
}
