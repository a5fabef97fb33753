/*
 * Feeds the till's product grid from the products provider and puts picked products into the
 * shared cart. A provider change or a new search text runs showProducts, which filters the list,
 * replaces the rows and sets the status before changed is sent. The column count is the model's
 * own state, and the tile size and spacing follow from it. Specials and cart picks use the
 * unfiltered list, so a search does not affect them.
 */
#include "features/billing/screens/pos_web_screen_model.h"

#include "core/modules/service_set.h"
#include "features/billing/models/pos_grid_layout.h"
#include "features/billing/models/pos_product_filter.h"
#include "features/billing/providers/cart_provider.h"
#include "domain/records/record_qml.h"
#include "core/providers/provider_scope.h"

PosWebScreenModel::PosWebScreenModel(const ServiceSet& services, QObject* parent)
    : ScreenModel(parent), m_cart(services.get<CartNotifier>()), m_columns(PosGridLayout::initialColumns), m_combos(services, this)
{
    attachTo(&services);
}

void PosWebScreenModel::attach(const ServiceSet* services)
{
    m_products = services->get<ProviderScope>().watch<ProductsProvider>();
    connect(m_products.get(), &ProviderBase::changed, this, [this] {
        showProducts();
        emit changed();
    });
    // The provider may already hold products, so the first fill does not wait for a change.
    showProducts();
}

void PosWebScreenModel::showProducts()
{
    m_productRows.setRecords(products());
    updateStatus();
}

QList<ProductModel> PosWebScreenModel::currentProducts() const
{
    // An error hides products still held from an earlier load, matching the Failed status.
    return m_products->hasValue() && !m_products->hasError() ? m_products->value() : QList<ProductModel>();
}

void PosWebScreenModel::updateStatus()
{
    if (m_products->hasError())
        setStatus(Status::Failed, loadErrorText);
    else if (!m_products->hasValue())
        setStatus(Status::Loading);
    else
        setStatus(products().isEmpty() ? Status::Empty : Status::Ready);
}

void PosWebScreenModel::setSearchText(const QString& text)
{
    // Lower-cased before the comparison, so going from "Tea" to "tea" does not rebuild the rows.
    const QString lower = text.toLower();
    if (lower == m_searchText)
        return;
    m_searchText = lower;
    showProducts();
    emit changed();
}

QList<ProductModel> PosWebScreenModel::products() const
{
    return filterPosProducts(currentProducts(), m_searchText);
}

void PosWebScreenModel::cycleColumns()
{
    m_columns = PosGridLayout::nextColumnCount(m_columns);
    // tileSize and spacing depend on the column count, so the grid has to ask for them again.
    emit changed();
}

QSizeF PosWebScreenModel::tileSize(double gridWidth, double textScale) const
{
    return PosGridLayout::tileSize(gridWidth, m_columns, textScale);
}

double PosWebScreenModel::spacing() const
{
    return PosGridLayout::spacing(m_columns);
}

bool PosWebScreenModel::isCompactTile(double tileWidth) const
{
    return PosGridLayout::isCompact(tileWidth);
}

QList<TillSheetRow> PosWebScreenModel::specials() const
{
    QList<TillSheetRow> rows;
    for (const ProductModel& product : posSpecials(currentProducts()))
        rows.append(TillSheetRow::ofSpecial(product));
    return rows;
}

QVariantList PosWebScreenModel::specialsForQml() const
{
    return qmlList(specials());
}

void PosWebScreenModel::addProduct(const QString& productId)
{
    // Looks the id up in the current list, so the cart gets the product as last loaded. An id that
    // is no longer there adds nothing.
    for (const ProductModel& product : currentProducts()) {
        if (product.id == productId) {
            m_cart.addProduct(product);
            return;
        }
    }
}
