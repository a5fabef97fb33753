/*
 * Keeps lower-cased search keys beside the products, entry i of one list belonging to entry i of
 * the other. Both are replaced together in setProducts; matches scans the keys and returns
 * positions, and at turns a slice of those positions into products. CataloguePage works out slice
 * bounds from an entry count. Positions refer to the current list, so they must be computed again
 * after setProducts.
 */
#include "features/products/models/catalogue_search.h"

void CatalogueSearch::setProducts(const QList<ProductModel>& products)
{
    // A poll mostly brings the same products in the same places: their texts keep the keys
    // they had, and only changed or moved products are lower-cased again.
    QList<Keys> keys;
    keys.reserve(products.size());
    for (qsizetype i = 0; i < products.size(); ++i) {
        const ProductModel& p = products.at(i);
        if (i < m_products.size()) {
            const ProductModel& before = m_products.at(i);
            if (before.name == p.name && before.barcode == p.barcode && before.category == p.category) {
                // Reuse goes by index: a product inserted at the front shifts the others, so their
                // keys are generally built again.
                keys.append(m_keys.at(i));
                continue;
            }
        }
        // A missing barcode or category becomes an empty key, which no non-empty search text
        // matches.
        keys.append({p.name.toLower(), p.barcode ? p.barcode->toLower() : QString(),
                     p.category ? p.category->toLower() : QString()});
    }
    m_products = products;
    m_keys = std::move(keys);
}

QList<qsizetype> CatalogueSearch::matches(const QString& lowerText) const
{
    QList<qsizetype> kept;
    kept.reserve(m_keys.size());
    for (qsizetype i = 0; i < m_keys.size(); ++i) {
        const Keys& keys = m_keys.at(i);
        if (lowerText.isEmpty() || keys.name.contains(lowerText) || keys.barcode.contains(lowerText) ||
            keys.category.contains(lowerText))
            kept.append(i);
    }
    return kept;
}

QList<ProductModel> CatalogueSearch::at(const QList<qsizetype>& positions, qsizetype first, qsizetype end) const
{
    QList<ProductModel> shown;
    shown.reserve(std::max<qsizetype>(0, end - first));
    // An end past the list is cut off here, but first must not be negative.
    for (qsizetype i = first; i < end && i < positions.size(); ++i)
        shown.append(m_products.at(positions.at(i)));
    return shown;
}

CataloguePage CataloguePage::of(qsizetype count, int requestedPage)
{
    CataloguePage shown;
    shown.count = count;
    // Rounds up: 45 entries give (45 + 19) / 20 = 3 pages, and no entries give 0.
    shown.pageCount = int((count + pageSize - 1) / pageSize);
    // With 45 entries, a request for page 7 becomes page 2, covering 40 up to 45. The outer max
    // keeps an empty list at page 0 instead of -1.
    shown.page = std::max(0, std::min(requestedPage, shown.pageCount - 1));
    shown.first = qsizetype(shown.page) * pageSize;
    shown.end = std::min(count, shown.first + pageSize);
    return shown;
}

QString CataloguePage::footer(bool phone) const
{
    // Only first is shifted to count from one; end is exclusive, so it already equals the last
    // entry's number.
    const QString first1 = QString::number(first + 1);
    const QString last = QString::number(end);
    const QString total = QString::number(count);
    if (phone)
        return QStringLiteral("Showing ") + first1 + QLatin1Char('-') + last + QStringLiteral(" of ") + total;
    return QStringLiteral("Showing ") + first1 + QStringLiteral(" to ") + last + QStringLiteral(" of ") + total +
           QStringLiteral(" results");
}
