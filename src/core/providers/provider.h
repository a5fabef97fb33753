#pragma once
#include "core/data/db/snapshot_stream.h"
#include "core/providers/provider_scope.h"

#include <QCoroTask>
#include <concepts>
#include <optional>

// The typed value every kind of provider holds. value() is T{} until a build gave one.
template <typename T>
class ValueProvider : public ProviderBase
{
public:
    const T& value() const { return m_value; }
    QVariant variantValue() const override
    {
        return hasValue() ? QVariant::fromValue(m_value) : QVariant();
    }

protected:
    void publishValue(T value)
    {
        bool same = false;
        if constexpr (std::equality_comparable<T>)
            same = hasValue() && !isLoading() && !hasError() && value == m_value;
        m_value = std::move(value);
        setState(true, false, nullptr, !same);
    }
    // A failed build keeps the value it had; hasError and error tell what went wrong.
    void publishError(std::exception_ptr error) { setState(hasValue(), false, std::move(error), true); }
    void clearValue() override { m_value = T{}; }

private:
    T m_value{};
};

// A provider computed at once from its inputs:
//
//   class BasePathProvider : public Provider<QString>
//   {
//       QString build(ProviderRef ref) override
//       {
//           const QString store = ref.activeStoreId();
//           return store.isEmpty() ? QString() : QStringLiteral("users/") + store;
//       }
//   };
//
// A notifier (state the app changes, like a cart) adds methods that call setValue().
template <typename T>
class Provider : public ValueProvider<T>
{
protected:
    virtual T build(ProviderRef ref) = 0;
    void setValue(T value) { this->publishValue(std::move(value)); }

private:
    void startBuild(ProviderRef ref, quint64 generation) final
    {
        try {
            T value = build(std::move(ref));
            if (this->isCurrent(generation))
                this->publishValue(std::move(value));
        } catch (...) {
            if (this->isCurrent(generation))
                this->publishError(std::current_exception());
        }
        this->finishBuild(generation);
    }
};

// A provider loaded by a coroutine: loading, then the value or the error. A rebuild while a
// load runs supersedes it; the older result is dropped. A refresh keeps the old value on show
// while loading; a key change drops it at once. The provider is not deleted while its build
// runs, so build() may use `this` after co_await.
template <typename T>
class AsyncProvider : public ValueProvider<T>
{
protected:
    virtual QCoro::Task<T> build(ProviderRef ref) = 0;

private:
    void startBuild(ProviderRef ref, quint64 generation) final
    {
        this->setState(this->hasValue(), true, nullptr, true);
        follow(std::move(ref), generation);
    }

    QCoro::Task<> follow(ProviderRef ref, quint64 generation)
    {
        std::optional<T> value;
        std::exception_ptr error;
        try {
            value.emplace(co_await build(std::move(ref)));
        } catch (...) {
            error = std::current_exception();
        }
        if (this->isCurrent(generation)) {
            if (value)
                this->publishValue(std::move(*value));
            else
                this->publishError(error);
        }
        this->finishBuild(generation);
    }
};

// A provider fed by a stream (snapshots, polls): loading until the first value, then each
// value as it comes; an error is shown until the next value. A rebuild listens afresh.
template <typename T>
class StreamProvider : public ValueProvider<T>
{
protected:
    virtual SnapshotStream<T> build(ProviderRef ref) = 0;

private:
    void startBuild(ProviderRef ref, quint64 generation) final
    {
        m_subscription.cancel();
        this->setState(this->hasValue(), true, nullptr, true);
        try {
            SnapshotStream<T> stream = build(std::move(ref));
            if (this->isCurrent(generation))
                m_subscription = stream.listen(
                    this, [this](const T& value) { this->publishValue(value); },
                    [this](const std::exception_ptr& error) { this->publishError(error); });
        } catch (...) {
            if (this->isCurrent(generation))
                this->publishError(std::current_exception());
        }
        this->finishBuild(generation);
    }
    void stopWork() override { m_subscription.cancel(); }

    StreamSubscription m_subscription;
};
