#pragma once
#include "core/async/async_mutex.h"
#include "core/async/broadcast.h"
#include "core/services/images/product_image_drafts.h"
#include "features/products/services/catalogue_tools.h"
#include "features/products/services/pending_product_image_upload.h"

#include <QHash>
#include <chrono>
#include <functional>
#include <memory>

class ActiveStoreManager;
class AppDatabase;
class ClockAlarm;
class Clock;
class CloudStorage;
class ConnectivityService;
class KeyValueStore;

// Product images prepared while offline, kept on the device under
// "pending_product_image_uploads_v1" until they are uploaded: a draft until the editor links it
// to its saved product, then uploaded whenever the device is online, waiting 2^attempts seconds
// after each failure and giving up after five until "Retry failed". The upload writes the
// product's "imageUrl" without the mutation guard (the product was saved under it).
//
// Every change of the stored list takes its turn in order; a run uploads from the list it
// loaded and then applies its outcome by entry id to the list as stored at its end, so a draft
// made or linked meanwhile is kept.
class PendingProductImageUploadService final : public ProductImageQueue, public ProductImageDrafts
{
    Q_OBJECT
public:
    static constexpr auto storageKey = "pending_product_image_uploads_v1";
    static constexpr std::chrono::milliseconds uploadLimit{20000};
    static constexpr std::chrono::milliseconds addressLimit{10000};
    static constexpr qint64 shortestRetryMs = 1000;
    static constexpr qint64 longestRetryMs = 30000;
    static constexpr qint64 defaultRetryMs = 5000;

    struct Services
    {
        KeyValueStore& device;
        const AppDatabase& database;
        const ActiveStoreManager& activeStore;
        ConnectivityService& connectivity;
        Clock& clock;
        // None: every upload fails saying so.
        CloudStorage* storage = nullptr;
    };

    explicit PendingProductImageUploadService(Services services, QObject* parent = nullptr);
    ~PendingProductImageUploadService() override;

    // Opens the device store, follows the connectivity updates (each online one starts a run)
    // and runs once when online. Later calls do nothing.
    QCoro::Task<> initialize();

    QCoro::Task<QString> createDraft(QByteArray bytes, QString storeId) override;
    // `storeId` none: the active store, else the signed-in user's. An unknown draft changes
    // nothing.
    QCoro::Task<> attachDraftToProduct(QString draftId, QString productId, std::optional<QString> storeId);
    QCoro::Task<> processPendingUploads(bool force) override;
    QCoro::Task<> retryFailedUploads() override;

    PendingImageQueueStats stats() const override { return m_stats; }
    // The list as stored now (empty when unreadable).
    QList<PendingProductImageUpload> entries() const;
    // Whether a retry is scheduled.
    bool retryScheduled() const { return m_retry != nullptr; }

private:
    // True when it changed the list, which is then saved.
    using Change = std::function<bool(QList<PendingProductImageUpload>&)>;
    struct Outcome;

    QCoro::Task<> ensureInitialized();
    QList<PendingProductImageUpload> loadQueue() const;
    QCoro::Task<> saveQueue(QList<PendingProductImageUpload> entries);
    // Loads, changes and saves the stored list in its turn.
    QCoro::Task<> change(Change apply);
    void refreshStats(const QList<PendingProductImageUpload>& entries);
    void refreshStats();
    void scheduleRetry(qint64 milliseconds);
    void cancelRetry();
    QCoro::Task<> runOnce(bool force);
    QCoro::Task<> uploadAndAttach(PendingProductImageUpload entry);
    QCoro::Task<QString> resolveStoreIdForProduct(QString storeId, QString productId);
    // Starts a run nobody waits for; its failure goes to the error capture.
    void startRun();
    CloudStorage& storage() const;

    Services m_services;
    bool m_started = false;
    bool m_processing = false;
    AsyncMutex m_turns;
    std::unique_ptr<ClockAlarm> m_retry;
    PendingImageQueueStats m_stats;
    StreamSubscription m_onlineReports;
};
