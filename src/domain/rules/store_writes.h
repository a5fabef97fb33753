#pragma once
#include "core/data/db/field_transform.h"
#include "core/data/db/write_operation.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

// The writes a rule makes, each path relative to the store's folder ("bills/b1"), the field
// transforms made in the form of the database they go to: the demo database on the client, the
// store of record in the local cloud.
class StoreWrites
{
public:
    explicit StoreWrites(FieldTransform::Form form) : m_form(form) {}

    FieldTransform::Form form() const { return m_form; }
    // An integer or a real; a negative amount lowers the field.
    QVariant increment(const QVariant& amount) const;
    QVariant serverTime() const;

    void set(QString path, QVariantMap data);
    void update(QString path, QVariantMap data);
    // A set that keeps the document's other fields and makes it when missing.
    void merge(QString path, QVariantMap data);
    void remove(QString path);

    const QList<WriteOperation>& operations() const { return m_operations; }
    // The operations with `folder` and "/" before every path, as an engine takes them.
    QList<WriteOperation> under(const QString& folder) const;

private:
    FieldTransform::Form m_form;
    QList<WriteOperation> m_operations;
};
