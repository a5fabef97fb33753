/*
 * Hands reads and writes on to the shared backend. The write methods return the transaction itself
 * so that calls can be chained, and updateFields converts its field updates first and then goes
 * through update.
 */
#include "core/data/db/transaction.h"

QCoro::Task<DocumentSnapshot> Transaction::get(const DocumentReference& reference)
{
    return m_backend->get(reference);
}

Transaction& Transaction::set(const DocumentReference& reference, const QVariantMap& data, SetOptions options)
{
    m_backend->set(reference, data, options);
    return *this;
}

Transaction& Transaction::update(const DocumentReference& reference, const QVariantMap& data)
{
    m_backend->update(reference, data);
    return *this;
}

Transaction& Transaction::updateFields(const DocumentReference& reference, const FieldUpdates& data)
{
    return update(reference, updateData(data));
}

Transaction& Transaction::remove(const DocumentReference& reference)
{
    m_backend->remove(reference);
    return *this;
}
