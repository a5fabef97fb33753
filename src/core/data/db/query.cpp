/*
 * Builds query descriptions step by step and passes them to the engine to run. Each refinement
 * copies the spec and changes the copy, so queries can branch from a shared base. Collection
 * references are queries with an empty spec over one path, and add the making of document
 * references.
 */
#include "core/data/db/query.h"

#include "core/data/db/database_engine.h"
#include "core/data/db/values.h"

Query::Query(std::shared_ptr<DatabaseEngine> engine, QuerySpec spec)
    : m_engine(std::move(engine)), m_spec(std::move(spec))
{
}

Query Query::where(const FieldPath& field, FilterOperator op, const QVariant& operand) const
{
    Query refined(m_engine, m_spec);
    // Filters add up and must hold together; a null operand leaves the copy as it is.
    if (!Values::isNull(operand))
        refined.m_spec.filters.append({field, op, operand});
    return refined;
}

Query Query::orderBy(const FieldPath& field, bool descending) const
{
    // Orderings apply in the order of the calls: a later one decides only between documents equal
    // in the earlier ones.
    Query refined(m_engine, m_spec);
    refined.m_spec.orderings.append({field, descending});
    return refined;
}

Query Query::limit(int n) const
{
    if (n <= 0)
        throw DatabaseError::argument(QStringLiteral("Limit must be positive."));
    Query refined(m_engine, m_spec);
    refined.m_spec.limit = n;
    return refined;
}

Query Query::startAfterDocument(const DocumentSnapshot& snapshot) const
{
    Query refined(m_engine, m_spec);
    // The spec shares ownership of a copy of the snapshot, so the query does not depend on the
    // caller's object.
    refined.m_spec.startAfter = std::make_shared<const DocumentSnapshot>(snapshot);
    return refined;
}

QCoro::Task<QuerySnapshot> Query::get(Source source) const
{
    return m_engine->getQuery(m_spec, source);
}

SnapshotStream<QuerySnapshot> Query::snapshots(bool includeMetadataChanges) const
{
    return m_engine->querySnapshots(m_spec, includeMetadataChanges);
}

AggregateQuery Query::count() const
{
    return AggregateQuery(*this);
}

QCoro::Task<AggregateQuerySnapshot> AggregateQuery::get(Source source) const
{
    const qint64 count = co_await m_query.engine()->count(m_query.spec(), source);
    co_return AggregateQuerySnapshot{count};
}

CollectionReference::CollectionReference(std::shared_ptr<DatabaseEngine> engine, const QString& path)
    : Query(std::move(engine), QuerySpec{path, false, {}, {}, std::nullopt, nullptr})
{
}

QString CollectionReference::id() const
{
    return m_spec.path.mid(m_spec.path.lastIndexOf(QLatin1Char('/')) + 1);
}

std::optional<DocumentReference> CollectionReference::parent() const
{
    // "users/u1/posts" gives the document "users/u1"; a path without a slash is a root collection.
    const qsizetype slash = m_spec.path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return std::nullopt;
    return DocumentReference(m_engine, m_spec.path.left(slash));
}

DocumentReference CollectionReference::doc(const QString& id) const
{
    const QString path = m_spec.path + QLatin1Char('/') + id;
    m_engine->checkDocumentPath(path);
    return DocumentReference(m_engine, path);
}

// The new id goes through doc(id), so the generated path is checked like a given one. Nothing is
// written yet.
DocumentReference CollectionReference::doc() const
{
    return doc(m_engine->newDocumentId());
}

QCoro::Task<DocumentReference> CollectionReference::add(const QVariantMap& data) const
{
    // The reference is kept before the write, so the one returned names the document just written.
    // A failed write throws out of the wait, and no reference is returned.
    const DocumentReference reference = doc();
    co_await reference.set(data);
    co_return DocumentReference(reference);
}
