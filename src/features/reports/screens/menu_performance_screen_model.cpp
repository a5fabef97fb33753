/*
 * Loads one list of a period's best-selling products and shows its two ends: topSellers() reads
 * from the front and slowMovers() from the back. Neither sorts, so both rely on the order in which
 * topProducts() delivers the list.
 */
#include "features/reports/screens/menu_performance_screen_model.h"

#include "core/utils/formatters.h"

namespace {

QString shownName(const ProductSales& product)
{
    return product.name.isEmpty() ? QStringLiteral("Unknown") : product.name;
}

}  // namespace

MenuPerformanceScreenModel::MenuPerformanceScreenModel(QObject* parent) : ReportPageModel(7, parent)
{
}

MenuPerformanceScreenModel::MenuPerformanceScreenModel(const ServiceSet& services, QObject* parent)
    : MenuPerformanceScreenModel(parent)
{
    attachTo(&services);
}

void MenuPerformanceScreenModel::query()
{
    run(
        reports().topProducts(periodStart(), periodEnd(), 20),
        [this](QList<ProductSales> products) {
            m_products = std::move(products);
            finish(true);
        },
        [this](const QString& error) { finish(false, error); });
}

QVariantList MenuPerformanceScreenModel::topSellers() const
{
    QVariantList rows;
    // The smaller of the two sizes is taken because first() must not be asked for more items than
    // the list holds: 4 products give 4 rows.
    for (const ProductSales& product : m_products.first(std::min<qsizetype>(shown, m_products.size()))) {
        const QString revenue = Formatters::wholeRupees(product.revenue);
        rows.append(QVariantMap{{"name", shownName(product)},
                                {"line", QStringLiteral("Qty: %1 · Revenue: %2").arg(product.quantity).arg(revenue)},
                                {"revenueText", revenue}});
    }
    return rows;
}

QVariantList MenuPerformanceScreenModel::slowMovers() const
{
    QVariantList rows;
    // This also keeps the loop's lower bound above zero. With 13 products the loop runs from index
    // 12 down to 3, so indexes 3 to 9 appear among the top sellers as well.
    if (m_products.size() <= shown)
        return rows;
    // From the end of the list, so from the lowest quantity upward; with fewer than twenty
    // products the two lists share some.
    for (qsizetype i = m_products.size() - 1; i >= m_products.size() - shown; --i)
        rows.append(QVariantMap{{"name", shownName(m_products.at(i))},
                                {"line", QStringLiteral("Qty: %1").arg(m_products.at(i).quantity)}});
    return rows;
}
