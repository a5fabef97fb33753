/*
 * Keeps documents in maps by parent path and id, beside the group sets and the indexes of single
 * fields that reads ask for. put and remove change these together: old data leaves the indexes
 * before it is replaced or erased, and new data enters once stored. An emptied collection goes
 * with its group entry and indexes, so a collection that is present holds at least one document.
 */
#include "core/data/demo/demo_document_store.h"

#include "core/data/db/query_reader.h"
#include "core/data/db/values.h"
#include "core/data/db/document_paths.h"

namespace {

// Adds (or, with `add` false, takes away) the document's entry in the index.
void account(DemoDocumentStore::MomentIndex& index, const FieldPath& field, const QString& id,
             const QVariantMap& data, bool add)
{
    // Taking away needs the same data that was added, or the counts and moments drift. A document
    // without the field counts nowhere, unlike one whose field is null.
    const std::optional<QVariant> found = QueryReader::find(id, data, field);
    if (!found)
        return;
    const QVariant& value = *found;
    if (Values::isNull(value)) {
        index.nulls += add ? 1 : -1;
        return;
    }
    if (value.metaType() != QMetaType::fromType<Timestamp>()) {
        index.otherValues += add ? 1 : -1;
        return;
    }
    const Timestamp moment = *static_cast<const Timestamp*>(value.constData());
    if (add) {
        index.byMoment[moment].insert(id);
        return;
    }
    const auto entry = index.byMoment.find(moment);
    if (entry == index.byMoment.end())
        return;
    entry->second.erase(id);
    // Empty moments are dropped, so each key left in byMoment has at least one id.
    if (entry->second.empty())
        index.byMoment.erase(entry);
}

}  // namespace

std::optional<QVariantMap> DemoDocumentStore::document(const QString& path) const
{
    const auto collection = m_collections.constFind(DocumentPaths::parentOf(path));
    if (collection == m_collections.constEnd())
        return std::nullopt;
    const auto it = collection->find(DocumentPaths::idOf(path));
    if (it == collection->end())
        return std::nullopt;
    return it->second;
}

void DemoDocumentStore::put(const QString& path, QVariantMap data)
{
    const QString parent = DocumentPaths::parentOf(path);
    const QString id = DocumentPaths::idOf(path);
    auto collection = m_collections.find(parent);
    if (collection == m_collections.end()) {
        collection = m_collections.insert(parent, {});
        // A new collection joins its group here, as "users/a/posts" under "posts"; remove relies
        // on this entry.
        m_groups[DocumentPaths::idOf(parent)].insert(parent);
    }
    // Must run before the old data is overwritten, or its former moment would stay in the index.
    if (const auto existing = collection->find(id); existing != collection->end())
        index(parent, id, existing->second, false);
    const auto [it, inserted] = collection->insert_or_assign(id, std::move(data));
    // Reads the stored copy, because data has been moved from.
    index(parent, id, it->second, true);
    if (inserted)
        ++m_size;
}

void DemoDocumentStore::remove(const QString& path)
{
    const QString parent = DocumentPaths::parentOf(path);
    const auto collection = m_collections.find(parent);
    if (collection == m_collections.end())
        return;
    const QString id = DocumentPaths::idOf(path);
    const auto existing = collection->find(id);
    if (existing == collection->end())
        return;
    index(parent, id, existing->second, false);
    collection->erase(existing);
    --m_size;
    if (!collection->empty())
        return;
    // A collection made again later starts without indexes, and momentIndex builds them afresh.
    m_collections.erase(collection);
    m_indexes.remove(parent);
    const QString collectionId = DocumentPaths::idOf(parent);
    // Used without an end check, since put registered the path when it made the collection.
    auto group = m_groups.find(collectionId);
    group->remove(parent);
    if (group->isEmpty())
        m_groups.erase(group);
}

void DemoDocumentStore::clear()
{
    m_collections.clear();
    m_groups.clear();
    m_indexes.clear();
    m_size = 0;
}

const DemoDocumentStore::Collection* DemoDocumentStore::collection(const QString& collectionPath) const
{
    const auto it = m_collections.constFind(collectionPath);
    // The pointer reaches into the hash, so use it before the store changes.
    return it == m_collections.constEnd() ? nullptr : &*it;
}

QList<QString> DemoDocumentStore::groupPaths(const QString& collectionId) const
{
    return m_groups.value(collectionId).values();
}

const DemoDocumentStore::MomentIndex* DemoDocumentStore::momentIndex(const QString& collectionPath,
                                                                     const FieldPath& field) const
{
    const Collection* documents = collection(collectionPath);
    // Returning here keeps the [] below from making an index list for a collection that holds
    // nothing.
    if (!documents)
        return nullptr;
    std::vector<FieldIndex>& indexes = m_indexes[collectionPath];
    for (const FieldIndex& existing : indexes) {
        if (existing.field == field)
            return &existing.index;
    }
    FieldIndex made{field, {}};
    for (const auto& [id, data] : *documents)
        account(made.index, field, id, data, true);
    indexes.push_back(std::move(made));
    // Points into the vector, so asking for another field of this collection can move the index
    // away from an earlier pointer.
    return &indexes.back().index;
}

void DemoDocumentStore::index(const QString& collectionPath, const QString& id, const QVariantMap& data, bool add)
{
    // Nothing to keep up until a read has asked for an index; that read then counts the documents
    // already stored.
    const auto indexes = m_indexes.find(collectionPath);
    if (indexes == m_indexes.end())
        return;
    for (FieldIndex& entry : *indexes)
        account(entry.index, entry.field, id, data, add);
}
