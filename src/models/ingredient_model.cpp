/*
 * Converts a stock ingredient to and from its document map and makes updated copies after a count.
 * Both directions use the same keys, and the id travels outside the map. copyWith only yields a
 * new value in memory, so the caller has to store its result for the count to be kept.
 */
#include "models/ingredient_model.h"

#include "domain/records/document_reader.h"
#include "domain/records/document_writer.h"

QVariantMap IngredientModel::toFirestore() const
{
    DocumentWriter w;
    w.set("name", name)
        .set("unit", enumName(unit))
        .set("currentStock", currentStock)
        .set("minLevel", minLevel)
        .set("maxLevel", maxLevel)
        .set("costPerUnit", costPerUnit)
        .set("vendorId", vendorId)
        .set("vendorName", vendorName)
        .set("expiryDate", expiryDate)
        .set("batchNumber", batchNumber)
        .set("createdAt", createdAt)
        .set("updatedAt", updatedAt);
    return w.map();
}

ReadResult<IngredientModel> IngredientModel::fromFirestore(const QString& id, const QVariantMap& data,
                                                           const Clock& clock)
{
    DocumentReader r(data, clock);
    IngredientModel i;
    i.id = id;
    i.name = r.text("name");
    i.unit = r.enumeration("unit", IngredientUnit::kg);
    i.currentStock = r.real("currentStock");
    i.minLevel = r.real("minLevel");
    // Optional, so no upper level stays distinct from an upper level of 0.
    i.maxLevel = r.optionalReal("maxLevel");
    i.costPerUnit = r.real("costPerUnit");
    i.vendorId = r.optionalText("vendorId");
    i.vendorName = r.optionalText("vendorName");
    i.expiryDate = r.optionalTimestamp("expiryDate");
    i.batchNumber = r.optionalText("batchNumber");
    i.createdAt = r.timestamp("createdAt");
    i.updatedAt = r.optionalTimestamp("updatedAt");
    return r.finish(std::move(i));
}

IngredientModel IngredientModel::copyWith(double newCurrentStock, const Clock& clock) const
{
    // Copying first carries over every other field, later additions included: a count of 3 on a
    // stock of 5 leaves this object at 5 and returns one with 3 and a new updatedAt.
    IngredientModel i = *this;
    i.currentStock = newCurrentStock;
    i.updatedAt = clock.now();
    return i;
}
