#pragma once
#include "models/product_model.h"

#include <QList>
#include <QString>

// The products screen's search over the whole catalogue. Each product's name, barcode and
// category are lower-cased when they arrive (a new list keeps the keys of texts it repeats in
// the same place), so a keystroke only compares text.
class CatalogueSearch
{
public:
    void setProducts(const QList<ProductModel>& products);
    const QList<ProductModel>& products() const { return m_products; }

    // The positions of the products whose lower-cased name, barcode or category contains
    // `lowerText` (not trimmed), in list order; all of them for an empty text.
    QList<qsizetype> matches(const QString& lowerText) const;
    // The products at `positions[first]` up to `positions[end]`.
    QList<ProductModel> at(const QList<qsizetype>& positions, qsizetype first, qsizetype end) const;

private:
    struct Keys
    {
        QString name;
        QString barcode;
        QString category;
    };
    QList<ProductModel> m_products;
    QList<Keys> m_keys;
};

// One page of a list of `count` entries, 20 to a page; a page beyond the last shows the last.
struct CataloguePage
{
    static constexpr int pageSize = 20;

    int page = 0;
    int pageCount = 0;
    qsizetype first = 0;   // index of the first entry shown
    qsizetype end = 0;     // one past the last entry shown
    qsizetype count = 0;

    static CataloguePage of(qsizetype count, int requestedPage);

    bool hasPrevious() const { return page > 0; }
    bool hasNext() const { return page < pageCount - 1; }
    // "Showing 21 to 40 of 45 results"; on phones "Showing 21-40 of 45".
    QString footer(bool phone) const;
};
