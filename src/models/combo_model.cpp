/*
 * Converts combos and their components to document maps and back. Components have no documents of
 * their own here: they travel inside the combo as the list under "items", and ComboItem::read
 * rebuilds them from the combo's reader. Each key is named once for writing and once for reading,
 * and the two must match.
 */
#include "models/combo_model.h"

#include "domain/records/document_writer.h"

QVariantMap ComboItem::toMap() const
{
    DocumentWriter w;
    w.set("productId", productId).set("name", name).set("quantity", quantity).set("isSwappable", isSwappable)
        .set("swapOptions", swapOptions);
    return w.map();
}

ComboItem ComboItem::read(DocumentReader& r)
{
    ComboItem item;
    item.productId = r.text("productId");
    item.name = r.text("name");
    // Starts from one, like the member itself, since a listed component stands for at least one
    // piece unless the document says otherwise.
    item.quantity = r.integer("quantity", 1);
    item.isSwappable = r.boolean("isSwappable", false);
    item.swapOptions = r.optionalTextList("swapOptions");
    return item;
}

ReadResult<ComboItem> ComboItem::fromMap(const QVariantMap& map)
{
    // No clock is passed, as a component has no timestamp to read.
    return DocumentReader::readMap(map, &ComboItem::read);
}

QVariantMap ComboModel::toFirestore() const
{
    DocumentWriter w;
    w.set("name", name)
        .set("description", description)
        .set("price", price)
        .set("items", DocumentWriter::maps(items))
        .set("isAvailable", isAvailable)
        .set("dietaryTag", enumName(dietaryTag))
        .set("createdAt", createdAt);
    return w.map();
}

ReadResult<ComboModel> ComboModel::fromFirestore(const QString& id, const QVariantMap& data, const Clock& clock)
{
    DocumentReader r(data, clock);
    ComboModel c;
    c.id = id;
    c.name = r.text("name");
    c.description = r.optionalText("description");
    c.price = r.real("price");
    c.items = r.records("items", &ComboItem::read);
    c.isAvailable = r.boolean("isAvailable", true);
    c.dietaryTag = r.enumeration("dietaryTag", DietaryTag::none);
    c.createdAt = r.timestamp("createdAt");
    return r.finish(std::move(c));
}
