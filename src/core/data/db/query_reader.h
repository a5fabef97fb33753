#pragma once
#include "core/data/db/collection_documents.h"
#include "core/data/db/query_definition.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <utility>

// One document a query read considers: its path and its data.
struct QueryCandidate
{
    QString path;
    QVariantMap data;
};

// The read rules of a query over candidate documents, alike in every engine: conditions, documents without an
// ordered field dropped (a null one is kept and orders first), orderings with ties by id, the cursor, the limit. Throws DatabaseError
// when it meets values that have no order against each other.
class QueryReader
{
public:
    // A collection's path with its documents by id.
    using Collections = QList<std::pair<QString, const CollectionDocuments*>>;

    explicit QueryReader(const QuerySpec& spec);

    // Whether a document path belongs to the query's collection (or group).
    bool contains(const QString& documentPath) const;
    // Whether the document passes every condition and has every ordered field.
    bool matches(const QueryCandidate& candidate) const;
    // The field's value in a document, null included; nothing when the document lacks it.
    static std::optional<QVariant> find(QStringView id, const QVariantMap& data, const FieldPath& field);
    QList<QueryCandidate> read(QList<QueryCandidate> candidates) const;
    // The same over collections held by id: a path is made only for each document returned.
    QList<QueryCandidate> read(const Collections& collections) const;

    // The field whose moment index can answer the query: one collection, one ordering, and
    // conditions only on that field, against moments. Nothing when the query needs a scan.
    // Any condition leaves nulls out; without one, documents holding a null need the scan.
    std::optional<FieldPath> indexedField() const;
    // The query read through the index, walking only the moments its conditions allow; the
    // same result as a scan when every value of the field in the collection is a moment.
    QList<QueryCandidate> read(const QString& collectionPath, const CollectionDocuments& documents,
                              const MomentIndex& index) const;

private:
    struct Entry;
    std::vector<const Entry*> select(const std::vector<Entry>& entries, std::vector<QVariant>& values) const;
    bool admit(const Entry& entry, std::vector<QVariant>& values) const;

    const QuerySpec& m_spec;
    // Every field the filters and orderings read, each looked up once per document.
    QList<FieldPath> m_fields;
    QList<qsizetype> m_filterFields;
    QList<qsizetype> m_orderFields;
};
