/*
 * Fetches a period's best-selling products and presents them as ranked rows, ordered by revenue or
 * by quantity. query() and toggleSort() both go through sort(), which reorders m_products in
 * place, so rows() only has to walk the list.
 */
#include "features/reports/screens/item_sales_screen_model.h"

#include "core/utils/formatters.h"

#include <algorithm>

ItemSalesScreenModel::ItemSalesScreenModel(QObject* parent) : ReportPageModel(30, parent)
{
}

ItemSalesScreenModel::ItemSalesScreenModel(const ServiceSet& services, QObject* parent) : ItemSalesScreenModel(parent)
{
    attachTo(&services);
}

void ItemSalesScreenModel::query()
{
    // At most 100 products are held, and toggling the key reorders these without asking the
    // service again.
    run(
        reports().topProducts(periodStart(), periodEnd(), 100),
        [this](QList<ProductSales> products) {
            m_products = std::move(products);
            // A fresh list follows the key the button names.
            sort();
            finish(true);
        },
        [this](const QString& error) { finish(false, error); });
}

QString ItemSalesScreenModel::sortText() const
{
    return m_byRevenue ? QStringLiteral("By Revenue") : QStringLiteral("By Qty");
}

void ItemSalesScreenModel::toggleSort()
{
    // Before a load the key stays unchanged too, not just the list.
    if (!loaded())
        return;
    m_byRevenue = !m_byRevenue;
    sort();
    emit resultChanged();
}

void ItemSalesScreenModel::sort()
{
    // The stable sort leaves ties in their earlier order: after a switch from revenue, two
    // products with quantity 5 and revenues 300 and 200 stay in that order.
    if (m_byRevenue)
        std::stable_sort(m_products.begin(), m_products.end(),
                         [](const ProductSales& a, const ProductSales& b) { return a.revenue > b.revenue; });
    else
        std::stable_sort(m_products.begin(), m_products.end(),
                         [](const ProductSales& a, const ProductSales& b) { return a.quantity > b.quantity; });
}

QVariantList ItemSalesScreenModel::rows() const
{
    QVariantList rows;
    // The rank is the place in the current order, so it changes with the sort key.
    int rank = 0;
    for (const ProductSales& product : m_products)
        rows.append(QVariantMap{{"rank", ++rank},
                                {"name", product.name.isEmpty() ? QStringLiteral("Unknown") : product.name},
                                {"quantityText", QStringLiteral("Quantity: %1").arg(product.quantity)},
                                {"revenueText", Formatters::wholeRupees(product.revenue)}});
    return rows;
}
