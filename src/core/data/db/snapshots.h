#pragma once
#include "core/data/db/document_reference.h"
#include "core/data/db/field_path.h"

#include <QList>
#include <QVariant>
#include <QVariantMap>
#include <optional>

struct SnapshotMetadata
{
    bool hasPendingWrites = false;   // holds local writes the store of record has not confirmed
    bool isFromCache = false;        // served from the device's cache

    friend bool operator==(const SnapshotMetadata&, const SnapshotMetadata&) = default;
};

// One document as it was when read; a copy that later writes do not change.
class DocumentSnapshot
{
public:
    DocumentSnapshot() = default;
    DocumentSnapshot(DocumentReference reference, std::optional<QVariantMap> data, SnapshotMetadata metadata = {});

    const DocumentReference& reference() const { return m_reference; }
    QString id() const { return m_reference.id(); }
    bool exists() const { return m_data.has_value(); }
    // The document's fields, or nothing for a missing document.
    std::optional<QVariantMap> data() const { return m_data; }
    // A field by path; null when missing. Fails for a document that does not exist.
    QVariant get(const FieldPath& field) const;
    QVariant operator[](const FieldPath& field) const { return get(field); }
    const SnapshotMetadata& metadata() const { return m_metadata; }

private:
    DocumentReference m_reference;
    std::optional<QVariantMap> m_data;
    SnapshotMetadata m_metadata;
};

struct DocumentChange
{
    enum class Type { Added, Modified, Removed };

    Type type = Type::Added;
    DocumentSnapshot document;
    int oldIndex = -1;
    int newIndex = -1;
};

// The documents of one query read, in the query's order.
class QuerySnapshot
{
public:
    QuerySnapshot() = default;
    QuerySnapshot(std::shared_ptr<DatabaseEngine> engine, QList<DocumentSnapshot> docs, SnapshotMetadata metadata = {},
                  std::optional<QList<DocumentChange>> changes = std::nullopt);

    const QList<DocumentSnapshot>& docs() const { return m_docs; }
    qsizetype size() const { return m_docs.size(); }
    bool isEmpty() const { return m_docs.isEmpty(); }
    const SnapshotMetadata& metadata() const { return m_metadata; }
    // What changed since the stream's previous snapshot; fails on engines that do not track it.
    QList<DocumentChange> docChanges() const;

private:
    std::shared_ptr<DatabaseEngine> m_engine;
    QList<DocumentSnapshot> m_docs;
    SnapshotMetadata m_metadata;
    std::optional<QList<DocumentChange>> m_changes;
};

struct AggregateQuerySnapshot
{
    qint64 count = 0;
};
