#pragma once
#include <QByteArray>
#include <QCoroTask>
#include <QString>

// Where a product image prepared while offline is kept until its product is saved.
class ProductImageDrafts
{
public:
    virtual ~ProductImageDrafts() = default;
    // The new draft's id.
    virtual QCoro::Task<QString> createDraft(QByteArray bytes, QString storeId) = 0;
};
