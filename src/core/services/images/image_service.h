#pragma once
#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

class ActiveStoreManager;
class AppDatabase;
class Clock;
class CloudStorage;
class ConnectivityService;
class FilePicker;
class ProductImageDrafts;
class UserUsageService;

// Picks an image, prepares it (off the UI thread) and keeps it in the cloud's storage: the
// product image (150 square; a draft in the upload queue while offline), the profile image
// and the shop logo (200 square). Every flow is refused in a demo before the picker opens and
// again after each wait. Picking nothing gives nothing.
class ImageService
{
public:
    using Status = std::function<void(const QString&)>;

    static constexpr std::chrono::milliseconds productUploadLimit{20000};
    static constexpr std::chrono::milliseconds productAddressLimit{10000};
    static constexpr std::chrono::milliseconds profileUploadLimit{45000};
    static constexpr std::chrono::milliseconds profileAddressLimit{15000};

    struct Services
    {
        const AppDatabase& database;
        const ActiveStoreManager& activeStore;
        const ConnectivityService& connectivity;
        UserUsageService& usage;
        ProductImageDrafts& drafts;
        Clock& clock;
        // None: every upload fails saying so.
        CloudStorage* storage = nullptr;
        // None: no picker, so the flows fail saying so.
        FilePicker* files = nullptr;
    };

    explicit ImageService(Services services);

    // The download address; throws OfflineImageUploadException for an offline draft or a
    // time-out. `storeId` none: the active store.
    QCoro::Task<std::optional<QString>> pickAndUploadProductImage(std::optional<QString> storeId);
    QCoro::Task<std::optional<QString>> pickAndUploadProfileImage();
    QCoro::Task<std::optional<QString>> pickAndUploadLogo(Status onStatus);
    // Uploads with "no-cache" and gives the address with "v" set to the upload time, so image
    // caches fetch the new picture under the same name.
    QCoro::Task<QString> uploadPreparedProfileImage(QString path, QByteArray bytes, Status onStatus = {});
    // Failures are only printed.
    QCoro::Task<> deleteLogoFromStorage();
    // "users/<uid>/shop_logo.jpg" for the user's own store, "…/shop_logo_<storeId>.jpg" for another.
    QString logoObjectPath(const QString& uid) const;

    // The address with its "v" query parameter set to `micros`, the others kept.
    static QString withVersion(const QString& address, qint64 micros);

private:
    QCoro::Task<std::optional<QByteArray>> pick();
    QCoro::Task<QByteArray> prepareProfileImage(QByteArray bytes);
    QCoro::Task<std::optional<QString>> productFlow(QString uid, std::optional<QString> storeId);
    QCoro::Task<std::optional<QString>> profileFlow(QString path, QString action, Status onStatus);
    CloudStorage& storage() const;

    Services m_services;
};
