/*
 * Converts a cart line to a map and back under the same five keys, so renaming a key takes a
 * change in both toMap and read.
 */
#include "domain/records/cart_item.h"

#include "domain/records/document_writer.h"

QVariantMap CartItem::toMap() const
{
    DocumentWriter w;
    w.set("productId", productId).set("name", name).set("price", price).set("quantity", quantity)
        .set("unit", unit);
    return w.map();
}

CartItem CartItem::read(DocumentReader& r)
{
    CartItem item;
    item.productId = r.text("productId");
    item.name = r.text("name");
    item.price = r.real("price");
    // The fallbacks repeat the struct's defaults; keep them alike. A real quantity such as 2.0
    // fails the read.
    item.quantity = r.integer("quantity", 1);
    item.unit = r.text("unit", QStringLiteral("pcs"));
    return item;
}

ReadResult<CartItem> CartItem::fromMap(const QVariantMap& map)
{
    return DocumentReader::readMap(map, &CartItem::read);
}

CartItem CartItem::copyWith(qint64 newQuantity) const
{
    CartItem copy = *this;
    copy.quantity = newQuantity;
    return copy;
}
