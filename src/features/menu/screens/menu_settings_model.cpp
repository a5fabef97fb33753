/*
 * Lists a store's products with their menu visibility and writes each switch the user flips. The
 * rows are derived from the watched products provider: its changes lead to showProducts, which
 * rebuilds them, while setShown edits them ahead of the write and then relies on the provider to
 * confirm or undo the edit.
 */
#include "features/menu/screens/menu_settings_model.h"

#include "core/modules/service_set.h"
#include "features/menu/services/qr_menu_service.h"
#include "features/permissions/services/module_mutation_guard.h"
#include "core/providers/provider_scope.h"

MenuSettingsModel::MenuSettingsModel(QObject* parent) : ScreenModel(parent)
{
    connect(this, &ScreenModel::message, &m_snackBar, &SnackBarHost::showMessage);
}

MenuSettingsModel::MenuSettingsModel(const ServiceSet& services, QString storeId, QObject* parent) : MenuSettingsModel(parent)
{
    // Has to come before attachTo, because attach fails on an empty store id.
    m_storeId = std::move(storeId);
    attachTo(&services);
}

void MenuSettingsModel::attach(const ServiceSet* services)
{
    m_services = services;
    if (!services || m_storeId.isEmpty()) {
        setStatus(Status::Failed, QStringLiteral("No active store selected."));
        return;
    }
    m_products = services->get<ProviderScope>().watch<ProductsProvider>();
    connect(m_products.get(), &ProviderBase::changed, this, &MenuSettingsModel::showProducts);
    // The signal reports only later changes, so a list the provider already holds is shown here.
    showProducts();
}

void MenuSettingsModel::showProducts()
{
    if (m_products->hasError()) {
        setStatus(Status::Failed, ::errorText(m_products->error()));
        return;
    }
    // The provider may still be loading or list another store; the rows and status then stay as
    // they are until its next change.
    if (!m_products->hasValue() || m_products->listedStoreId() != m_storeId)
        return;
    m_rows.setRecords(MenuPreview::visibilityRows(m_products->value()));
    setStatus(m_rows.records().isEmpty() ? Status::Empty : Status::Ready);
}

void MenuSettingsModel::setShown(const QString& productId, bool shown)
{
    if (!m_services || !m_products)
        return;
    // The list is read at its ticks: the switch stands as set until the write is confirmed, and
    // goes back to the stored value when it fails.
    QList<MenuVisibilityRow> rows = m_rows.records();
    for (MenuVisibilityRow& row : rows) {
        if (row.id == productId)
            row.shown = shown;
    }
    m_rows.setRecords(rows);
    run(m_services->get<const QrMenuService>().updateItemVisibility(m_storeId, productId, shown), [this] { m_products->refresh(); },
        [this](const QString& error) {
            // The provider's value was never edited, so rebuilding from it drops the switch's
            // unconfirmed state.
            showProducts();
            say(QStringLiteral("Could not update menu visibility: ") + error, SnackBarTone::error);
        });
}
