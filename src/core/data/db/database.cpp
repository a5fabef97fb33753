/*
 * Turns paths into references and queries, and forwards the rest to the engine. The engine's check
 * comes first and throws for a bad path, so a reference handed out here has passed it. A
 * default-constructed Database has no engine, so call these only when isValid() holds.
 */
#include "core/data/db/database.h"

CollectionReference Database::collection(const QString& path) const
{
    m_engine->checkCollectionPath(path);
    return CollectionReference(m_engine, path);
}

DocumentReference Database::doc(const QString& path) const
{
    m_engine->checkDocumentPath(path);
    return DocumentReference(m_engine, path);
}

Query Database::collectionGroup(const QString& collectionId) const
{
    m_engine->checkCollectionId(collectionId);
    return Query(m_engine, QuerySpec{collectionId, true, {}, {}, std::nullopt, nullptr});
}

WriteBatch Database::batch() const
{
    return WriteBatch(m_engine->batch());
}

QCoro::Task<> Database::runTransaction(std::function<QCoro::Task<>(Transaction&)> handler) const
{
    return m_engine->runTransaction(std::move(handler));
}

QCoro::Task<> Database::waitForPendingWrites() const
{
    return m_engine->waitForPendingWrites();
}

void Database::setSettings(const DatabaseSettings& settings) const
{
    m_engine->applySettings(settings);
}
