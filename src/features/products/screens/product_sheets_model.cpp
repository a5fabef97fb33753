#include "features/products/screens/product_sheets_model.h"

#include "app/app_context.h"
#include "features/products/products_module.h"

ProductSheetsModel::ProductSheetsModel(QObject* parent) : ScreenModel(parent) {}

void ProductSheetsModel::attach(AppContext* context)
{
    if (!context)
        return;
    m_editor = &context->products().editor();
    m_library = &context->products().imageLibrary();
    setStatus(Status::Ready);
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
    m_library->answer(entry.canConvert<AdminImageModel>() && !entry.isNull()
                          ? std::optional<AdminImageModel>(entry.value<AdminImageModel>())
                          : std::nullopt);
}
