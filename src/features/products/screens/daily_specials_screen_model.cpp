#include "features/products/screens/daily_specials_screen_model.h"

#include "app/app_context.h"
#include "core/utils/formatters.h"

namespace {
QCoro::Task<> flagged(std::shared_ptr<ProductsService> service, QString id, QVariantMap fields)
{
    co_await service->updateProductFields(std::move(id), std::move(fields));
}

QCoro::Task<> removed(std::shared_ptr<ProductsService> service, QString id)
{
    co_await service->deleteProduct(std::move(id));
}
}

DailySpecialsScreenModel::DailySpecialsScreenModel(QObject* parent) : CataloguePageModel(parent) {}

DailySpecialsScreenModel::DailySpecialsScreenModel(AppContext& context, QObject* parent) : DailySpecialsScreenModel(parent)
{
    attachTo(&context);
}

DailySpecialsScreenModel::~DailySpecialsScreenModel() = default;

void DailySpecialsScreenModel::attach(AppContext* context)
{
    if (!context)
        return;
    followRights(*context);
    m_list = context->providers().watch<ProductsProvider>();
    connect(m_list.get(), &ProviderBase::changed, this, [this] { showList(*m_list, m_products); });
    showList(*m_list, m_products);
}

QString DailySpecialsScreenModel::notice() const
{
    return listNotice(QStringLiteral("No products yet"));
}

QString DailySpecialsScreenModel::subtitle(const QVariant& value)
{
    const ProductModel product = value.value<ProductModel>();
    return Formatters::wholeRupees(product.price) + QStringLiteral(" • ") +
           product.category.value_or(QStringLiteral("No category"));
}

QString DailySpecialsScreenModel::deleteQuestion(const QString& name)
{
    return QStringLiteral("Are you sure you want to delete \"") + name + QStringLiteral("\"?");
}

void DailySpecialsScreenModel::setSpecial(const QString& productId, bool special)
{
    const std::shared_ptr<ProductsService> writer = productsWriter();
    if (!writer)
        return;
    QVariantMap fields;
    fields.insert(QStringLiteral("isSpecial"), special);
    fields.insert(QStringLiteral("updatedAt"), QVariant::fromValue(context()->clock().now()));
    startWrite(flagged(writer, productId, fields));
}

void DailySpecialsScreenModel::deleteProduct(const QString& productId)
{
    if (const std::shared_ptr<ProductsService> writer = productsWriter())
        startWrite(removed(writer, productId));
}
