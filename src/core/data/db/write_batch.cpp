/*
 * Passes each write on to the shared batch backend and returns the batch itself, so calls can be
 * chained. commitWrites replays a list of operations into a new batch in their given order and
 * awaits its commit.
 */
#include "core/data/db/write_batch.h"
#include "core/data/db/database.h"

WriteBatch& WriteBatch::set(const DocumentReference& reference, const QVariantMap& data, SetOptions options)
{
    m_backend->set(reference, data, options);
    return *this;
}

WriteBatch& WriteBatch::update(const DocumentReference& reference, const QVariantMap& data)
{
    m_backend->update(reference, data);
    return *this;
}

WriteBatch& WriteBatch::updateFields(const DocumentReference& reference, const FieldUpdates& data)
{
    // Two paths with the same dotted form end up as one key, and the later value wins.
    return update(reference, updateData(data));
}

WriteBatch& WriteBatch::remove(const DocumentReference& reference)
{
    m_backend->remove(reference);
    return *this;
}

QCoro::Task<> WriteBatch::commit()
{
    return m_backend->commit();
}

QCoro::Task<> commitWrites(const Database& database, QList<WriteOperation> operations)
{
    WriteBatch batch = database.batch();
    for (const WriteOperation& operation : operations) {
        const DocumentReference reference = database.doc(operation.path);
        switch (operation.kind) {
        case WriteOperation::Kind::Set:
            // Only a set passes its merge flag on; the flag of an update is not read here.
            batch.set(reference, operation.data, {operation.merge});
            break;
        case WriteOperation::Kind::Update:
            batch.update(reference, operation.data);
            break;
        case WriteOperation::Kind::Delete:
            batch.remove(reference);
            break;
        }
    }
    // Awaiting here keeps the local batch, and so its backend, alive until the commit has
    // finished.
    co_await batch.commit();
}
