#include "features/products/services/admin_image_library_service.h"

#include "core/async/with_timeout.h"
#include "core/data/app_database.h"
#include "core/data/db/app_field_value.h"
#include "core/data/db/database_error.h"
#include "core/data/demo/seed/restaurant_demo_seed.h"
#include "core/platform/cloud_storage.h"
#include "core/platform/file_picker.h"
#include "core/providers/stream_values.h"
#include "core/services/images/image_preparation.h"
#include "core/services/cloud_function_helper.h"
#include "core/services/images/image_service.h"
#include "core/utils/clock.h"
#include "domain/functions/function_contract.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSet>
#include <stdexcept>

AdminImageLibraryService::AdminImageLibraryService(Services services) : m_services(std::move(services)) {}

CollectionReference AdminImageLibraryService::collection() const
{
    return m_services.database.database().collection(QString::fromLatin1(collectionName));
}

void AdminImageLibraryService::requireOperator() const
{
    if (!isOperator())
        throw DatabaseError(DatabaseError::Kind::PermissionDenied, notOperatorText);
}

const CloudFunctionHelper& AdminImageLibraryService::functions() const
{
    if (!m_services.functions)
        throw std::runtime_error("This system has no cloud functions");
    return *m_services.functions;
}

QString AdminImageLibraryService::digestOf(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QCoro::Task<std::optional<AdminImageModel>> AdminImageLibraryService::addImage(QString name, QString description,
                                                                              QString category)
{
    requireOperator();
    // A demo has no storage to upload to.
    m_services.database.requireLive(QStringLiteral("Shared library uploads"));
    if (!m_services.files)
        throw std::runtime_error("This system has no file dialogs");
    if (!m_services.storage)
        throw std::runtime_error("This system has no cloud storage");
    const std::optional<PickedFile> picked = co_await m_services.files->pickFile(ImagePreparation::pickedExtensions());
    if (!picked)
        co_return std::nullopt;
    if (picked->bytes.size() > ImagePreparation::maxPickedBytes)
        throw std::runtime_error("Image is too large. Maximum size is 15 MB.");
    const DocumentReference document = collection().doc();
    const QByteArray photo =
        co_await ImagePreparation::prepareLibraryPhoto(picked->bytes, QStringLiteral("The selected file is not a valid image."));
    const QString path = QString::fromLatin1(collectionName) + QLatin1Char('/') + document.id() + QStringLiteral(".jpg");
    StorageMetadata metadata;
    metadata.contentType = QStringLiteral("image/jpeg");
    co_await m_services.storage->putData(path, photo, metadata);
    const QString address = co_await m_services.storage->getDownloadUrl(path);

    AdminImageModel entry;
    entry.id = document.id();
    entry.name = name.trimmed();
    entry.description = description.trimmed();
    entry.category = category.trimmed();
    entry.imageUrl = address;
    QVariantMap data{{QStringLiteral("id"), entry.id},
                     {QStringLiteral("name"), entry.name},
                     {QStringLiteral("description"), entry.description},
                     {QStringLiteral("category"), entry.category},
                     {QStringLiteral("imageUrl"), address},
                     {QStringLiteral("storagePath"), path}};
    co_await functions().call(CloudFunctions::createLibraryImage, std::move(data));
    co_return std::optional<AdminImageModel>(entry);
}

QCoro::Task<> AdminImageLibraryService::archiveImage(AdminImageModel image)
{
    requireOperator();
    QVariantMap data{{QStringLiteral("id"), image.id}};
    co_await functions().call(CloudFunctions::archiveLibraryImage, std::move(data));
}

QCoro::Task<> AdminImageLibraryService::updateImageDetails(AdminImageModel image, QString name, QString description,
                                                           QString category)
{
    requireOperator();
    QVariantMap data{{QStringLiteral("id"), image.id},
                     {QStringLiteral("name"), name.trimmed()},
                     {QStringLiteral("description"), description.trimmed()},
                     {QStringLiteral("category"), category.trimmed()}};
    co_await functions().call(CloudFunctions::updateLibraryImage, std::move(data));
}

SnapshotStream<QList<AdminImageModel>> AdminImageLibraryService::watchImages() const
{
    const Query query = collection()
                            .where(FieldPath(QStringLiteral("isActive")), FilterOperator::IsEqualTo, true)
                            .orderBy(FieldPath(QStringLiteral("createdAt")), true);
    return mapStream<QList<AdminImageModel>>(query.snapshots(), [](const QuerySnapshot& snapshot) {
        QList<AdminImageModel> entries;
        for (const DocumentSnapshot& document : snapshot.docs()) {
            const ReadResult<AdminImageModel> entry = AdminImageModel::fromSnapshot(document);
            if (entry && !entry->imageUrl.isEmpty())
                entries << entry.value();
        }
        return entries;
    });
}

QList<AdminImageModel> AdminImageLibraryService::demoImages()
{
    QList<AdminImageModel> photos;
    for (const ProductModel& product : RestaurantDemoSeed::menuProducts(Clock::system().now())) {
        if (!product.imageUrl)
            continue;
        AdminImageModel photo;
        photo.id = QStringLiteral("demo_") + product.id;
        photo.name = product.name;
        photo.description = product.descriptionEn.value_or(QString());
        photo.category = product.category.value_or(QString());
        photo.imageUrl = *product.imageUrl;
        photos << photo;
    }
    return photos;
}

QList<AdminImageModel> AdminImageLibraryService::demoPhotos() const
{
    return m_services.demoPhotos ? m_services.demoPhotos() : demoImages();
}

int AdminImageLibraryService::demoPhotoCount() const
{
    return int(demoPhotos().size());
}

QCoro::Task<int> AdminImageLibraryService::importDemoImages(Progress onProgress)
{
    m_services.database.requireLive(QStringLiteral("Shared library demo imports"));
    requireOperator();
    const QList<AdminImageModel> photos = demoPhotos();
    const int total = int(photos.size());
    QSet<QString> digests;
    int created = 0;
    for (int i = 0; i < total; ++i) {
        const AdminImageModel& photo = photos.at(i);
        QFile file(m_services.assetsRoot.filePath(photo.imageUrl));
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error(QStringLiteral("Could not read %1: %2").arg(photo.imageUrl, file.errorString()).toStdString());
        const QByteArray bytes = file.readAll();
        const QString digest = digestOf(bytes);
        if (!digests.contains(digest)) {
            digests.insert(digest);
            const DocumentReference document = collection().doc(photo.id);
            QCoro::Task<DocumentSnapshot> read = document.get();
            const DocumentSnapshot existing = co_await withTimeout(std::move(read), readLimit, m_services.clock);
            if (!existing.exists()) {
                const QString path = QString::fromLatin1(collectionName) + QLatin1Char('/') + photo.id + QStringLiteral("/photo.jpg");
                const QString address = co_await m_services.images.uploadPreparedProfileImage(path, bytes);
                QVariantMap data{{QStringLiteral("id"), photo.id},
                                 {QStringLiteral("name"), photo.name},
                                 {QStringLiteral("description"), photo.description},
                                 {QStringLiteral("category"), photo.category},
                                 {QStringLiteral("imageUrl"), address},
                                 {QStringLiteral("storagePath"), path},
                                 {QStringLiteral("imageHash"), digest}};
                QCoro::Task<QVariantMap> write = functions().call(CloudFunctions::importLibraryImage, std::move(data));
                const QVariantMap reply = co_await withTimeout(std::move(write), readLimit, m_services.clock);
                if (reply.value(QStringLiteral("created")).toBool())
                    ++created;
            }
        }
        if (onProgress)
            onProgress(i + 1, total);
    }
    co_return created;
}
