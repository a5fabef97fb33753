#include "features/menu/screens/menu_settings_model.h"

#include "app/app_context.h"
#include "features/menu/services/qr_menu_service.h"
#include "features/permissions/permissions_module.h"

MenuSettingsModel::MenuSettingsModel(QObject* parent) : ScreenModel(parent)
{
    connect(this, &ScreenModel::message, &m_snackBar, &SnackBarHost::showMessage);
}

MenuSettingsModel::MenuSettingsModel(AppContext& context, QString storeId, QObject* parent) : MenuSettingsModel(parent)
{
    m_storeId = std::move(storeId);
    attachTo(&context);
}

void MenuSettingsModel::attach(AppContext* context)
{
    m_context = context;
    if (!context || m_storeId.isEmpty()) {
        setStatus(Status::Failed, QStringLiteral("No active store selected."));
        return;
    }
    m_products = context->providers().watch<ProductsProvider>();
    connect(m_products.get(), &ProviderBase::changed, this, &MenuSettingsModel::showProducts);
    showProducts();
}

void MenuSettingsModel::showProducts()
{
    if (m_products->hasError()) {
        setStatus(Status::Failed, ::errorText(m_products->error()));
        return;
    }
    if (!m_products->hasValue() || m_products->listedStoreId() != m_storeId)
        return;
    m_rows.setRecords(MenuPreview::visibilityRows(m_products->value()));
    setStatus(m_rows.records().isEmpty() ? Status::Empty : Status::Ready);
}

void MenuSettingsModel::setShown(const QString& productId, bool shown)
{
    if (!m_context || !m_products)
        return;
    // The list is read at its ticks: the switch stands as set until the write is confirmed, and
    // goes back to the stored value when it fails.
    QList<MenuVisibilityRow> rows = m_rows.records();
    for (MenuVisibilityRow& row : rows) {
        if (row.id == productId)
            row.shown = shown;
    }
    m_rows.setRecords(rows);
    const QrMenuService service(m_context->database(), m_context->activeStore(), m_context->permissions().guard());
    run(service.updateItemVisibility(m_storeId, productId, shown), [this] { m_products->refresh(); },
        [this](const QString& error) {
            showProducts();
            say(QStringLiteral("Could not update menu visibility: ") + error, SnackBarTone::error);
        });
}
