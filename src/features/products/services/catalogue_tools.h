#pragma once
#include "models/admin_image_model.h"
#include "models/product_model.h"

#include <QCoroTask>
#include <QObject>
#include <optional>

// The counts of the product-image upload queue the products screen shows.
struct PendingImageQueueStats
{
    int drafts = 0;      // images waiting for their product to be saved
    int pending = 0;     // uploads not yet done
    int failed = 0;      // uploads that used all their attempts
    bool processing = false;

    bool isEmpty() const { return drafts == 0 && pending == 0 && failed == 0; }
    friend bool operator==(const PendingImageQueueStats&, const PendingImageQueueStats&) = default;
};

// Opens the product editor as a sheet over the window: for a product, or for a new one.
class ProductEditorLauncher
{
public:
    virtual ~ProductEditorLauncher() = default;
    virtual void openEditor(const std::optional<ProductModel>& product) = 0;
};

// The product-image upload queue as the products screen uses it.
class ProductImageQueue : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual PendingImageQueueStats stats() const = 0;
    // `force` ignores the waits between attempts.
    virtual QCoro::Task<> processPendingUploads(bool force) = 0;
    virtual QCoro::Task<> retryFailedUploads() = 0;

signals:
    void statsChanged();
};

// Opens the shared image library dialog: to browse it, or to choose one of its photos.
class ImageLibraryLauncher
{
public:
    virtual ~ImageLibraryLauncher() = default;
    virtual void openLibrary() = 0;
    // The entry chosen with "Use Image"; nothing when the dialog was closed.
    virtual QCoro::Task<std::optional<AdminImageModel>> choose() = 0;
};
