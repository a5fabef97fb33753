/*
 * Keeps product images in a device-stored queue and uploads them when the device is online. A
 * draft is stored first, linked to its product later, and then taken up by a run, which uploads
 * the image, writes its address to the product and drops the entry. Changes to the stored list go
 * through change(), which holds m_turns from load to save, while a run uploads without that turn
 * and merges its results at the end. m_processing keeps runs from overlapping. Failed uploads wait
 * longer each time, with one timer for the next try.
 */
#include "features/products/services/pending_product_image_upload_service.h"

#include "core/async/unobserved.h"
#include "core/async/with_timeout.h"
#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "core/data/db/database_error.h"
#include "core/platform/cloud_storage.h"
#include "core/platform/key_value_store.h"
#include "core/services/connectivity/connectivity_service.h"
#include "core/utils/clock.h"
#include "core/utils/error_text.h"

#include <QDebug>
#include <QSet>

namespace {

// Doubles with each attempt: 1 s at 0, 2 s at 1, 16 s at 4. The clamp keeps the shift in range,
// and the 64-bit base holds even the largest result.
qint64 backoffMs(int attempts)
{
    return qint64(1000) << std::clamp(attempts, 0, 30);
}

}

// What a run did to one entry, applied to the stored list by id at the run's end.
struct PendingProductImageUploadService::Outcome
{
    // The entry as the run loaded it, compared with the stored one to see whether it changed
    // meanwhile.
    PendingProductImageUpload before;
    std::optional<PendingProductImageUpload> after;  // none: uploaded, it leaves the queue
};

PendingProductImageUploadService::PendingProductImageUploadService(Services services, QObject* parent)
    : ProductImageQueue(parent), m_services(services)
{
}

PendingProductImageUploadService::~PendingProductImageUploadService() = default;

CloudStorage& PendingProductImageUploadService::storage() const
{
    // Thrown during a run, this counts as a failed attempt of the entry being uploaded.
    if (!m_services.storage)
        throw std::runtime_error("This system has no cloud storage");
    return *m_services.storage;
}

QCoro::Task<> PendingProductImageUploadService::initialize()
{
    // Callers that arrive together queue here; the later ones then find m_started set and leave.
    const AsyncMutex::Lock turn = co_await m_turns.lock();
    if (m_started)
        co_return;
    co_await m_services.device.open();
    // Set only after the device store has opened, so a failed opening is tried again by the next
    // call. It must also precede startRun, whose run passes through ensureInitialized and would
    // otherwise wait for the turn held here.
    m_started = true;
    refreshStats();
    m_onlineReports = m_services.connectivity.statusStream().listen(this, [this](ConnectivityStatus status) {
        if (status == ConnectivityStatus::online)
            startRun();
    });
    // Covers a device that is already online; should a status report start a run as well,
    // m_processing turns the second one away.
    if (m_services.connectivity.isOnline())
        startRun();
}

QCoro::Task<> PendingProductImageUploadService::ensureInitialized()
{
    if (!m_started)
        co_await initialize();
}

QList<PendingProductImageUpload> PendingProductImageUploadService::loadQueue() const
{
    const QString text = m_services.device.string(QString::fromLatin1(storageKey)).value_or(QString());
    if (text.isEmpty())
        return {};
    // A text that cannot be decoded is logged and read as an empty queue, so it stops neither the
    // counts nor new drafts.
    try {
        return PendingProductImageUpload::decodeList(text, m_services.clock.now());
    } catch (const std::exception& error) {
        qInfo().noquote() << QStringLiteral("⚠️ PendingImageQueue: Failed to parse queue: ") + QString::fromUtf8(error.what());
        return {};
    }
}

QList<PendingProductImageUpload> PendingProductImageUploadService::entries() const
{
    return loadQueue();
}

QCoro::Task<> PendingProductImageUploadService::saveQueue(QList<PendingProductImageUpload> entries)
{
    // Checked right before the write, because a demo may have begun while the caller was waiting.
    m_services.database.requireLive(QStringLiteral("Pending image queue persistence"));
    co_await m_services.device.setString(QString::fromLatin1(storageKey), PendingProductImageUpload::encodeList(entries));
    // Reached only when the write succeeded, so a failed save leaves the shown counts as they
    // were.
    refreshStats(entries);
}

// Runs one load, edit and save as a unit. `apply` must return whether it changed the list; false
// skips the write. Callers await this call, so their callbacks may refer to their local variables,
// but a callback must not wait for m_turns, which is held here.
QCoro::Task<> PendingProductImageUploadService::change(Change apply)
{
    const AsyncMutex::Lock turn = co_await m_turns.lock();
    QList<PendingProductImageUpload> entries = loadQueue();
    if (apply(entries))
        co_await saveQueue(std::move(entries));
}

void PendingProductImageUploadService::refreshStats(const QList<PendingProductImageUpload>& entries)
{
    PendingImageQueueStats next;
    for (const PendingProductImageUpload& entry : entries) {
        if (entry.isDraft())
            ++next.drafts;
        else if (entry.isFailed())
            ++next.failed;
        else
            ++next.pending;
    }
    // Part of the comparison below, so the start and end of a run are signalled even when the
    // counts stay the same.
    next.processing = m_processing;
    if (next == m_stats)
        return;
    // Stored before the signal, so a slot that reads it gets the new counts.
    m_stats = next;
    emit statsChanged();
}

void PendingProductImageUploadService::refreshStats()
{
    refreshStats(loadQueue());
}

QCoro::Task<QString> PendingProductImageUploadService::createDraft(QByteArray bytes, QString storeId)
{
    const QString action = QStringLiteral("Pending image upload drafts");
    m_services.database.requireLive(action);
    co_await ensureInitialized();
    // Repeated because the wait above may have let a demo begin.
    m_services.database.requireLive(action);
    if (storeId.isEmpty())
        throw DatabaseError::state(QStringLiteral("No active store found for pending image upload draft"));

    const Timestamp now = m_services.clock.now();
    auto id = std::make_shared<QString>();
    const Change append = [&](QList<PendingProductImageUpload>& entries) {
        // Ids are the creation time; two drafts of one microsecond still get their own.
        qint64 micros = now.microsecondsSinceEpoch();
        QSet<QString> taken;
        for (const PendingProductImageUpload& entry : std::as_const(entries))
            taken.insert(entry.id);
        // With 1000 and 1001 already taken, a draft made at 1000 gets 1002.
        while (taken.contains(QString::number(micros)))
            ++micros;
        PendingProductImageUpload draft;
        draft.id = QString::number(micros);
        draft.storeId = storeId;
        draft.imageBase64 = QString::fromLatin1(bytes.toBase64());
        draft.lastAttemptAt = now;
        draft.createdAt = now;
        entries << draft;
        *id = draft.id;
        return true;
    };
    co_await change(append);
    qInfo().noquote() << QStringLiteral("🖼️ PendingImageQueue: Draft created ") + *id;
    co_return QString(*id);
}

QCoro::Task<> PendingProductImageUploadService::attachDraftToProduct(QString draftId, QString productId,
                                                                     std::optional<QString> storeId)
{
    const QString action = QStringLiteral("Pending image upload attachment");
    m_services.database.requireLive(action);
    co_await ensureInitialized();
    m_services.database.requireLive(action);
    // The store given wins, then the active one, then the user's own id. If all are missing the
    // text is empty and the draft is matched by its id alone.
    const QString store = storeId ? *storeId
                                  : m_services.activeStore.storeId().value_or(
                                        m_services.activeStore.signedInUserId().value_or(QString()));
    const Timestamp now = m_services.clock.now();
    bool found = false;
    const Change link = [&](QList<PendingProductImageUpload>& entries) {
        for (PendingProductImageUpload& entry : entries) {
            if (entry.id != draftId || (!store.isEmpty() && entry.storeId != store))
                continue;
            entry.productId = productId;
            entry.attempts = 0;
            entry.lastError.reset();
            // Restarts the wait from the moment of linking: at 0 attempts it is 1 s, so a run
            // started at once usually skips the entry and sets the timer for the rest. The new
            // time also stops a run in progress from applying an older outcome to it.
            entry.lastAttemptAt = now;
            found = true;
            return true;
        }
        return false;
    };
    co_await change(link);
    // An unknown draft is only logged; the caller sees a normal return.
    if (!found) {
        qInfo().noquote() << QStringLiteral("⚠️ PendingImageQueue: Draft not found: ") + draftId;
        co_return;
    }
    qInfo().noquote() << QStringLiteral("🖼️ PendingImageQueue: Draft %1 linked to product %2").arg(draftId, productId);
    if (m_services.connectivity.isOnline())
        startRun();
}

QCoro::Task<> PendingProductImageUploadService::retryFailedUploads()
{
    const QString action = QStringLiteral("Pending image upload retries");
    m_services.database.requireLive(action);
    co_await ensureInitialized();
    m_services.database.requireLive(action);
    const Timestamp now = m_services.clock.now();
    const Change reset = [now](QList<PendingProductImageUpload>& entries) {
        bool changed = false;
        for (PendingProductImageUpload& entry : entries) {
            // Entries with attempts left keep their count and their current wait.
            if (entry.attempts < PendingProductImageUpload::maxAttempts)
                continue;
            entry.attempts = 0;
            entry.lastError.reset();
            entry.lastAttemptAt = now;
            changed = true;
        }
        return changed;
    };
    co_await change(reset);
    // Not forced, so the entries just reset still wait their first second. Offline nothing is
    // started, and the next online report does it.
    if (m_services.connectivity.isOnline())
        co_await processPendingUploads(false);
}

void PendingProductImageUploadService::startRun()
{
    startUnobserved(processPendingUploads(false));
}

QCoro::Task<> PendingProductImageUploadService::processPendingUploads(bool force)
{
    // Checked before initialising, so a demo does not open the device store from here.
    if (m_services.database.isDemo())
        co_return;
    co_await ensureInitialized();
    // A second caller returns at once instead of waiting for the current run. Nothing suspends
    // between this test and setting m_processing, so two callers on one thread cannot both pass.
    if (m_services.database.isDemo() || m_processing || m_services.connectivity.isOffline()) {
        refreshStats();
        co_return;
    }
    m_processing = true;
    refreshStats();
    try {
        co_await runOnce(force);
    } catch (...) {
        // Without this reset a run that threw would block the later ones.
        m_processing = false;
        refreshStats();
        throw;
    }
    m_processing = false;
    refreshStats();
}

QCoro::Task<> PendingProductImageUploadService::runOnce(bool force)
{
    // A snapshot taken without the turn, so drafts can be added and linked during slow uploads.
    // Outcomes are gathered by id and merged into the list as it stands at the end.
    const QList<PendingProductImageUpload> loaded = loadQueue();
    if (loaded.isEmpty())
        co_return;
    QHash<QString, Outcome> outcomes;
    std::optional<qint64> shortestWait;
    const auto lowerWait = [&shortestWait](qint64 wait) {
        shortestWait = shortestWait ? std::min(*shortestWait, wait) : wait;
    };
    for (const PendingProductImageUpload& entry : loaded) {
        if (m_services.database.isDemo())
            co_return;
        if (!entry.isRetryable())
            continue;
        // After 2 attempts the wait is 4000 ms; if the last try was 1500 ms ago, the entry is
        // skipped and 2500 ms is offered as the next wait.
        const qint64 backoff = backoffMs(entry.attempts);
        const qint64 elapsed = m_services.clock.nowMilliseconds() - entry.lastAttemptAt.millisecondsSinceEpoch();
        if (!force && elapsed < backoff) {
            lowerWait(backoff - elapsed);
            continue;
        }
        try {
            co_await uploadAndAttach(entry);
            outcomes.insert(entry.id, Outcome{entry, std::nullopt});
        } catch (...) {
            // A failure caused by the switch to a demo is not counted as an attempt.
            if (m_services.database.isDemo())
                co_return;
            PendingProductImageUpload failed = entry;
            failed.attempts += 1;
            failed.lastAttemptAt = m_services.clock.now();
            failed.lastError = errorText(std::current_exception());
            outcomes.insert(entry.id, Outcome{entry, failed});
            // Uses the raised count, so the first failure waits 2 s. A fifth failure adds its wait
            // too, but leads to no timer unless some entry is still retryable.
            lowerWait(backoffMs(failed.attempts));
            qInfo().noquote() << QStringLiteral("⚠️ PendingImageQueue: upload failed for %1 (attempt %2/%3): %4")
                                     .arg(*entry.productId)
                                     .arg(failed.attempts)
                                     .arg(PendingProductImageUpload::maxAttempts)
                                     .arg(*failed.lastError);
        }
    }
    if (m_services.database.isDemo())
        co_return;

    bool anyRetryable = false;
    // Only entries still as the run found them take its outcome; one relinked meanwhile is
    // newer than the run.
    const Change applyOutcomes = [&outcomes, &anyRetryable](QList<PendingProductImageUpload>& entries) {
        bool changed = false;
        // The index moves on only for entries that stay, since removing one brings the next to the
        // same place.
        for (qsizetype i = 0; i < entries.size();) {
            const auto outcome = outcomes.constFind(entries.at(i).id);
            const PendingProductImageUpload& stored = entries.at(i);
            if (outcome != outcomes.constEnd() && stored.productId == outcome->before.productId
                && stored.attempts == outcome->before.attempts && stored.lastAttemptAt == outcome->before.lastAttemptAt) {
                changed = true;
                if (!outcome->after) {
                    entries.removeAt(i);
                    continue;
                }
                entries[i] = *outcome->after;
            }
            // Reads the list again to see a replaced entry in its new state; entries added during
            // the run count as well.
            anyRetryable = anyRetryable || entries.at(i).isRetryable();
            ++i;
        }
        return changed;
    };
    co_await change(applyOutcomes);
    // Retryable entries that joined during the run may have left no wait behind, and then the
    // default is used.
    if (!anyRetryable || !m_services.connectivity.isOnline())
        cancelRetry();
    else
        scheduleRetry(shortestWait.value_or(defaultRetryMs));
}

void PendingProductImageUploadService::cancelRetry()
{
    m_retry.reset();
}

void PendingProductImageUploadService::scheduleRetry(qint64 milliseconds)
{
    // Dropping the earlier timer first keeps at most one waiting.
    cancelRetry();
    if (m_services.database.isDemo())
        return;
    const auto wait = std::chrono::milliseconds(std::clamp(milliseconds, shortestRetryMs, longestRetryMs));
    m_retry = m_services.clock.callAfter(wait, [this] {
        // The timer has fired, so its handle is dropped before a run can set a new one. If the
        // device is offline, the next online report starts the run instead.
        m_retry.reset();
        if (m_services.connectivity.isOnline())
            startRun();
    });
}

QCoro::Task<QString> PendingProductImageUploadService::resolveStoreIdForProduct(QString storeId, QString productId)
{
    QStringList candidates;
    // Tried in this order without blanks or repeats: entry store A, active store A and user B give
    // A, then B.
    const QStringList wanted{storeId, m_services.activeStore.storeId().value_or(QString()),
                             m_services.activeStore.signedInUserId().value_or(QString())};
    for (const QString& candidate : wanted) {
        if (!candidate.isEmpty() && !candidates.contains(candidate))
            candidates << candidate;
    }
    for (const QString& candidate : std::as_const(candidates)) {
        // Stands outside the try block, so this refusal reaches the caller instead of counting as
        // a failed read.
        if (m_services.database.isDemo())
            throw DatabaseError::state(QStringLiteral(
                "Pending image product lookup is unavailable in the local demo. No external request was sent."));
        try {
            const DocumentReference product =
                m_services.database.database().doc(QStringLiteral("users/%1/products/%2").arg(candidate, productId));
            const DocumentSnapshot snapshot = co_await product.get();
            if (snapshot.exists())
                co_return QString(candidate);
        } catch (...) {
            // A read that fails counts as not found there.
        }
    }
    // Found nowhere, so the entry's own store is used, and the product update decides whether the
    // attempt succeeds.
    co_return QString(storeId);
}

QCoro::Task<> PendingProductImageUploadService::uploadAndAttach(PendingProductImageUpload entry)
{
    const QString action = QStringLiteral("Pending image uploads");
    // Repeated after the waits below, so a demo that begins midway stops the next request.
    m_services.database.requireLive(action);
    // Keeps the access to productId below valid; runOnce already passes only linked entries.
    if (entry.isDraft())
        co_return;
    const QString productId = *entry.productId;
    const std::optional<QString> uid = m_services.activeStore.signedInUserId();
    if (!uid || uid->isEmpty())
        throw DatabaseError::state(QStringLiteral("Cannot sync pending image: not signed in"));
    const QString store = co_await resolveStoreIdForProduct(entry.storeId, productId);
    m_services.database.requireLive(action);

    const QByteArray bytes = QByteArray::fromBase64(entry.imageBase64.toLatin1());
    // The file goes under the signed-in user, while the product may belong to another store id.
    // The time in the name gives a later try its own file.
    const QString path = QStringLiteral("users/%1/products/product_%2_%3.jpg")
                             .arg(*uid, productId, QString::number(m_services.clock.nowMilliseconds()));
    StorageMetadata metadata;
    metadata.contentType = QStringLiteral("image/jpeg");
    QCoro::Task<StorageMetadata> upload = storage().putData(path, bytes, metadata);
    // The limit keeps a stalled upload from holding m_processing, which would turn away later
    // runs.
    co_await withTimeout(std::move(upload), uploadLimit, m_services.clock);
    m_services.database.requireLive(action);
    QCoro::Task<QString> addressRequest = storage().getDownloadUrl(path);
    const QString address = co_await withTimeout(std::move(addressRequest), addressLimit, m_services.clock);
    m_services.database.requireLive(action);

    const QVariantMap fields{{QStringLiteral("imageUrl"), address},
                             {QStringLiteral("updatedAt"), QVariant::fromValue(m_services.clock.now())}};
    const DocumentReference product =
        m_services.database.database().doc(QStringLiteral("users/%1/products/%2").arg(store, productId));
    // Only the address and the time are changed. If this fails, the entry stays queued and a later
    // try uploads the image again.
    co_await product.update(fields);
    qInfo().noquote() << QStringLiteral("✅ PendingImageQueue: synced image for product ") + productId;
}
