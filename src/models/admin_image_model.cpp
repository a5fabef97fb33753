/*
 * Builds a library image record from a document's fields, given directly or taken from a snapshot;
 * both ways end in fromFirestore, so the same field reads apply to each.
 */
#include "models/admin_image_model.h"

#include "core/data/db/snapshots.h"
#include "domain/records/document_reader.h"

ReadResult<AdminImageModel> AdminImageModel::fromFirestore(const QString& id, const QVariantMap& data)
{
    DocumentReader r(data);
    AdminImageModel image;
    image.id = id;
    image.name = r.text("name");
    image.description = r.text("description");
    image.category = r.text("category");
    image.imageUrl = r.text("imageUrl");
    // These two reads run only for their type checks, so they must stay ahead of finish.
    r.optionalTimestamp("createdAt");
    r.optionalBoolean("isActive");
    return r.finish(std::move(image));
}

ReadResult<AdminImageModel> AdminImageModel::fromSnapshot(const DocumentSnapshot& snapshot)
{
    return fromFirestore(snapshot.id(), snapshot.data().value_or(QVariantMap()));
}
