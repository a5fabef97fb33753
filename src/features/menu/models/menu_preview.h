#pragma once
#include "models/product_model.h"

#include <QList>
#include <QObject>
#include <QString>

// One category of the guest menu's preview with its products in name order.
struct MenuPreviewGroup
{
    QString category;
    QList<ProductModel> products;
};

// One row of the guest menu's preview as its list shows it: a category's heading, or one of its
// products under it.
struct MenuPreviewRow
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(bool heading MEMBER heading)
    Q_PROPERTY(QString category MEMBER category)
    Q_PROPERTY(ProductModel product MEMBER product)
public:
    QString id;           // "category:" and the category for a heading, else the product's id
    bool heading = false;
    QString category;
    ProductModel product;

    friend bool operator==(const MenuPreviewRow&, const MenuPreviewRow&) = default;
};

// One product's row of the menu settings: whether guests see it.
struct MenuVisibilityRow
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(bool shown MEMBER shown)
    Q_PROPERTY(QString subtitle READ subtitle)
public:
    QString id;
    QString title;
    bool shown = true;

    // "Shown in customer QR menu" or "Hidden from customer QR menu".
    QString subtitle() const;
    friend bool operator==(const MenuVisibilityRow&, const MenuVisibilityRow&) = default;
};

namespace MenuPreview {
// The products guests see (available and shown), grouped by their category trimmed, "Other" for
// none or blanks; groups in the order of their first product, products in the given order.
QList<MenuPreviewGroup> groups(const QList<ProductModel>& byName);
// Each group's heading followed by its products, in the groups' order.
QList<MenuPreviewRow> rows(const QList<MenuPreviewGroup>& groups);
// Every product in the given order, "Menu item" for one without a name.
QList<MenuVisibilityRow> visibilityRows(const QList<ProductModel>& byName);
}
