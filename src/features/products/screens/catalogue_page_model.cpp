#include "features/products/screens/catalogue_page_model.h"

#include "app/app_context.h"
#include "features/permissions/services/permission_center.h"
#include "features/products/providers/products_provider.h"

CataloguePageModel::CataloguePageModel(QObject* parent) : ScreenModel(parent)
{
    connect(this, &ScreenModel::message, this, [this](const QString& text, SnackBarTone tone, int durationMs) {
        SnackBarMessage shown;
        shown.text = text;
        shown.tone = tone;
        shown.duration = std::chrono::milliseconds(durationMs);
        m_snackBar.showSnackBar(shown);
    });
}

void CataloguePageModel::followRights(AppContext& context)
{
    m_context = &context;
    m_rights = context.providers().watch<RoutePermissionProvider>(route);
    connect(m_rights.get(), &ProviderBase::changed, this, &CataloguePageModel::rightsChanged);
    // The page bound to the rights before there were any.
    emit rightsChanged();
}

RoutePermissionState CataloguePageModel::rights() const
{
    return m_rights ? m_rights->value() : RoutePermissionState::unresolved();
}

QString CataloguePageModel::deniedText() const
{
    return PermissionCenter::deniedViewMessage(route);
}

QString CataloguePageModel::badge(const QString& dietaryTag)
{
    const QString symbol = enumEmoji(enumFromString<DietaryTag>(dietaryTag));
    return symbol.isEmpty() ? QStringLiteral("🍽️") : symbol;
}

std::shared_ptr<ProductsService> CataloguePageModel::productsWriter(const QString& failurePrefix)
{
    if (!m_context)
        return nullptr;
    const ProviderHandle<ProductsServiceProvider> writer = m_context->providers().watch<ProductsServiceProvider>();
    if (writer->hasError() || !writer->value()) {
        say(failurePrefix + writer->errorText(), SnackBarTone::error);
        return nullptr;
    }
    return writer->value();
}

QString CataloguePageModel::listNotice(const QString& emptyText) const
{
    if (status() == Status::Failed)
        return QStringLiteral("Error: ") + errorText();
    return status() == Status::Empty ? emptyText : QString();
}

void CataloguePageModel::startWrite(QCoro::Task<> write)
{
    run(std::move(write), [] {}, [this](const QString& error) { say(error, SnackBarTone::error); });
}
