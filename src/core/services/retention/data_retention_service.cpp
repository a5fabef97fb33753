/*
 * Deletes old bills and expenses of the active store as the stored settings allow.
 * cleanupExpiredData passes its gates in order: a cut-off, the switch, a base path, a valid
 * database and ownership. Only then does it query each collection once and hand the documents
 * found to deleteInBatches. An exception during that work is logged and ends the run early.
 */
#include "core/services/retention/data_retention_service.h"

#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "core/data/db/database.h"
#include "core/data/db/query.h"
#include "core/data/db/timestamp.h"
#include "core/data/db/write_batch.h"
#include "core/data/offline_storage_service.h"
#include "core/utils/clock.h"
#include "core/utils/error_text.h"

#include <QDebug>

RetentionSettings RetentionSettings::read(const OfflineStorageService& settingsStore)
{
    RetentionSettings settings;
    // The default is an invalid QVariant, so an absent setting leaves retentionDays empty instead
    // of turning into a number.
    const QVariant days = settingsStore.setting(QStringLiteral("retention_days"), QVariant(), QMetaType::fromType<qint64>());
    if (days.isValid())
        settings.retentionDays = days.toLongLong();
    settings.autoCleanupEnabled =
        settingsStore.setting(QStringLiteral("auto_cleanup_enabled"), false, QMetaType::fromType<bool>()).toBool();
    return settings;
}

// m_period is the nearest thing to a label, not the basis of the cut-off: a stored 45 gives the
// days90 period, while cutoffDate still goes back 45 days.
DataRetentionService::DataRetentionService(const AppDatabase& database, const ActiveStoreManager& activeStore,
                                           Clock& clock, RetentionSettings settings)
    : m_database(database), m_activeStore(activeStore), m_clock(clock), m_settings(settings),
      m_period(RetentionPeriods::fromDays(settings.retentionDays.value_or(90)))
{
}

std::optional<QDateTime> DataRetentionService::cutoffDate() const
{
    // Zero and negative numbers, among them the -1 that stands for forever_, give no cut-off and
    // so no deletion.
    if (!m_settings.retentionDays || *m_settings.retentionDays <= 0)
        return std::nullopt;
    // The 64-bit arithmetic matters: 30 days are 2,592,000,000 ms, more than a 32-bit int holds.
    return m_clock.nowDateTime().addMSecs(-*m_settings.retentionDays * 24LL * 60 * 60 * 1000);
}

QCoro::Task<bool> DataRetentionService::ownsActiveStore(Database database) const
{
    if (m_database.isDemo())
        co_return true;
    const std::optional<QString> uid = m_activeStore.signedInUserId();
    const std::optional<QString> storeId = m_activeStore.storeId();
    if (!uid || uid->isEmpty() || !storeId)
        co_return false;
    // A store whose id equals the user's id is owned without a read; another store's document must
    // name the user as ownerUid.
    if (*storeId == *uid)
        co_return true;
    const DocumentSnapshot store = co_await database.doc(QStringLiteral("users/") + *storeId).get();
    // exists() comes first because data() is dereferenced right after it.
    co_return store.exists() && store.data()->value(QStringLiteral("ownerUid")) == QVariant(*uid);
}

QCoro::Task<int> DataRetentionService::cleanCollection(Database database, QString path, QDateTime cutoff) const
{
    // IsLessThan spares a document created exactly at the cut-off. Of 1000 expired bills,
    // successive runs would take 450, 450 and 100.
    const Query expired = database.collection(path)
                              .where(QStringLiteral("createdAt"), FilterOperator::IsLessThan,
                                     QVariant::fromValue(Timestamp::fromDateTime(cutoff)))
                              .limit(pageSize);
    const QuerySnapshot page = co_await expired.get();
    QList<DocumentReference> documents;
    for (const DocumentSnapshot& document : page.docs())
        documents.append(document.reference());
    const int deleted = co_await deleteInBatches(database, documents);
    co_return deleted;
}

QCoro::Task<CleanupResult> DataRetentionService::cleanupExpiredData() const
{
    CleanupResult result;
    const std::optional<QDateTime> cutoff = cutoffDate();
    const QString basePath = m_activeStore.basePath();
    if (!cutoff || !m_settings.autoCleanupEnabled || basePath.isEmpty())
        co_return result;
    const Database database = m_database.database();
    try {
        if (!database.isValid())
            co_return result;
        const bool owner = co_await ownsActiveStore(database);
        if (!owner)
            co_return result;
        // Each count is stored once its collection is done, so if the expenses then fail, the
        // result still reports the deleted bills.
        result.billsDeleted = co_await cleanCollection(database, basePath + QStringLiteral("/bills"), *cutoff);
        result.expensesDeleted = co_await cleanCollection(database, basePath + QStringLiteral("/expenses"), *cutoff);
        qDebug().noquote() << QStringLiteral("🧹 Cleanup: %1 bills, %2 expenses (dryRun=false, period=%3)")
                                  .arg(result.billsDeleted)
                                  .arg(result.expensesDeleted)
                                  .arg(RetentionPeriods::label(m_period));
    } catch (...) {
        qDebug().noquote() << QStringLiteral("🧹 Cleanup error: ") + errorText(std::current_exception());
    }
    co_return result;
}

// Given 1000 documents, this commits batches of 450, 450 and 100. If a commit throws, the batches
// before it stay committed and the caller gets no count.
QCoro::Task<int> DataRetentionService::deleteInBatches(Database database, QList<DocumentReference> documents)
{
    for (qsizetype start = 0; start < documents.size(); start += pageSize) {
        WriteBatch batch = database.batch();
        for (qsizetype index = start; index < std::min(documents.size(), start + pageSize); ++index)
            batch.remove(documents[index]);
        co_await batch.commit();
    }
    co_return int(documents.size());
}
