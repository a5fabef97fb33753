#include "core/data/demo/demo_document_store.h"

#include "core/data/demo/demo_paths.h"

std::optional<QVariantMap> DemoDocumentStore::document(const QString& path) const
{
    const auto collection = m_collections.constFind(DemoPaths::parentOf(path));
    if (collection == m_collections.constEnd())
        return std::nullopt;
    const auto it = collection->find(DemoPaths::idOf(path));
    if (it == collection->end())
        return std::nullopt;
    return it->second;
}

void DemoDocumentStore::put(const QString& path, QVariantMap data)
{
    const QString parent = DemoPaths::parentOf(path);
    auto collection = m_collections.find(parent);
    if (collection == m_collections.end()) {
        collection = m_collections.insert(parent, {});
        m_groups[DemoPaths::idOf(parent)].insert(parent);
    }
    const auto [it, inserted] = collection->insert_or_assign(DemoPaths::idOf(path), std::move(data));
    if (inserted)
        ++m_size;
}

void DemoDocumentStore::remove(const QString& path)
{
    const QString parent = DemoPaths::parentOf(path);
    const auto collection = m_collections.find(parent);
    if (collection == m_collections.end())
        return;
    if (collection->erase(DemoPaths::idOf(path)) == 0)
        return;
    --m_size;
    if (!collection->empty())
        return;
    m_collections.erase(collection);
    const QString collectionId = DemoPaths::idOf(parent);
    auto group = m_groups.find(collectionId);
    group->remove(parent);
    if (group->isEmpty())
        m_groups.erase(group);
}

void DemoDocumentStore::clear()
{
    m_collections.clear();
    m_groups.clear();
    m_size = 0;
}

const DemoDocumentStore::Collection* DemoDocumentStore::collection(const QString& collectionPath) const
{
    const auto it = m_collections.constFind(collectionPath);
    return it == m_collections.constEnd() ? nullptr : &*it;
}

QList<QString> DemoDocumentStore::groupPaths(const QString& collectionId) const
{
    return m_groups.value(collectionId).values();
}
