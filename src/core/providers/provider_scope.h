#pragma once
#include "core/providers/provider_base.h"

#include <functional>
#include <stdexcept>
#include <type_traits>
#include <typeindex>

// The values of the three app-wide keys.
struct ScopeKeys
{
    QString activeStoreId;
    QString userId;
    int demoGeneration = 0;

    friend bool operator==(const ScopeKeys&, const ScopeKeys&) = default;
};

// The one scope every provider lives in. Providers are made when first watched, kept while
// someone holds them, and released when the last holder lets go. When a key changes, each
// provider that read it is rebuilt with its old value dropped, and after it everything that
// depends on it, dependencies first, each once per change.
class ProviderScope : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString activeStoreId READ activeStoreId NOTIFY keysChanged)
    Q_PROPERTY(QString userId READ userId NOTIFY keysChanged)
    Q_PROPERTY(int demoGeneration READ demoGeneration NOTIFY keysChanged)
public:
    explicit ProviderScope(QObject* parent = nullptr);
    ~ProviderScope() override;

    // What providers ask for by type; none until the composition root hands it over.
    const ServiceSet* services() const { return m_services; }
    void setServices(const ServiceSet* services) { m_services = services; }

    const ScopeKeys& keys() const { return m_keys; }
    QString activeStoreId() const { return m_keys.activeStoreId; }
    QString userId() const { return m_keys.userId; }
    int demoGeneration() const { return m_keys.demoGeneration; }

    // Changes any number of keys at once; a provider that read several rebuilds once.
    void setKeys(const ScopeKeys& keys);
    void setActiveStoreId(const QString& storeId);
    void setUserId(const QString& userId);
    // A demo started, ended or was reset.
    void advanceDemoGeneration();
    // Where the active store and the signed-in user are read from: given the keys as they
    // are, it gives them as they should be.
    using KeySource = std::function<ScopeKeys(ScopeKeys keys)>;
    void setKeySource(KeySource source) { m_keySource = std::move(source); }
    // Sets the keys the source gives, after the store choice or the sign-in state changed;
    // nothing without a source.
    void refreshKeys();

    // The provider of type P (for a family, the one for `key`), made and built on first use.
    template <typename P>
    ProviderHandle<P> watch(const QVariant& key = {})
    {
        static_assert(std::is_base_of_v<ProviderBase, P>, "providers derive from Provider, AsyncProvider or StreamProvider");
        if (P* existing = find<P>(key))
            return ProviderHandle<P>(existing);
        P* provider = new P();
        adopt(typeid(P), provider, key);
        ProviderHandle<P> handle(provider);
        start(provider);
        return handle;
    }

    // The provider of type P, made on first use and held for the life of the scope: state the
    // application keeps whoever watches it (the device's printer settings, a page's period).
    template <typename P>
    P& kept()
    {
        for (const ProviderHandle<ProviderBase>& held : m_kept) {
            if (auto* provider = dynamic_cast<P*>(held.get()))
                return *provider;
        }
        ProviderHandle<P> handle = watch<P>();
        m_kept.push_back(ProviderHandle<ProviderBase>(handle.get()));
        return *handle;
    }

    // The live provider, or nullptr when none is held.
    template <typename P>
    P* find(const QVariant& key = {}) const
    {
        return static_cast<P*>(lookup(typeid(P), key));
    }

    int liveProviders() const { return int(m_entries.size()); }

signals:
    void keysChanged();

private:
    friend class ProviderBase;
    friend class ProviderRef;

    ProviderBase* lookup(std::type_index type, const QVariant& key) const;
    void adopt(std::type_index type, ProviderBase* provider, const QVariant& key);
    void start(ProviderBase* provider);
    void forget(ProviderBase* provider);
    void dependencyChanged(ProviderBase* dependent);
    void invalidate(ProviderBase* provider, bool clear);
    void mark(ProviderBase* provider, bool clear);
    void process();

    struct Entry
    {
        std::type_index type;
        QVariant key;
        ProviderBase* provider;
    };
    struct Dirty
    {
        ProviderBase* provider;
        bool clear;
    };

    const ServiceSet* m_services = nullptr;
    KeySource m_keySource;
    ScopeKeys m_keys;
    std::vector<Entry> m_entries;
    std::vector<Dirty> m_dirty;
    bool m_processing = false;
    bool m_currentClear = false;
    std::vector<ProviderHandle<ProviderBase>> m_kept;
};

template <typename P>
P& ProviderRef::watch(const QVariant& key)
{
    ProviderScope* scope = m_provider->scope();
    if (!scope)
        throw std::logic_error("The provider scope has ended.");
    ProviderHandle<P> handle = scope->watch<P>(key);
    noteDependency(handle.get(), ProviderHandle<ProviderBase>(handle.get()));
    return *handle;
}
