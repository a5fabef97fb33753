#pragma once
#include "core/data/db/collection_documents.h"
#include "core/data/db/field_path.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QVariantMap>
#include <functional>
#include <map>
#include <optional>
#include <set>

// The demo database's documents, kept by their parent collection path (and that path by its
// collection id), so a read touches only the collection it asks for.
class DemoDocumentStore
{
public:
    using Collection = CollectionDocuments;
    using MomentIndex = ::MomentIndex;

    std::optional<QVariantMap> document(const QString& path) const;
    void put(const QString& path, QVariantMap data);
    void remove(const QString& path);
    void clear();

    // The documents directly inside the collection; nullptr when it holds none.
    const Collection* collection(const QString& collectionPath) const;
    // Every collection path whose last segment is the id.
    QList<QString> groupPaths(const QString& collectionId) const;
    // The collection's index of the field, made when first asked for and kept up to date by
    // every change from then on; nullptr when the collection holds nothing.
    const MomentIndex* momentIndex(const QString& collectionPath, const FieldPath& field) const;

    qsizetype size() const { return m_size; }

private:
    struct FieldIndex
    {
        FieldPath field;
        MomentIndex index;
    };
    // Adds the document to the collection's indexes, or with `add` false takes it out.
    void index(const QString& collectionPath, const QString& id, const QVariantMap& data, bool add);

    QHash<QString, Collection> m_collections;
    QHash<QString, QSet<QString>> m_groups;
    // Built by reads, which do not change the documents.
    mutable QHash<QString, std::vector<FieldIndex>> m_indexes;
    qsizetype m_size = 0;
};
