/*
 * Derives ids, parents and subcollections from the stored path by cutting or joining at slashes,
 * and hands reads and writes to the engine. Writes take only the path, while reads take the whole
 * reference.
 */
#include "core/data/db/document_reference.h"

#include "core/data/db/database.h"

DocumentReference::DocumentReference(std::shared_ptr<DatabaseEngine> engine, QString path)
    : m_engine(std::move(engine)), m_path(std::move(path))
{
}

// For "users/u1/posts/p1" this gives "p1".
QString DocumentReference::id() const
{
    return m_path.mid(m_path.lastIndexOf(QLatin1Char('/')) + 1);
}

// Drops the last segment, "users/u1/posts/p1" becoming "users/u1/posts", without asking the engine
// to check the result.
CollectionReference DocumentReference::parent() const
{
    return CollectionReference(m_engine, m_path.left(m_path.lastIndexOf(QLatin1Char('/'))));
}

Database DocumentReference::database() const
{
    return Database(m_engine);
}

CollectionReference DocumentReference::collection(const QString& name) const
{
    // The name comes from the caller, so the joined path must pass the engine's check before it
    // becomes a reference.
    const QString path = m_path + QLatin1Char('/') + name;
    m_engine->checkCollectionPath(path);
    return CollectionReference(m_engine, path);
}

QCoro::Task<DocumentSnapshot> DocumentReference::get(Source source) const
{
    return m_engine->getDocument(*this, source);
}

QCoro::Task<> DocumentReference::set(const QVariantMap& data, SetOptions options) const
{
    return m_engine->write(WriteOperation::set(m_path, data, options));
}

QCoro::Task<> DocumentReference::update(const QVariantMap& data) const
{
    return m_engine->write(WriteOperation::update(m_path, data));
}

QCoro::Task<> DocumentReference::updateFields(const FieldUpdates& data) const
{
    return update(updateData(data));
}

QCoro::Task<> DocumentReference::remove() const
{
    return m_engine->write(WriteOperation::remove(m_path));
}

SnapshotStream<DocumentSnapshot> DocumentReference::snapshots(bool includeMetadataChanges) const
{
    return m_engine->documentSnapshots(*this, includeMetadataChanges);
}
