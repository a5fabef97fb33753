/*
 * Runs the life of one provider: each build gets a generation number and a record of what it read,
 * and the latest record decides which changes rebuild the provider. rebuild() starts a build, the
 * build's ProviderRef fills the record, setState() publishes the outcome and finishBuild() closes
 * it. When the last handle goes, release() drops the records, and deletion waits until no build is
 * running.
 */
#include "core/providers/provider_base.h"
#include "core/providers/provider_scope.h"

#include <stdexcept>

void ProviderRef::Record::disconnectAll()
{
    for (const QMetaObject::Connection& connection : connections)
        QObject::disconnect(connection);
    connections.clear();
}

QString ProviderRef::activeStoreId() const
{
    note(ScopeKey::ActiveStore);
    // The scope is null once it was destroyed while this build was suspended; the build then reads
    // an empty id.
    return m_provider->scope() ? m_provider->scope()->activeStoreId() : QString();
}

QString ProviderRef::userId() const
{
    note(ScopeKey::User);
    return m_provider->scope() ? m_provider->scope()->userId() : QString();
}

int ProviderRef::demoGeneration() const
{
    note(ScopeKey::DemoGeneration);
    return m_provider->scope() ? m_provider->scope()->demoGeneration() : 0;
}

QVariant ProviderRef::key() const
{
    return m_provider->key();
}

const ServiceSet& ProviderRef::services() const
{
    ProviderScope* scope = m_provider->scope();
    if (!scope || !scope->services())
        throw std::logic_error("This provider scope has no services.");
    return *scope->services();
}

// Keys add up as bits: a build that read the store (1) and the demo generation (4) holds 5, so a
// user change (2) does not match it.
void ProviderRef::note(ScopeKey key) const
{
    m_record->keys |= unsigned(key);
}

void ProviderRef::noteDependency(ProviderBase* dependency, ProviderHandle<ProviderBase> handle) const
{
    // Watching the same provider twice keeps one handle and one connection.
    for (const ProviderHandle<ProviderBase>& known : m_record->dependencies)
        if (known.get() == dependency)
            return;
    m_record->dependencies.push_back(std::move(handle));
    if (m_record->generation != m_provider->m_generation || m_provider->m_released)
        return;   // a superseded build: it may read, but no longer decides what this depends on
    ProviderBase* dependent = m_provider;
    m_record->connections.push_back(QObject::connect(dependency, &ProviderBase::changed, dependent, [dependent] {
        if (dependent->m_scope)
            dependent->m_scope->dependencyChanged(dependent);
    }));
    // One above the deepest dependency: watching providers of depth 0 and 2 gives 3. The scope
    // rebuilds lower depths first.
    dependent->m_depth = std::max(dependent->m_depth, dependency->m_depth + 1);
}

ProviderBase::~ProviderBase() = default;

void ProviderBase::refresh()
{
    if (m_scope)
        m_scope->invalidate(this, false);
}

void ProviderBase::attach(ProviderScope* scope, const QVariant& key)
{
    m_scope = scope;
    m_key = key;
}

void ProviderBase::rebuild(bool clear)
{
    if (m_released || !m_scope)
        return;
    const quint64 generation = ++m_generation;
    // Without this hold, a dependency watched only by this provider would be released between the
    // two builds and lose its value.
    if (m_live) {
        // The last finished build's dependencies stay held (not listened to) until this one ends.
        if (m_liveFinished)
            m_settled = m_live;
        m_live->disconnectAll();
    }
    m_live = std::make_shared<ProviderRef::Record>();
    m_live->generation = generation;
    m_liveFinished = false;
    m_depth = 0;
    if (clear) {
        clearValue();
        m_hasValue = false;
        m_error = nullptr;
        m_errorText.clear();
    }
    ++m_running;
    startBuild(ProviderRef(this, m_live), generation);
}

void ProviderBase::setState(bool hasValue, bool loading, std::exception_ptr error, bool notify)
{
    m_hasValue = hasValue;
    m_loading = loading;
    m_error = std::move(error);
    m_errorText.clear();
    if (m_error) {
        try {
            std::rethrow_exception(m_error);
        } catch (const std::exception& e) {
            m_errorText = QString::fromUtf8(e.what());
        } catch (...) {
            m_errorText = QStringLiteral("Unknown error");
        }
    }
    if (notify)
        emit changed();
}

// Must be called once per build, superseded ones too, since m_running counts them all; only the
// current build drops the settled record.
void ProviderBase::finishBuild(quint64 generation)
{
    --m_running;
    if (generation == m_generation && !m_released) {
        m_liveFinished = true;
        m_settled.reset();
    }
    if (m_released && m_running == 0)
        deleteLater();
}

void ProviderBase::letGo()
{
    if (--m_watchers == 0 && !m_released)
        release();
}

void ProviderBase::release()
{
    if (m_released)
        return;
    // Set first, so late results fail isCurrent() and a nested letGo() cannot release twice.
    m_released = true;
    if (m_scope)
        m_scope->forget(this);
    stopWork();
    // Letting go of the dependencies may release them in turn.
    auto live = std::exchange(m_live, nullptr);
    auto settled = std::exchange(m_settled, nullptr);
    live.reset();
    settled.reset();
    if (m_running == 0)
        deleteLater();
}
