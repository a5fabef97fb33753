/*
 * Turns a purchase and its lines into maps for storage, with the lines nested under "items".
 */
#include "models/purchase_model.h"

#include "domain/records/document_writer.h"

QVariantMap PurchaseItem::toMap() const
{
    DocumentWriter w;
    w.set("ingredientId", ingredientId)
        .set("ingredientName", ingredientName)
        .set("quantity", quantity)
        .set("unitCost", unitCost)
        .set("batchNumber", batchNumber)
        .set("expiryDate", expiryDate);
    return w.map();
}

QVariantMap PurchaseModel::toFirestore() const
{
    DocumentWriter w;
    // totalAmount is written as held and not summed from the items, so whoever fills the record
    // must keep the two in step.
    w.set("vendorId", vendorId)
        .set("vendorName", vendorName)
        .set("items", DocumentWriter::maps(items))
        .set("totalAmount", totalAmount)
        .set("paymentMethod", enumName(paymentMethod))
        .set("invoiceNumber", invoiceNumber)
        .set("purchaseDate", purchaseDate)
        .set("createdAt", createdAt);
    return w.map();
}
