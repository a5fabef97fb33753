#include "core/platform/platform_registry.h"

namespace {
template <typename Entries>
QObject* entryNamed(const Entries& entries, const QString& name)
{
    for (const auto& entry : entries)
        if (entry.name == name && entry.plugin)
            return entry.plugin.get();
    return nullptr;
}
}

void PlatformRegistry::put(std::vector<Entry>& entries, const QString& name, std::unique_ptr<QObject> object)
{
    for (Entry& entry : entries) {
        if (entry.name == name) {
            entry.plugin = std::move(object);
            return;
        }
    }
    entries.push_back({name, std::move(object)});
}

void PlatformRegistry::registerPlugin(const QString& name, std::unique_ptr<QObject> plugin)
{
    put(m_entries, name, std::move(plugin));
}

QStringList PlatformRegistry::names() const
{
    QStringList result;
    result.reserve(qsizetype(m_entries.size()));
    for (const Entry& entry : m_entries)
        result << entry.name;
    return result;
}

bool PlatformRegistry::contains(const QString& name) const
{
    for (const Entry& entry : m_entries)
        if (entry.name == name)
            return true;
    return false;
}

QObject* PlatformRegistry::registered(const QString& name) const
{
    return entryNamed(m_entries, name);
}

QObject* PlatformRegistry::plugin(const QString& name) const
{
    if (QObject* found = registered(name))
        return found;
    throw MissingPlatformPlugin(QStringLiteral("Platform plugin \"%1\" is not registered").arg(name));
}

void PlatformRegistry::provideService(const char* interfaceName, std::unique_ptr<QObject> implementation)
{
    put(m_services, QString::fromLatin1(interfaceName), std::move(implementation));
}

QObject* PlatformRegistry::providedService(const char* interfaceName) const
{
    return entryNamed(m_services, QString::fromLatin1(interfaceName));
}

QObject* PlatformRegistry::serviceOf(const char* interfaceName) const
{
    if (QObject* found = providedService(interfaceName))
        return found;
    const QString name = QString::fromLatin1(interfaceName);
    throw MissingPlatformPlugin(QStringLiteral("Platform service \"%1\" is not provided").arg(name));
}
