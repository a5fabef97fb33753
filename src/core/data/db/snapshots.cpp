/*
 * Holds the snapshot reads that can fail: a field of a document that does not exist, and the
 * change list of a query snapshot built without one. Both take their error from the engine.
 */
#include "core/data/db/snapshots.h"

#include "core/data/db/database_engine.h"
#include "core/data/db/values.h"

DocumentSnapshot::DocumentSnapshot(DocumentReference reference, std::optional<QVariantMap> data,
                                   SnapshotMetadata metadata)
    : m_reference(std::move(reference)), m_data(std::move(data)), m_metadata(metadata)
{
}

QVariant DocumentSnapshot::get(const FieldPath& field) const
{
    if (!m_data)
        throw m_reference.engine()->missingDocumentError(m_reference.path());
    // The id comes from the reference rather than the field map, so it is answered before the
    // lookup.
    if (field.isDocumentId())
        return id();
    return Values::lookup(*m_data, field.components());
}

QuerySnapshot::QuerySnapshot(std::shared_ptr<DatabaseEngine> engine, QList<DocumentSnapshot> docs,
                             SnapshotMetadata metadata, std::optional<QList<DocumentChange>> changes)
    : m_engine(std::move(engine)), m_docs(std::move(docs)), m_metadata(metadata), m_changes(std::move(changes))
{
}

QList<DocumentChange> QuerySnapshot::docChanges() const
{
    // An absent list is an error, while a present but empty one is returned as it is.
    if (!m_changes)
        throw m_engine->unavailable(DatabaseEngine::Surface::Snapshot, QStringLiteral("docChanges"));
    return *m_changes;
}
