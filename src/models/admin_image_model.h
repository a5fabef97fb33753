#pragma once
#include "domain/records/read_result.h"

class DocumentSnapshot;

#include <QObject>
#include <QString>
#include <QVariantMap>

// One picture of the image library shared by all stores (top-level "admin_image_library").
// Read only: the library service writes the documents.
struct AdminImageModel
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString description MEMBER description)
    Q_PROPERTY(QString category MEMBER category)
    Q_PROPERTY(QString imageUrl MEMBER imageUrl)
public:
    QString id;
    QString name;
    QString description;
    QString category;
    // Download address of the picture.
    QString imageUrl;

    // "createdAt" and "isActive" must be a timestamp and a boolean when present, but the
    // record keeps neither.
    static ReadResult<AdminImageModel> fromFirestore(const QString& id, const QVariantMap& data);
    // Unlike other records, a missing document reads as an entry with empty texts.
    static ReadResult<AdminImageModel> fromSnapshot(const DocumentSnapshot& snapshot);

    friend bool operator==(const AdminImageModel&, const AdminImageModel&) = default;
};

Q_DECLARE_METATYPE(AdminImageModel)
