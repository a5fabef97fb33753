#pragma once
#include "core/data/db/snapshot_stream.h"
#include "models/admin_image_model.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDir>
#include <QList>
#include <chrono>
#include <functional>
#include <optional>

class AppDatabase;
class Clock;
class CloudFunctionHelper;
class CloudStorage;
class CollectionReference;
class FilePicker;
class ImageService;

// The food photos shared by every store ("admin_image_library"): any signed-in user lists them
// and picks one for a product; operators add, edit and remove them and import the demo
// restaurant's photos once each (by the SHA-256 of their bytes). Every change is an operator
// function of the cloud, which checks the caller again; the operator flag is checked here first.
class AdminImageLibraryService
{
public:
    static constexpr auto collectionName = "admin_image_library";
    static constexpr std::chrono::milliseconds readLimit{20000};
    static inline const QString notOperatorText =
        QStringLiteral("Only the service's operators can change the shared image library.");

    using Progress = std::function<void(int done, int total)>;

    struct Services
    {
        const AppDatabase& database;
        ImageService& images;
        Clock& clock;
        // Whether the signed-in user is an operator with a verified address.
        std::function<bool()> isOperator;
        // The folder holding "assets/"; the demo photos are read from it.
        QDir assetsRoot;
        // None: adding fails saying so.
        CloudStorage* storage = nullptr;
        FilePicker* files = nullptr;
        // The library's writes are the cloud's operator functions; none: changes fail saying so.
        const CloudFunctionHelper* functions = nullptr;
        // The demo photos; none: the demo menu's.
        std::function<QList<AdminImageModel>()> demoPhotos = {};
    };

    explicit AdminImageLibraryService(Services services);

    CollectionReference collection() const;
    // Whether the signed-in user may change the library.
    bool isOperator() const { return m_services.isOperator && m_services.isOperator(); }

    // The new entry, or nothing when the picker was closed.
    QCoro::Task<std::optional<AdminImageModel>> addImage(QString name, QString description, QString category);
    QCoro::Task<> archiveImage(AdminImageModel image);
    QCoro::Task<> updateImageDetails(AdminImageModel image, QString name, QString description, QString category);
    // The active entries, newest first; entries without an address are left out.
    SnapshotStream<QList<AdminImageModel>> watchImages() const;
    // Every demo menu product with a picture, as "demo_<product id>".
    static QList<AdminImageModel> demoImages();
    // How many photos an import goes through.
    int demoPhotoCount() const;
    // The number of entries made; progress after each photo, skipped or not.
    QCoro::Task<int> importDemoImages(Progress onProgress);

    // Lower-case hexadecimal SHA-256.
    static QString digestOf(const QByteArray& bytes);

private:
    void requireOperator() const;
    const CloudFunctionHelper& functions() const;
    QList<AdminImageModel> demoPhotos() const;

    Services m_services;
};
