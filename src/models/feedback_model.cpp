/*
 * Converts a guest's feedback to and from its document map. Texts that may be absent are read as
 * optionals, so a missing comment stays distinct from an empty one, while the ratings are read as
 * plain numbers.
 */
#include "models/feedback_model.h"

#include "domain/records/document_reader.h"
#include "domain/records/document_writer.h"

QVariantMap FeedbackModel::toFirestore() const
{
    DocumentWriter w;
    w.set("orderId", orderId)
        .set("billId", billId)
        .set("customerName", customerName)
        .set("customerPhone", customerPhone)
        .set("foodRating", foodRating)
        .set("serviceRating", serviceRating)
        .set("ambianceRating", ambianceRating)
        .set("comments", comments)
        .set("createdAt", createdAt);
    return w.map();
}

ReadResult<FeedbackModel> FeedbackModel::fromFirestore(const QString& id, const QVariantMap& data, const Clock& clock)
{
    DocumentReader r(data, clock);
    FeedbackModel f;
    f.id = id;
    f.orderId = r.optionalText("orderId");
    f.billId = r.optionalText("billId");
    f.customerName = r.optionalText("customerName");
    f.customerPhone = r.optionalText("customerPhone");
    f.foodRating = r.real("foodRating");
    f.serviceRating = r.real("serviceRating");
    f.ambianceRating = r.real("ambianceRating");
    f.comments = r.optionalText("comments");
    f.createdAt = r.timestamp("createdAt");
    // Moves the record into the result, which also carries any failure the reader met, so this has
    // to follow the last read.
    return r.finish(std::move(f));
}
