#include "core/data/db/write_batch.h"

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
