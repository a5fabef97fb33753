#pragma once
#include "core/data/db/document_reference.h"
#include "core/services/retention/retention_period.h"

#include <QCoroTask>
#include <QList>
#include <optional>

class ActiveStoreManager;
class AppDatabase;
class Clock;
class OfflineStorageService;
class Database;

struct CleanupResult
{
    int billsDeleted = 0;
    int expensesDeleted = 0;

    friend bool operator==(const CleanupResult&, const CleanupResult&) = default;
};

// What the clean-up may delete, as the device's settings hold it. Nothing is deleted unless a
// period was chosen ("retention_days") and "auto_cleanup_enabled" is true (absent: false).
struct RetentionSettings
{
    std::optional<qint64> retentionDays;
    bool autoCleanupEnabled = false;

    static RetentionSettings read(const OfflineStorageService& settingsStore);
};

// Deletes the active store's bills and expenses created before the retention cut-off, at most
// 450 of each per run, so a backlog goes over several starts. Only for the store's owner, and
// only when the settings allow it; the cut-off is the stored number of days before now.
// Reads and deletes go to the database in use (the demo's during a demo). Never fails.
class DataRetentionService
{
public:
    static constexpr int pageSize = 450;

    DataRetentionService(const AppDatabase& database, const ActiveStoreManager& activeStore, Clock& clock,
                         RetentionSettings settings);

    RetentionPeriod period() const { return m_period; }
    // Now less the stored days; nothing without a positive number of days.
    std::optional<QDateTime> cutoffDate() const;

    QCoro::Task<CleanupResult> cleanupExpiredData() const;
    // Deletes the documents in batches of 450, each committed and waited for; their number.
    static QCoro::Task<int> deleteInBatches(Database database, QList<DocumentReference> documents);

private:
    QCoro::Task<bool> ownsActiveStore(Database database) const;
    QCoro::Task<int> cleanCollection(Database database, QString path, QDateTime cutoff) const;

    const AppDatabase& m_database;
    const ActiveStoreManager& m_activeStore;
    Clock& m_clock;
    RetentionSettings m_settings;
    RetentionPeriod m_period;
};
