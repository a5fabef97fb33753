#include "core/platform/platform_registry.h"

void PlatformRegistry::registerPlugin(const QString& name, std::unique_ptr<QObject> plugin)
{
    for (Entry& entry : m_entries) {
        if (entry.name == name) {
            entry.plugin = std::move(plugin);
            return;
        }
    }
    m_entries.push_back({name, std::move(plugin)});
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

QObject* PlatformRegistry::plugin(const QString& name) const
{
    for (const Entry& entry : m_entries)
        if (entry.name == name && entry.plugin)
            return entry.plugin.get();
    throw MissingPlatformPlugin(QStringLiteral("Platform plugin \"%1\" is not registered").arg(name));
}
