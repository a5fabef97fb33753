/*
 * Converts orders and their items to and from document maps, makes changed copies and computes
 * figures from the items. An order nests its items: toFirestore writes them as maps, and
 * fromFirestore hands OrderItem::read to the one reader that also reads the order's own fields.
 * The copyWith methods leave their source untouched. Total, item count and the readiness checks
 * are worked out from the item list on each call, so they follow any change to it and are not
 * stored.
 */
#include "models/order_model.h"

#include "domain/records/document_writer.h"

#include <algorithm>

QVariantMap OrderItem::toMap() const
{
    DocumentWriter w;
    w.set("productId", productId)
        .set("name", name)
        .set("price", price)
        .set("quantity", quantity)
        .set("unit", unit)
        .set("itemNotes", itemNotes)
        .set("status", enumName(status))
        .set("kotNumber", kotNumber)
        // The one time in an order kept as a number: whole milliseconds since the epoch.
        .set("preparationStartedAt", preparationStartedAt
                 ? DocumentWriter::value(preparationStartedAt->millisecondsSinceEpoch())
                 : DocumentWriter::null())
        .set("kitchenStation", kitchenStation);
    return w.map();
}

OrderItem OrderItem::read(DocumentReader& r)
{
    OrderItem item;
    item.productId = r.text("productId");
    item.name = r.text("name");
    item.price = r.real("price");
    item.quantity = r.integer("quantity", 1);
    item.unit = r.text("unit", QStringLiteral("pcs"));
    item.itemNotes = r.optionalText("itemNotes");
    item.status = r.enumeration("status", OrderItemStatus::pending);
    item.kotNumber = r.integer("kotNumber", 1);
    // Has to match the milliseconds that toMap writes. Anything finer than a millisecond is lost
    // on the way, so an item read back may differ from the one written.
    item.preparationStartedAt = r.optionalMilliseconds("preparationStartedAt");
    item.kitchenStation = r.optionalText("kitchenStation");
    return item;
}

ReadResult<OrderItem> OrderItem::fromMap(const QVariantMap& map)
{
    return DocumentReader::readMap(map, &OrderItem::read);
}

OrderItem OrderItem::copyWith(const Changes& changes) const
{
    OrderItem copy = *this;
    // An unset change keeps the current note, so this method can replace a note but not remove it.
    copy.itemNotes = changes.itemNotes ? changes.itemNotes : itemNotes;
    copy.kotNumber = changes.kotNumber.value_or(kotNumber);
    copy.quantity = changes.quantity.value_or(quantity);
    copy.status = changes.status.value_or(status);
    return copy;
}

CartItem OrderItem::toCartItem() const
{
    // Filled by position, so the order here must follow the fields of CartItem. Notes, status,
    // kotNumber, kitchen station and start time are left behind.
    return CartItem{productId, name, price, quantity, unit};
}

QVariantMap OrderModel::toFirestore() const
{
    DocumentWriter w;
    w.set("orderNumber", orderNumber)
        .set("tableId", tableId)
        .set("tableName", tableName)
        .set("items", DocumentWriter::maps(items))
        .set("status", enumName(status))
        .set("orderType", enumName(orderType))
        .set("waiterId", waiterId)
        .set("waiterName", waiterName)
        .set("notes", notes)
        .set("currentKotNumber", currentKotNumber)
        .set("createdAt", createdAt)
        .set("updatedAt", updatedAt)
        .set("isRush", isRush)
        .set("customerName", customerName)
        .set("customerPhone", customerPhone)
        .set("isCustomerOrder", isCustomerOrder)
        .set("isVip", isVip);
    return w.map();
}

ReadResult<OrderModel> OrderModel::fromFirestore(const QString& id, const QVariantMap& data, const Clock& clock)
{
    DocumentReader r(data, clock);
    OrderModel o;
    o.id = id;
    o.orderNumber = r.integer("orderNumber", 0);
    o.tableId = r.optionalText("tableId");
    o.tableName = r.optionalText("tableName");
    o.items = r.records("items", &OrderItem::read);
    o.status = r.enumeration("status", OrderStatus::placed);
    o.orderType = r.enumeration("orderType", OrderType::dineIn);
    o.waiterId = r.optionalText("waiterId");
    o.waiterName = r.optionalText("waiterName");
    o.notes = r.optionalText("notes");
    o.currentKotNumber = r.integer("currentKotNumber", 1);
    o.createdAt = r.timestamp("createdAt");
    o.updatedAt = r.timestamp("updatedAt");
    o.isRush = r.boolean("isRush", false);
    o.customerName = r.optionalText("customerName");
    o.customerPhone = r.optionalText("customerPhone");
    o.isCustomerOrder = r.boolean("isCustomerOrder", false);
    o.isVip = r.boolean("isVip", false);
    return r.finish(std::move(o));
}

OrderModel OrderModel::copyWith(const Changes& changes, const Clock& clock) const
{
    OrderModel copy = *this;
    copy.currentKotNumber = changes.currentKotNumber.value_or(currentKotNumber);
    // A set but empty list empties the order, whereas an unset one keeps the items.
    if (changes.items)
        copy.items = *changes.items;
    // Stamped even when no change is set, so each copy counts as an update.
    copy.updatedAt = clock.now();
    return copy;
}

double OrderModel::total() const
{
    double sum = 0;
    // Every item counts whatever its status: 40.0 times 3 plus 25.5 times 2 gives 171.0.
    for (const OrderItem& item : items)
        sum += item.price * double(item.quantity);
    return sum;
}

qint64 OrderModel::itemCount() const
{
    qint64 count = 0;
    // Adds quantities, not lines, so two lines of 3 and 2 give 5.
    for (const OrderItem& item : items)
        count += item.quantity;
    return count;
}

qint64 OrderModel::elapsedMicroseconds(const Clock& clock) const
{
    // Negative when createdAt lies ahead of the clock; ten minutes after creation gives
    // 600,000,000.
    return clock.now().microsecondsSinceEpoch() - createdAt.microsecondsSinceEpoch();
}

bool OrderModel::allItemsReady() const
{
    // std::all_of is true for an empty range, so the isEmpty test keeps an order without items
    // from counting as ready. Served items count too, so one served and one ready item give true.
    return !items.isEmpty() && std::all_of(items.begin(), items.end(), [](const OrderItem& item) {
        return item.status == OrderItemStatus::ready || item.status == OrderItemStatus::served;
    });
}

bool OrderModel::allItemsServed() const
{
    // Stricter than allItemsReady: one item that is only ready makes this false.
    return !items.isEmpty() && std::all_of(items.begin(), items.end(), [](const OrderItem& item) {
        return item.status == OrderItemStatus::served;
    });
}
