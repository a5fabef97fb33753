#pragma once
#include "core/data/db/snapshot_stream.h"

#include <exception>
#include <functional>
#include <memory>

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
