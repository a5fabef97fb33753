/*
 * Queues a rule's writes in call order and makes the transform values that go inside them.
 * increment and serverTime queue nothing: their result has to be placed in a data map that is then
 * passed to set, update or merge.
 */
#include "domain/rules/store_writes.h"

#include "core/data/db/values.h"

QVariant StoreWrites::increment(const QVariant& amount) const
{
    return QVariant::fromValue(FieldTransform{FieldTransform::Kind::Increment, Values::copy(amount), m_form});
}

QVariant StoreWrites::serverTime() const
{
    return QVariant::fromValue(FieldTransform{FieldTransform::Kind::ServerTimestamp, {}, m_form});
}

void StoreWrites::set(QString path, QVariantMap data)
{
    m_operations.append(WriteOperation::set(std::move(path), std::move(data), {}));
}

void StoreWrites::update(QString path, QVariantMap data)
{
    m_operations.append(WriteOperation::update(std::move(path), std::move(data)));
}

void StoreWrites::merge(QString path, QVariantMap data)
{
    // The merged option is all that separates this from set, which passes empty options.
    m_operations.append(WriteOperation::set(std::move(path), std::move(data), SetOptions::merged()));
}

void StoreWrites::remove(QString path)
{
    m_operations.append(WriteOperation::remove(std::move(path)));
}

QList<WriteOperation> StoreWrites::under(const QString& folder) const
{
    // Works on a copy, so the queue keeps its relative paths and can be placed again: folder
    // "stores/s1" turns "bills/b1" into "stores/s1/bills/b1".
    QList<WriteOperation> placed = m_operations;
    for (WriteOperation& operation : placed)
        operation.path = folder + QLatin1Char('/') + operation.path;
    return placed;
}
