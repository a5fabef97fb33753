/*
 * Owns the providers and decides when and in which order they rebuild. A changed key, a refresh or
 * a dependency's signal marks a provider in m_dirty, and process() empties that list, lowest depth
 * first. Builds can mark more providers while it runs; m_processing makes those join the same loop
 * instead of starting a nested one. The clear flag travels with each mark and tells whether the
 * old value is dropped before the rebuild.
 */
#include "core/providers/provider_scope.h"

#include <algorithm>

ProviderScope::ProviderScope(QObject* parent) : QObject(parent) {}

ProviderScope::~ProviderScope()
{
    m_kept.clear();
    const std::vector<Entry> entries = std::exchange(m_entries, {});
    m_dirty.clear();
    // All are marked released before any record goes, so letGo() only lowers counts in the next
    // loop and no provider is released halfway through.
    for (const Entry& entry : entries) {
        entry.provider->m_released = true;
        entry.provider->stopWork();
    }
    for (const Entry& entry : entries) {
        entry.provider->m_live.reset();
        entry.provider->m_settled.reset();
    }
    // A provider still building is left to finish on its own; it deletes itself at the end.
    for (const Entry& entry : entries) {
        if (entry.provider->m_running == 0)
            delete entry.provider;
        else
            entry.provider->m_scope = nullptr;
    }
}

void ProviderScope::setKeys(const ScopeKeys& keys)
{
    unsigned changed = 0;
    if (keys.activeStoreId != m_keys.activeStoreId)
        changed |= unsigned(ScopeKey::ActiveStore);
    if (keys.userId != m_keys.userId)
        changed |= unsigned(ScopeKey::User);
    if (keys.demoGeneration != m_keys.demoGeneration)
        changed |= unsigned(ScopeKey::DemoGeneration);
    if (!changed)
        return;
    m_keys = keys;
    // Only marks here: a build can add or release providers, which would change m_entries during
    // the walk.
    for (const Entry& entry : m_entries)
        if (entry.provider->m_live && (entry.provider->m_live->keys & changed))
            mark(entry.provider, true);
    if (!m_processing)
        process();
    emit keysChanged();
}

void ProviderScope::refreshKeys()
{
    if (m_keySource)
        setKeys(m_keySource(m_keys));
}

void ProviderScope::setActiveStoreId(const QString& storeId)
{
    ScopeKeys next = m_keys;
    next.activeStoreId = storeId;
    setKeys(next);
}

void ProviderScope::setUserId(const QString& userId)
{
    ScopeKeys next = m_keys;
    next.userId = userId;
    setKeys(next);
}

void ProviderScope::advanceDemoGeneration()
{
    ScopeKeys next = m_keys;
    ++next.demoGeneration;
    setKeys(next);
}

ProviderBase* ProviderScope::lookup(std::type_index type, const QVariant& key) const
{
    for (const Entry& entry : m_entries)
        if (entry.type == type && entry.key == key)
            return entry.provider;
    return nullptr;
}

// Must come before start(), because rebuild() returns at once for a provider without a scope.
void ProviderScope::adopt(std::type_index type, ProviderBase* provider, const QVariant& key)
{
    provider->attach(this, key);
    m_entries.push_back({type, key, provider});
}

void ProviderScope::start(ProviderBase* provider)
{
    provider->rebuild(false);
}

// Clears both lists, so process() does not meet the pointer of a released provider.
void ProviderScope::forget(ProviderBase* provider)
{
    std::erase_if(m_entries, [provider](const Entry& entry) { return entry.provider == provider; });
    std::erase_if(m_dirty, [provider](const Dirty& dirty) { return dirty.provider == provider; });
}

void ProviderScope::dependencyChanged(ProviderBase* dependent)
{
    // Inside a key change, what depends on a rebuilt provider drops its old value too.
    invalidate(dependent, m_processing && m_currentClear);
}

void ProviderScope::invalidate(ProviderBase* provider, bool clear)
{
    mark(provider, clear);
    if (!m_processing)
        process();
}

void ProviderScope::mark(ProviderBase* provider, bool clear)
{
    if (provider->m_released)
        return;
    auto found = std::find_if(m_dirty.begin(), m_dirty.end(),
                              [provider](const Dirty& dirty) { return dirty.provider == provider; });
    // One entry per provider: a refresh followed by a key change gives a single rebuild, and
    // clearing wins.
    if (found != m_dirty.end())
        found->clear = found->clear || clear;
    else
        m_dirty.push_back({provider, clear});
}

void ProviderScope::process()
{
    m_processing = true;
    // If B watches A and both read a changed key, A (depth 0) goes first; its changed signal finds
    // B (depth 1) already marked, so B is not queued twice.
    while (!m_dirty.empty()) {
        // Dependencies before what depends on them, so each rebuild sees settled inputs.
        auto next = std::min_element(m_dirty.begin(), m_dirty.end(), [](const Dirty& a, const Dirty& b) {
            return a.provider->m_depth < b.provider->m_depth;
        });
        // Copied and erased before the build, which may append to m_dirty or mark this same
        // provider again.
        const Dirty dirty = *next;
        m_dirty.erase(next);
        m_currentClear = dirty.clear;
        dirty.provider->rebuild(dirty.clear);
    }
    m_currentClear = false;
    m_processing = false;
}
