/*
 * Implements an insertion-ordered route map over a flat list of pairs. Lookups and edits find
 * their entry by a linear search in indexOf(), and both ways of adding search first, so a route
 * appears at most once and keeps its position until it is removed.
 */
#include "features/permissions/models/permission_map.h"

// A route given twice keeps its first position but takes the last list, because insert() replaces.
PermissionMap::PermissionMap(std::initializer_list<Entry> entries)
{
    for (const Entry& entry : entries)
        insert(entry.first, entry.second);
}

qsizetype PermissionMap::indexOf(const QString& route) const
{
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries.at(i).first == route)
            return i;
    }
    return -1;
}

bool PermissionMap::contains(const QString& route) const
{
    return indexOf(route) >= 0;
}

QStringList PermissionMap::value(const QString& route) const
{
    const qsizetype i = indexOf(route);
    // An empty result can also mean a route stored with an empty list; contains() tells the two
    // apart.
    return i >= 0 ? m_entries.at(i).second : QStringList();
}

QStringList PermissionMap::routes() const
{
    QStringList result;
    result.reserve(m_entries.size());
    for (const Entry& entry : m_entries)
        result.append(entry.first);
    return result;
}

void PermissionMap::insert(const QString& route, const QStringList& actions)
{
    const qsizetype i = indexOf(route);
    if (i >= 0)
        m_entries[i].second = actions;
    else
        m_entries.append({route, actions});
}

void PermissionMap::unite(const QString& route, const QStringList& actions)
{
    qsizetype i = indexOf(route);
    if (i < 0) {
        m_entries.append({route, {}});
        i = m_entries.size() - 1;
    }
    // Taken only after the possible append, which could move the entries and leave an earlier
    // reference dangling.
    QStringList& list = m_entries[i].second;
    for (const QString& action : actions) {
        if (!list.contains(action))
            list.append(action);
    }
}

// A route put in again after removal goes to the end, which also matters to the order-sensitive
// comparison.
void PermissionMap::remove(const QString& route)
{
    const qsizetype i = indexOf(route);
    if (i >= 0)
        m_entries.removeAt(i);
}

QVariantMap PermissionMap::toVariantMap() const
{
    QVariantMap result;
    for (const Entry& entry : m_entries) {
        QVariantList actions;
        for (const QString& action : entry.second)
            actions.append(action);
        result.insert(entry.first, actions);
    }
    return result;
}
