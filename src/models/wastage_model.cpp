#include "models/wastage_model.h"

#include "domain/records/document_reader.h"
#include "domain/records/document_writer.h"

QVariantMap WastageModel::toFirestore() const
{
    DocumentWriter w;
    w.set("ingredientId", ingredientId)
        .set("ingredientName", ingredientName)
        .set("quantity", quantity)
        .set("unit", enumName(unit))
        .set("reason", enumName(reason))
        .set("notes", notes)
        .set("estimatedCost", estimatedCost)
        .set("date", date)
        .set("loggedBy", loggedBy)
        .set("createdAt", createdAt)
        .set("status", enumName(status))
        .set("reversedAt", reversedAt)
        .set("reversedBy", reversedBy)
        .set("reversalReason", reversalReason);
    return w.map();
}

ReadResult<WastageModel> WastageModel::fromFirestore(const QString& id, const QVariantMap& data, const Clock& clock)
{
    DocumentReader r(data, clock);
    WastageModel w;
    w.id = id;
    w.ingredientId = r.text("ingredientId");
    w.ingredientName = r.text("ingredientName");
    w.quantity = r.real("quantity");
    w.unit = r.enumeration("unit", IngredientUnit::kg);
    w.reason = r.enumeration("reason", WastageReason::other);
    w.notes = r.optionalText("notes");
    w.estimatedCost = r.real("estimatedCost");
    w.date = r.timestamp("date");
    w.loggedBy = r.optionalText("loggedBy");
    w.createdAt = r.timestamp("createdAt");
    // Whatever its kind, a status that names no value is active.
    w.status = r.lenientEnumeration("status", WastageStatus::active);
    w.reversedAt = r.optionalTimestamp("reversedAt");
    w.reversedBy = r.optionalText("reversedBy");
    w.reversalReason = r.optionalText("reversalReason");
    return r.finish(std::move(w));
}
