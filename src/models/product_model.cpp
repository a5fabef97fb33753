/*
 * Converts a product to a document map and back under the same keys, and makes updated copies. The
 * id stays out of the map and is supplied separately on reading. A reader bound to the map and the
 * clock fills the record field by field, and its finish call produces the result. A field added to
 * the record has to be added to both conversions, or it is lost between a save and the next load.
 */
#include "models/product_model.h"

#include "domain/records/document_writer.h"

// Enums are written by name, not by number or unit code. createdAt goes out with the value the
// record holds, so the caller must have set it before the first save.
QVariantMap ProductModel::toFirestore() const
{
    DocumentWriter w;
    w.set("name", name)
        .set("price", price)
        .set("purchasePrice", purchasePrice)
        .set("stock", stock)
        .set("lowStockAlert", lowStockAlert)
        .set("barcode", barcode)
        .set("imageUrl", imageUrl)
        .set("category", category)
        .set("subCategory", subCategory)
        .set("unit", enumName(unit))
        .set("createdAt", createdAt)
        .set("updatedAt", updatedAt)
        .set("descriptionEn", descriptionEn)
        .set("descriptionHi", descriptionHi)
        .set("descriptionTe", descriptionTe)
        .set("isAvailable", isAvailable)
        .set("showInQrMenu", showInQrMenu)
        .set("isSpecial", isSpecial)
        .set("availableDays", availableDays)
        .set("dietaryTag", enumName(dietaryTag))
        .set("spiceLevel", enumName(spiceLevel))
        .set("allergens", allergens)
        .set("priceTakeaway", priceTakeaway)
        .set("priceDelivery", priceDelivery)
        .set("kitchenStation", kitchenStation)
        .set("comboId", comboId)
        .set("hsnCode", hsnCode)
        .set("gstRate", gstRate)
        .set("discount", discount)
        .set("seasonStart", seasonStart)
        .set("seasonEnd", seasonEnd)
        .set("seasonTag", seasonTag);
    return w.map();
}

ReadResult<ProductModel> ProductModel::fromFirestore(const QString& id, const QVariantMap& data, const Clock& clock)
{
    // The declaration of DocumentReader arrives through product_model.h, so that include cannot be
    // dropped there without adding it here.
    DocumentReader r(data, clock);
    ProductModel p;
    p.id = id;
    p.name = r.text("name");
    p.price = r.real("price");
    p.purchasePrice = r.optionalReal("purchasePrice");
    p.stock = r.integer("stock", 0);
    p.lowStockAlert = r.optionalInteger("lowStockAlert");
    p.barcode = r.optionalText("barcode");
    p.imageUrl = r.optionalText("imageUrl");
    p.category = r.optionalText("category");
    p.subCategory = r.optionalText("subCategory");
    // The fallbacks given for the enums, the booleans and the stock repeat the default member
    // values in the header, such as piece, none and na. Change both together, or a new product and
    // a loaded one start from different defaults.
    p.unit = r.enumeration("unit", ProductUnit::piece);
    p.createdAt = r.timestamp("createdAt");
    p.updatedAt = r.optionalTimestamp("updatedAt");
    p.descriptionEn = r.optionalText("descriptionEn");
    p.descriptionHi = r.optionalText("descriptionHi");
    p.descriptionTe = r.optionalText("descriptionTe");
    p.isAvailable = r.boolean("isAvailable", true);
    p.showInQrMenu = r.boolean("showInQrMenu", true);
    p.isSpecial = r.boolean("isSpecial", false);
    p.availableDays = r.optionalTruncatedIntegerList("availableDays");
    p.dietaryTag = r.enumeration("dietaryTag", DietaryTag::none);
    p.spiceLevel = r.enumeration("spiceLevel", SpiceLevel::na);
    p.allergens = r.textList("allergens");
    p.priceTakeaway = r.optionalReal("priceTakeaway");
    p.priceDelivery = r.optionalReal("priceDelivery");
    p.kitchenStation = r.optionalText("kitchenStation");
    p.comboId = r.optionalText("comboId");
    p.hsnCode = r.optionalText("hsnCode");
    p.gstRate = r.optionalReal("gstRate");
    p.discount = r.optionalReal("discount");
    p.seasonStart = r.optionalTimestamp("seasonStart");
    p.seasonEnd = r.optionalTimestamp("seasonEnd");
    p.seasonTag = r.optionalText("seasonTag");
    return r.finish(std::move(p));
}

ProductModel ProductModel::copyWith(const Changes& changes, const Clock& clock) const
{
    ProductModel copy = *this;
    // value_or tells a given false or 0 from nothing given: with a stock of 12, a change to 0
    // yields 0, while an empty change keeps 12.
    copy.isSpecial = changes.isSpecial.value_or(isSpecial);
    copy.stock = changes.stock.value_or(stock);
    // Set without a condition, so even a copy with no changes gets a new update time; id and
    // createdAt are carried over.
    copy.updatedAt = clock.now();
    return copy;
}
