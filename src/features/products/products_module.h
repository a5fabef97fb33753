#pragma once
#include "core/modules/screen_descriptor.h"
#include "core/services/images/image_service.h"
#include "core/services/product_csv_service.h"
#include "features/products/services/catalogue_tools.h"
#include "features/products/services/admin_image_library_service.h"
#include "features/products/services/image_library_requests.h"
#include "features/products/services/pending_product_image_upload_service.h"
#include "features/products/services/product_editor_requests.h"

#include <memory>

class ActiveStoreManager;
class AppDatabase;
class Clock;
class CloudStorage;
class ConnectivityService;
class FilePicker;
class KeyValueStore;
class UserUsageService;

// The menu feature: products, combos, specials and ingredients. It owns the catalogue's
// services, built once from the core services it is given: the CSV import and export, and
// the product images with their upload queue, and what the products screen opens (the
// editor, the image library).
class ProductsModule
{
public:
    struct CoreServices
    {
        // None: no file dialogs, so imports and exports fail saying so.
        FilePicker* files;
        Clock& clock;
        KeyValueStore& device;
        const AppDatabase& database;
        const ActiveStoreManager& activeStore;
        ConnectivityService& connectivity;
        UserUsageService& usage;
        // None: image uploads fail saying so.
        CloudStorage* storage;
        // Whether the signed-in user is one of the service's operators, with a verified address.
        std::function<bool()> isOperator;
        // The folder holding "assets/", where the demo photos are.
        QDir assetsRoot;
    };

    explicit ProductsModule(CoreServices services);
    ~ProductsModule();

    static QList<ScreenDescriptor> screens();

    ProductCsvService& csv() { return m_csv; }
    ImageService& images() { return m_images; }
    PendingProductImageUploadService& pendingImages() { return m_pendingImages; }
    AdminImageLibraryService& imageLibraryService() { return m_library; }
    bool isOperator() const { return m_isOperator && m_isOperator(); }
    // What the screens open; the sheet host of the page shown answers.
    ProductEditorRequests& editor() { return m_editor; }
    ProductImageQueue& imageQueue() { return m_pendingImages; }
    ImageLibraryRequests& imageLibrary() { return m_imageLibrary; }

private:
    ProductCsvService m_csv;
    PendingProductImageUploadService m_pendingImages;
    ImageService m_images;
    std::function<bool()> m_isOperator;
    AdminImageLibraryService m_library;
    ProductEditorRequests m_editor;
    ImageLibraryRequests m_imageLibrary;
};
