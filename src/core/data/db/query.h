#pragma once
#include "core/data/db/document_reference.h"
#include "core/data/db/query_definition.h"
#include "core/data/db/snapshot_stream.h"
#include "core/data/db/snapshots.h"

#include <QCoro/QCoroTask>
#include <optional>

class AggregateQuery;

// A read over one collection, or over every collection of one id (a group query). Each
// refinement returns a new query; a query never changes.
class Query
{
public:
    Query() = default;
    Query(std::shared_ptr<DatabaseEngine> engine, QuerySpec spec);

    // A null operand adds no condition. WhereIn takes a list.
    Query where(const FieldPath& field, FilterOperator op, const QVariant& operand) const;
    Query orderBy(const FieldPath& field, bool descending = false) const;
    // Fails at once for n <= 0.
    Query limit(int n) const;
    Query startAfterDocument(const DocumentSnapshot& snapshot) const;

    QCoro::Task<QuerySnapshot> get(Source source = Source::Default) const;
    SnapshotStream<QuerySnapshot> snapshots(bool includeMetadataChanges = false) const;
    AggregateQuery count() const;

    const QuerySpec& spec() const { return m_spec; }
    const std::shared_ptr<DatabaseEngine>& engine() const { return m_engine; }

protected:
    std::shared_ptr<DatabaseEngine> m_engine;
    QuerySpec m_spec;
};

// The number of documents a query's read returns (after its cursor and limit).
class AggregateQuery
{
public:
    explicit AggregateQuery(Query query) : m_query(std::move(query)) {}

    QCoro::Task<AggregateQuerySnapshot> get(Source source = Source::Default) const;
    const Query& query() const { return m_query; }

private:
    Query m_query;
};

class CollectionReference : public Query
{
public:
    CollectionReference() = default;
    // Made by the database after the engine has checked the path.
    CollectionReference(std::shared_ptr<DatabaseEngine> engine, const QString& path);

    QString id() const;
    QString path() const { return m_spec.path; }
    // The document that holds this collection; nothing for a root collection.
    std::optional<DocumentReference> parent() const;

    DocumentReference doc(const QString& id) const;
    // A new document with a generated id.
    DocumentReference doc() const;
    // Writes the data under a generated id; completes when written.
    QCoro::Task<DocumentReference> add(const QVariantMap& data) const;
};
