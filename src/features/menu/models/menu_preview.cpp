/*
 * Prepares product lists for the QR menu's settings and preview. The preview goes through two
 * steps: groups() filters and sorts products into categories, then rows() flattens the groups into
 * one list of headings and products. visibilityRows() stands apart and keeps hidden products too,
 * since that is where they are switched back on.
 */
#include "features/menu/models/menu_preview.h"

#include <QHash>

QString MenuVisibilityRow::subtitle() const
{
    return shown ? QStringLiteral("Shown in customer QR menu") : QStringLiteral("Hidden from customer QR menu");
}

namespace MenuPreview {

QList<MenuPreviewGroup> groups(const QList<ProductModel>& byName)
{
    QList<MenuPreviewGroup> grouped;
    // Maps a category to its position in the grouped list. A position stays valid when the list
    // grows and moves its elements, which a pointer to a group would not.
    QHash<QString, qsizetype> groupOf;
    for (const ProductModel& product : byName) {
        if (!product.isAvailable || !product.showInQrMenu)
            continue;
        QString category = product.category.value_or(QString()).trimmed();
        if (category.isEmpty())
            category = QStringLiteral("Other");
        auto found = groupOf.constFind(category);
        if (found == groupOf.constEnd()) {
            // Must come before the append: the size now is the index the new group will get, 0 for
            // the first one.
            found = groupOf.insert(category, grouped.size());
            grouped.append(MenuPreviewGroup{category, {}});
        }
        grouped[*found].products.append(product);
    }
    return grouped;
}

QList<MenuPreviewRow> rows(const QList<MenuPreviewGroup>& groups)
{
    QList<MenuPreviewRow> shown;
    for (const MenuPreviewGroup& group : groups) {
        MenuPreviewRow heading;
        // The prefix keeps a heading's id apart from a product id that equals the category name.
        heading.id = QStringLiteral("category:") + group.category;
        heading.heading = true;
        heading.category = group.category;
        shown.append(heading);
        for (const ProductModel& product : group.products) {
            MenuPreviewRow row;
            row.id = product.id;
            row.category = group.category;
            row.product = product;
            shown.append(row);
        }
    }
    return shown;
}

QList<MenuVisibilityRow> visibilityRows(const QList<ProductModel>& byName)
{
    QList<MenuVisibilityRow> rows;
    rows.reserve(byName.size());
    for (const ProductModel& product : byName)
        rows.append(MenuVisibilityRow{product.id, product.name.isEmpty() ? QStringLiteral("Menu item") : product.name,
                                      product.showInQrMenu});
    return rows;
}
}
