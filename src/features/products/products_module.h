#pragma once
#include "core/modules/screen_descriptor.h"
#include "core/services/product_csv_service.h"
#include "features/products/services/catalogue_tools.h"

#include <memory>

class Clock;
class FilePicker;

// The menu feature: products, combos, specials and ingredients. It owns the catalogue's
// services, built once from the core services it is given: the CSV import and export, and
// what the products screen opens (the editor, the image library) and shows (the upload queue).
class ProductsModule
{
public:
    struct CoreServices
    {
        // None: no file dialogs, so imports and exports fail saying so.
        FilePicker* files;
        const Clock& clock;
    };

    explicit ProductsModule(CoreServices services);
    ~ProductsModule();

    static QList<ScreenDescriptor> screens();

    ProductCsvService& csv() { return m_csv; }
    // Until the editor and the image screens are built they open nothing and nothing is queued.
    ProductEditorLauncher& editor() { return *m_editor; }
    ProductImageQueue& imageQueue() { return *m_imageQueue; }
    ImageLibraryLauncher& imageLibrary() { return *m_imageLibrary; }

private:
    ProductCsvService m_csv;
    std::unique_ptr<ProductEditorLauncher> m_editor;
    std::unique_ptr<ProductImageQueue> m_imageQueue;
    std::unique_ptr<ImageLibraryLauncher> m_imageLibrary;
};
