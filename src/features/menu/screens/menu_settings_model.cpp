#include "features/menu/screens/menu_settings_model.h"

#include "app/app_context.h"
#include "features/menu/services/qr_menu_service.h"

MenuSettingsModel::MenuSettingsModel(QObject* parent) : ScreenModel(parent)
{
    connect(this, &ScreenModel::message, &m_snackBar, &SnackBarHost::showMessage);
}

MenuSettingsModel::MenuSettingsModel(AppContext& context, QString storeId, QObject* parent) : MenuSettingsModel(parent)
{
    m_storeId = std::move(storeId);
    attachTo(&context);
}

MenuSettingsModel::~MenuSettingsModel()
{
    m_products.cancel();
}

void MenuSettingsModel::attach(AppContext* context)
{
    m_context = context;
    if (!context || m_storeId.isEmpty()) {
        setStatus(Status::Failed, QStringLiteral("No active store selected."));
        return;
    }
    const QrMenuService service(context->database(), context->activeStore(), context->mutationGuard());
    m_products = service.products(m_storeId).snapshots().listen(
        this,
        [this](const QuerySnapshot& snapshot) {
            m_rows.setRecords(MenuPreview::visibilityRows(snapshot));
            setStatus(m_rows.records().isEmpty() ? Status::Empty : Status::Ready);
        },
        [this](const std::exception_ptr& error) { setStatus(Status::Failed, ::errorText(error)); });
}

void MenuSettingsModel::setShown(const QString& productId, bool shown)
{
    if (!m_context)
        return;
    const QrMenuService service(m_context->database(), m_context->activeStore(), m_context->mutationGuard());
    run(service.updateItemVisibility(m_storeId, productId, shown), [] {},
        [this](const QString& error) {
            say(QStringLiteral("Could not update menu visibility: ") + error, SnackBarTone::error);
        });
}
