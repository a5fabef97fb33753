/*
 * Carries a picked image through size check, preparation and upload to a download address. The
 * product image goes through productFlow; the profile image and the logo share profileFlow, which
 * hands over to uploadPreparedProfileImage. The three pickAndUpload methods check the sign-in
 * before any dialog opens, then log a failure and pass it on. Each network step has its own time
 * limit. The demo check is repeated because the app's state can change while a coroutine waits.
 * Only references and pointers to the services are held, so these and the ImageService itself must
 * outlive a running flow.
 */
#include "core/services/images/image_service.h"

#include "core/async/timeout_error.h"
#include "core/async/with_timeout.h"
#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "core/platform/cloud_storage.h"
#include "core/platform/file_picker.h"
#include "core/services/connectivity/connectivity_service.h"
#include "core/services/diagnostics/user_usage_service.h"
#include "core/services/images/image_preparation.h"
#include "core/services/images/offline_image_upload_exception.h"
#include "core/services/images/product_image_drafts.h"
#include "core/utils/clock.h"
#include "core/utils/error_text.h"
#include "core/utils/identifiers.h"

#include <QDebug>
#include <QUrl>
#include <QUrlQuery>
#include <stdexcept>

namespace {

const QString productAction = QStringLiteral("Product image uploads");
const QString profileAction = QStringLiteral("Profile image uploads");
const QString logoAction = QStringLiteral("Logo uploads");
const QString jpeg = QStringLiteral("image/jpeg");

// A limit that passed, in the words of the step that did not finish.
class StepTimedOut : public TimeoutError
{
public:
    // Still a TimeoutError, so a handler for that type catches it too, but with a text that can be
    // shown to the user.
    StepTimedOut(std::chrono::milliseconds limit, const QString& message) : TimeoutError(limit), m_text(message.toStdString()) {}
    const char* what() const noexcept override { return m_text.c_str(); }

private:
    // Owned by the exception, so the pointer what() gives stays valid as long as the exception
    // lives.
    std::string m_text;
};

void report(const ImageService::Status& onStatus, const QString& text)
{
    // Calling an empty std::function would throw, and the profile image passes none.
    if (onStatus)
        onStatus(text);
}

void checkSize(const QByteArray& bytes)
{
    // Exactly 15 MiB still passes; one byte more is refused.
    if (bytes.size() > ImagePreparation::maxPickedBytes)
        throw std::runtime_error(ImagePreparation::tooLargeMessage(bytes.size()).toStdString());
}

}

ImageService::ImageService(Services services) : m_services(services) {}

// Asked for only when a cloud call is about to be made, so a system without storage can still pick
// and prepare an image and, while offline, keep a product draft.
CloudStorage& ImageService::storage() const
{
    if (!m_services.storage)
        throw std::runtime_error("This system has no cloud storage");
    return *m_services.storage;
}

QCoro::Task<std::optional<QByteArray>> ImageService::pick()
{
    if (!m_services.files)
        throw std::runtime_error("This system has no file dialogs");
    const std::optional<PickedFile> picked = co_await m_services.files->pickFile(ImagePreparation::pickedExtensions());
    // A dialog closed without a choice is no error: the empty result runs through the flows to the
    // caller, and nothing is uploaded.
    if (!picked)
        co_return std::nullopt;
    co_return std::optional<QByteArray>(picked->bytes);
}

QCoro::Task<std::optional<QString>> ImageService::pickAndUploadProductImage(std::optional<QString> storeId)
{
    m_services.database.requireLive(productAction);
    const std::optional<QString> uid = m_services.activeStore.signedInUserId();
    if (!uid || uid->isEmpty())
        throw std::runtime_error("Not signed in. Please log in and try again.");
    try {
        // Named first: a ?: temporary inside co_await is destroyed twice by g++ 12.
        const std::optional<QString> store = storeId ? storeId : m_services.activeStore.storeId();
        co_return co_await productFlow(*uid, store);
    } catch (const StorageError& error) {
        // The storage code moves into the text, because the runtime_error that replaces the
        // StorageError has no field for it.
        qInfo().noquote() << QStringLiteral("Storage error uploading product image: ") + error.code()
                + QLatin1Char(' ') + QString::fromStdString(error.what());
        throw std::runtime_error(QStringLiteral("Upload failed (%1): %2")
                                     .arg(error.code(), QString::fromStdString(error.what()))
                                     .toStdString());
    } catch (...) {
        qInfo().noquote() << QStringLiteral("Error picking/uploading product image: ")
                + errorText(std::current_exception());
        // The bare throw keeps the exception's own type, so an OfflineImageUploadException still
        // brings its draft id and picture to the caller.
        throw;
    }
}

// The arguments are taken by value because the coroutine's frame must hold them across its waits.
QCoro::Task<std::optional<QString>> ImageService::productFlow(QString uid, std::optional<QString> storeId)
{
    const std::optional<QByteArray> picked = co_await pick();
    if (!picked)
        co_return std::nullopt;
    // Checked on the picked bytes, before time and memory go into decoding them.
    checkSize(*picked);
    const QByteArray prepared = co_await ImagePreparation::prepareSquare(*picked, ImagePreparation::productSide);
    m_services.database.requireLive(productAction);

    // Asked only after preparation, so a draft holds the finished square JPEG and not the picked
    // file.
    if (m_services.connectivity.isOffline()) {
        // A missing or empty store id falls back to the user's id, so the draft has an owner in
        // either case.
        const QString draftStore = storeId && !storeId->isEmpty() ? *storeId : uid;
        const QString draftId = co_await m_services.drafts.createDraft(prepared, draftStore);
        // Thrown although the draft was saved: the caller gets no address, but learns the draft's
        // id and receives the prepared picture.
        throw OfflineImageUploadException(OfflineImageUploadException::offlineDraftText, draftId, prepared);
    }

    // The random tail keeps two uploads of one millisecond apart.
    const QString path = QStringLiteral("users/") + uid + QStringLiteral("/products/")
        + generateSafeId(QStringLiteral("product"), m_services.clock) + QStringLiteral(".jpg");
    try {
        StorageMetadata metadata;
        metadata.contentType = jpeg;
        QCoro::Task<StorageMetadata> upload = storage().putData(path, prepared, metadata);
        co_await withTimeout(std::move(upload), productUploadLimit, m_services.clock);
        m_services.database.requireLive(productAction);
        // Counted as soon as the bytes are stored, so an upload whose address request then times
        // out is counted as well.
        m_services.usage.trackStorageUpload(prepared.size());
        QCoro::Task<QString> addressRequest = storage().getDownloadUrl(path);
        const QString address = co_await withTimeout(std::move(addressRequest), productAddressLimit, m_services.clock);
        m_services.database.requireLive(productAction);
        co_return std::optional<QString>(address);
    } catch (const TimeoutError&) {
        // Both steps end here with the same text. Unlike the offline case, no draft has been made
        // and the exception carries no id.
        throw OfflineImageUploadException(OfflineImageUploadException::timedOutText);
    }
}

QCoro::Task<QByteArray> ImageService::prepareProfileImage(QByteArray bytes)
{
    // Stands before the decoding, so no work is spent on a picture that cannot be sent; there is
    // no draft for these images.
    if (m_services.connectivity.isOffline())
        throw OfflineImageUploadException(OfflineImageUploadException::connectFirstText);
    co_return co_await ImagePreparation::prepareSquare(std::move(bytes), ImagePreparation::profileSide);
}

QCoro::Task<std::optional<QString>> ImageService::pickAndUploadProfileImage()
{
    m_services.database.requireLive(profileAction);
    const std::optional<QString> uid = m_services.activeStore.signedInUserId();
    if (!uid || uid->isEmpty())
        throw std::runtime_error("Sign in before uploading a profile image.");
    try {
        // The object name is fixed per user, so a new picture replaces the old one instead of
        // adding a file.
        co_return co_await profileFlow(QStringLiteral("users/") + *uid + QStringLiteral("/profile_image.jpg"),
                                       profileAction, {});
    } catch (...) {
        qInfo().noquote() << QStringLiteral("Error picking/uploading profile image: ")
                + errorText(std::current_exception());
        throw;
    }
}

QCoro::Task<std::optional<QString>> ImageService::pickAndUploadLogo(Status onStatus)
{
    m_services.database.requireLive(logoAction);
    const std::optional<QString> uid = m_services.activeStore.signedInUserId();
    if (!uid || uid->isEmpty())
        throw std::runtime_error("Not signed in");
    try {
        // The path is worked out here, before the picker opens, so a change of the active store
        // during the flow does not redirect the upload.
        co_return co_await profileFlow(logoObjectPath(*uid), logoAction, std::move(onStatus));
    } catch (...) {
        qInfo().noquote() << QStringLiteral("Error picking/uploading logo: ") + errorText(std::current_exception());
        throw;
    }
}

// The profile image and the logo: only the logo reports its steps.
QCoro::Task<std::optional<QString>> ImageService::profileFlow(QString path, QString action, Status onStatus)
{
    report(onStatus, QStringLiteral("Selecting image..."));
    const std::optional<QByteArray> picked = co_await pick();
    if (!picked)
        co_return std::nullopt;
    report(onStatus, QStringLiteral("Reading image..."));
    // Throws before the "Preparing image..." step is reported, so an oversized file leaves
    // "Reading image..." as the last status.
    checkSize(*picked);
    report(onStatus, QStringLiteral("Preparing image..."));
    const QByteArray prepared = co_await prepareProfileImage(*picked);
    m_services.database.requireLive(action);
    const QString address = co_await uploadPreparedProfileImage(path, prepared, onStatus);
    m_services.database.requireLive(action);
    // Counts the prepared JPEG and not the picked file, and only once the address has arrived too:
    // a time-out in either step leaves it uncounted.
    m_services.usage.trackStorageUpload(prepared.size());
    m_services.database.requireLive(action);
    co_return std::optional<QString>(address);
}

QCoro::Task<QString> ImageService::uploadPreparedProfileImage(QString path, QByteArray bytes, Status onStatus)
{
    m_services.database.requireLive(profileAction);
    report(onStatus, QStringLiteral("Uploading image..."));
    StorageMetadata metadata;
    metadata.contentType = jpeg;
    metadata.cacheControl = QStringLiteral("no-cache");
    HttpCallOptions options;
    // Kept within reach of the handler below, which uses it to stop the request once the limit has
    // passed.
    options.cancellation = std::make_shared<HttpCancellation>();
    try {
        QCoro::Task<StorageMetadata> upload = storage().putData(path, bytes, metadata, options);
        co_await withTimeout(std::move(upload), profileUploadLimit, m_services.clock);
    } catch (const TimeoutError&) {
        // A cancellation that fails is only logged, so the caller still gets the time-out and not
        // this second error.
        try {
            options.cancellation->cancel();
        } catch (...) {
            qInfo().noquote() << QStringLiteral("Could not cancel timed-out image upload: ")
                    + errorText(std::current_exception());
        }
        throw StepTimedOut(profileUploadLimit,
                           QStringLiteral("Image upload timed out. Check your connection and try again."));
    }
    m_services.database.requireLive(profileAction);
    report(onStatus, QStringLiteral("Getting image URL..."));
    QString address;
    // A separate try, because the picture is already stored by now and the message has to say so.
    // Trying again writes to the same path.
    try {
        QCoro::Task<QString> addressRequest = storage().getDownloadUrl(path);
        address = co_await withTimeout(std::move(addressRequest), profileAddressLimit, m_services.clock);
    } catch (const TimeoutError&) {
        throw StepTimedOut(profileAddressLimit,
                           QStringLiteral("Image uploaded, but its download URL could not be retrieved. Try again."));
    }
    // The stored name does not change between uploads, so the microsecond time is what makes this
    // address differ from the one before.
    co_return withVersion(address, m_services.clock.now().microsecondsSinceEpoch());
}

QString ImageService::logoObjectPath(const QString& uid) const
{
    // One object per store: an owner's further stores would otherwise overwrite and delete
    // each other's logo.
    const std::optional<QString> store = m_services.activeStore.storeId();
    const QString folder = QStringLiteral("users/") + uid;
    // For user "u1", no store, an empty one and "u1" itself share "users/u1/shop_logo.jpg", while
    // store "s2" gets "users/u1/shop_logo_s2.jpg". Upload and deletion both come through here and
    // so agree on the name.
    if (!store || store->isEmpty() || *store == uid)
        return folder + QStringLiteral("/shop_logo.jpg");
    return folder + QStringLiteral("/shop_logo_") + *store + QStringLiteral(".jpg");
}

QCoro::Task<> ImageService::deleteLogoFromStorage()
{
    // Outside the try, so a refusal here reaches the caller, while a failed deletion or a system
    // without cloud storage is only printed.
    m_services.database.requireLive(QStringLiteral("Cloud logo deletion"));
    const std::optional<QString> uid = m_services.activeStore.signedInUserId();
    if (!uid || uid->isEmpty())
        co_return;
    try {
        co_await storage().deleteObject(logoObjectPath(*uid));
    } catch (...) {
        qInfo().noquote() << QStringLiteral("Error deleting logo from storage: ") + errorText(std::current_exception());
    }
}

// The first "v" is replaced in its place and further ones are dropped: with 5,
// "alt=media&v=1&token=x&v=2" becomes "alt=media&v=5&token=x".
QString ImageService::withVersion(const QString& address, qint64 micros)
{
    QUrl url(address);
    const QString version = QStringLiteral("v=") + QString::number(micros);
    QStringList kept;
    bool placed = false;
    // In the encoded form, so the other parameters (the access token) stay byte for byte.
    for (const QString& item : url.query(QUrl::FullyEncoded).split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        // Compares the whole name before the "=", so "version=1" is kept and a bare "v" is
        // replaced.
        if (item.section(QLatin1Char('='), 0, 0) != QLatin1String("v")) {
            kept << item;
        } else if (!placed) {
            kept << version;
            placed = true;
        }
    }
    // Without a "v" so far the new one goes last, which also covers an address with no query at
    // all.
    if (!placed)
        kept << version;
    // The joined text is already percent-encoded, so StrictMode takes it as it stands and does not
    // try to correct it.
    url.setQuery(kept.join(QLatin1Char('&')), QUrl::StrictMode);
    return url.toString(QUrl::FullyEncoded);
}
