#pragma once
#include "features/products/services/catalogue_tools.h"

#include <QObject>
#include <QVariant>

// The editor as the screens open it: each request goes to the sheet host of the page shown,
// which lays the editor over it.
class ProductEditorRequests final : public QObject, public ProductEditorLauncher
{
    Q_OBJECT
public:
    using QObject::QObject;

    void openEditor(const std::optional<ProductModel>& product) override
    {
        emit openRequested(product ? QVariant::fromValue(*product) : QVariant());
    }

signals:
    // A null product: a new item.
    void openRequested(const QVariant& product);
};
