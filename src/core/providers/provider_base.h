#pragma once
#include "core/modules/service_set.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <exception>
#include <memory>
#include <vector>

class ProviderBase;
class ProviderScope;

// The app-wide keys a provider can depend on; when one changes, the providers that read it
// are rebuilt, and so is everything that depends on them.
enum class ScopeKey : unsigned { ActiveStore = 1, User = 2, DemoGeneration = 4 };

// Keeps a provider alive while it is held; a provider nobody holds is released.
template <typename P>
class ProviderHandle
{
public:
    ProviderHandle() = default;
    explicit ProviderHandle(P* provider);
    ProviderHandle(const ProviderHandle& other) : ProviderHandle(other.get()) {}
    ProviderHandle(ProviderHandle&& other) noexcept : m_provider(std::move(other.m_provider)) { other.m_provider = nullptr; }
    ProviderHandle& operator=(ProviderHandle other) noexcept
    {
        std::swap(m_provider, other.m_provider);
        return *this;
    }
    ~ProviderHandle();

    P* get() const { return static_cast<P*>(m_provider.data()); }
    P* operator->() const { return get(); }
    P& operator*() const { return *get(); }
    explicit operator bool() const { return !m_provider.isNull(); }

private:
    QPointer<ProviderBase> m_provider;
};

// What a provider's build uses to reach the rest: other providers (watched, so a change
// rebuilds this one), the app-wide keys (read, with the same effect), its family key and the
// app's services. Builds take it by value; it stays valid across a coroutine's suspensions.
class ProviderRef
{
public:
    template <typename P>
    P& watch(const QVariant& key = {});

    QString activeStoreId() const;
    QString userId() const;
    int demoGeneration() const;

    // The family key this provider was asked for (invalid for a single provider).
    QVariant key() const;
    // The service of type T; throws std::logic_error when the scope has none of it.
    template <typename T>
    T& service() const
    {
        return services().get<T>();
    }
    const ServiceSet& services() const;   // throws when the scope was given none

    struct Record;

private:
    friend class ProviderBase;
    ProviderRef(ProviderBase* provider, std::shared_ptr<Record> record)
        : m_provider(provider), m_record(std::move(record)) {}
    void note(ScopeKey key) const;
    void noteDependency(ProviderBase* dependency, ProviderHandle<ProviderBase> handle) const;

    ProviderBase* m_provider;
    std::shared_ptr<Record> m_record;
};

// What every provider offers QML and C++ alike: a value (null until there is one), whether it
// is loading, and the error of its last build. `changed` fires on any of them.
class ProviderBase : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariant value READ variantValue NOTIFY changed)
    Q_PROPERTY(bool hasValue READ hasValue NOTIFY changed)
    Q_PROPERTY(bool loading READ isLoading NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
    Q_PROPERTY(QString error READ errorText NOTIFY changed)
public:
    ~ProviderBase() override;

    virtual QVariant variantValue() const = 0;
    bool hasValue() const { return m_hasValue; }
    bool isLoading() const { return m_loading; }
    bool hasError() const { return bool(m_error); }
    QString errorText() const { return m_errorText; }
    std::exception_ptr error() const { return m_error; }

    QVariant key() const { return m_key; }
    ProviderScope* scope() const { return m_scope; }
    int watchers() const { return m_watchers; }

    // Builds again now, keeping the current value on show while an asynchronous build runs.
    Q_INVOKABLE void refresh();

signals:
    void changed();

protected:
    ProviderBase() = default;

    // Starts a build; the subclass reports its end with finishBuild() (at once, or later for
    // asynchronous builds). `ref` is this build's own.
    virtual void startBuild(ProviderRef ref, quint64 generation) = 0;
    // Drops the value (a store or user switch must not show the old one).
    virtual void clearValue() = 0;
    // Stops work that outlives a build (a stream subscription) when the provider is released.
    virtual void stopWork() {}

    bool isCurrent(quint64 generation) const { return generation == m_generation && !m_released; }
    // Work left running by a released provider must not go on: the services it was built
    // with may be gone before the provider itself is deleted.
    bool isReleased() const { return m_released; }
    // Sets loading/value/error state and tells watchers; values are set by the subclass first.
    void setState(bool hasValue, bool loading, std::exception_ptr error, bool notify);
    void finishBuild(quint64 generation);

private:
    friend class ProviderScope;
    friend class ProviderRef;
    template <typename P>
    friend class ProviderHandle;

    void attach(ProviderScope* scope, const QVariant& key);
    void rebuild(bool clear);
    void hold() { ++m_watchers; }
    void letGo();
    void release();

    ProviderScope* m_scope = nullptr;
    QVariant m_key;
    int m_watchers = 0;
    int m_depth = 0;
    bool m_released = false;
    bool m_hasValue = false;
    bool m_loading = false;
    std::exception_ptr m_error;
    QString m_errorText;

    quint64 m_generation = 0;
    int m_running = 0;
    std::shared_ptr<ProviderRef::Record> m_live;      // the latest build's dependencies
    std::shared_ptr<ProviderRef::Record> m_settled;   // the last finished build's, kept until the latest ends
    bool m_liveFinished = true;
};

// What one build watched; dropping it lets go of those dependencies.
struct ProviderRef::Record
{
    quint64 generation = 0;
    unsigned keys = 0;
    std::vector<ProviderHandle<ProviderBase>> dependencies;
    std::vector<QMetaObject::Connection> connections;

    void disconnectAll();
    ~Record() { disconnectAll(); }
};

template <typename P>
ProviderHandle<P>::ProviderHandle(P* provider) : m_provider(provider)
{
    if (provider)
        static_cast<ProviderBase*>(provider)->hold();
}

template <typename P>
ProviderHandle<P>::~ProviderHandle()
{
    if (ProviderBase* provider = m_provider.data())
        provider->letGo();
}
