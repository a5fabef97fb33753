/*
 * Fills the specials page from the shared product list and turns its switch and delete into
 * background writes. Once services are attached, each change of the watched list is copied into
 * the rows QML shows. A write goes through the writer from productsWriter(), and without one the
 * call ends silently. The methods here do not touch the rows after a write; those follow the list.
 */
#include "features/products/screens/daily_specials_screen_model.h"

#include "core/modules/service_set.h"
#include "core/utils/formatters.h"
#include "core/providers/provider_scope.h"
#include "core/utils/clock.h"

namespace {
// Takes its arguments by value, so the coroutine frame keeps the service and the fields alive
// while the write is suspended.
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

DailySpecialsScreenModel::DailySpecialsScreenModel(const ServiceSet& services, QObject* parent) : DailySpecialsScreenModel(parent)
{
    attachTo(&services);
}

DailySpecialsScreenModel::~DailySpecialsScreenModel() = default;

void DailySpecialsScreenModel::attach(const ServiceSet* services)
{
    if (!services)
        return;
    followRights(*services);
    m_list = services->get<ProviderScope>().watch<ProductsProvider>();
    connect(m_list.get(), &ProviderBase::changed, this, [this] { showList(*m_list, m_products); });
    // The connection reports later changes alone, so the list's present state is shown once by
    // hand.
    showList(*m_list, m_products);
}

QString DailySpecialsScreenModel::notice() const
{
    return listNotice(QStringLiteral("No products yet"));
}

QString DailySpecialsScreenModel::subtitle(const QVariant& value)
{
    const ProductModel product = value.value<ProductModel>();
    // Only a missing category gets the substitute; an empty one leaves the text ending in the
    // bullet and a space.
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
    // Two fields alone are sent, which leaves the product's other fields out of this update.
    fields.insert(QStringLiteral("isSpecial"), special);
    fields.insert(QStringLiteral("updatedAt"), QVariant::fromValue(services()->get<Clock>().now()));
    startWrite(QStringLiteral("special/") + productId, [&] { return flagged(writer, productId, fields); });
}

void DailySpecialsScreenModel::deleteProduct(const QString& productId)
{
    if (const std::shared_ptr<ProductsService> writer = productsWriter())
        startWrite(QStringLiteral("delete/") + productId, [&] { return removed(writer, productId); });
}
