/*
 * Fetches the editor and image library request objects from the service set and hands the dialog's
 * choice back to the library.
 */
#include "features/products/screens/product_sheets_model.h"

#include "core/modules/service_set.h"
#include "features/products/services/image_library_requests.h"
#include "features/products/services/product_editor_requests.h"

ProductSheetsModel::ProductSheetsModel(QObject* parent) : ScreenModel(parent) {}

void ProductSheetsModel::attach(const ServiceSet* services)
{
    if (!services)
        return;
    m_editor = &services->get<ProductEditorRequests>();
    m_library = &services->get<ImageLibraryRequests>();
    setStatus(Status::Ready);
    // Emitted once both pointers are set, so bindings that read them again find the new objects.
    emit attached();
}

QObject* ProductSheetsModel::editorRequests() const
{
    return m_editor;
}

QObject* ProductSheetsModel::libraryRequests() const
{
    return m_library;
}

void ProductSheetsModel::answerLibrary(const QVariant& entry)
{
    if (!m_library)
        return;
    // Anything but a non-null AdminImageModel, such as an invalid variant, is answered as no
    // choice.
    m_library->answer(entry.canConvert<AdminImageModel>() && !entry.isNull()
                          ? std::optional<AdminImageModel>(entry.value<AdminImageModel>())
                          : std::nullopt);
}
