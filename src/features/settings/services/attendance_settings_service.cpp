/*
 * Reads, follows and saves one settings document per store. The one-off read and the live stream
 * decode through the same settingsIn, which throws on a document it cannot read: fetch catches
 * that and falls back to a default model, while stream hands the function to mapStream. Saving
 * asks the guard first, then merges the model's map into the document and waits a bounded time for
 * the acknowledgement.
 */
#include "features/settings/services/attendance_settings_service.h"

#include "core/async/with_timeout.h"
#include "core/data/app_database.h"
#include "core/providers/stream_values.h"
#include "core/utils/error_text.h"
#include "domain/permissions/permission_action.h"
#include "features/permissions/services/module_mutation_guard.h"
#include "features/settings/settings_routes.h"

#include <QDebug>

#include <stdexcept>

namespace {

void logFetchError(const QString& error)
{
    qDebug().noquote() << QStringLiteral("⚠️ AttendanceSettingsService.fetch error: ") + error;
}

// Throws for a map that fromMap rejects instead of hiding it behind defaults, so each caller
// decides what an unreadable document means. No data and an empty map are not errors here: both
// give a default model.
AttendanceSettingsModel settingsIn(const DocumentSnapshot& snapshot)
{
    const std::optional<QVariantMap> data = snapshot.data();
    if (!data || data->isEmpty())
        return {};
    ReadResult<AttendanceSettingsModel> read = AttendanceSettingsModel::fromMap(*data);
    if (!read)
        throw std::runtime_error(read.error().toStdString());
    return read.take();
}

}  // namespace

AttendanceSettingsService::AttendanceSettingsService(const AppDatabase& database, const ModuleMutationGuard& guard,
                                                     Clock& clock)
    : m_database(database), m_guard(guard), m_clock(clock)
{
}

DocumentReference AttendanceSettingsService::document(const QString& storeId) const
{
    return m_database.database().doc(QStringLiteral("users/") + storeId + QStringLiteral("/settings/attendance"));
}

QCoro::Task<AttendanceSettingsModel> AttendanceSettingsService::fetch(QString storeId) const
{
    // The try covers the decoding as well as the read, since settingsIn throws too.
    try {
        const DocumentSnapshot snapshot = co_await document(storeId).get();
        co_return settingsIn(snapshot);
    } catch (...) {
        logFetchError(errorText(std::current_exception()));
    }
    co_return AttendanceSettingsModel();
}

SnapshotStream<AttendanceSettingsModel> AttendanceSettingsService::stream(const QString& storeId) const
{
    return mapStream<AttendanceSettingsModel>(document(storeId).snapshots(), &settingsIn);
}

// Both arguments are taken by value because the coroutine uses them after it has been suspended,
// when a caller's references might no longer hold.
QCoro::Task<> AttendanceSettingsService::save(QString storeId, AttendanceSettingsModel settings) const
{
    // Awaited outside the try below, whose catch-all would otherwise swallow the refusal and let
    // the save appear to finish.
    co_await m_guard.requireAction(SettingsRoutes::settings(), PermissionAction::update);
    const DocumentReference target = document(storeId);
    const QVariantMap data = settings.toFirestore(m_database.database());
    const SetOptions merge = SetOptions::merged();
    try {
        co_await withTimeout(target.set(data, merge), saveLimit, m_clock);
    } catch (...) {
        // Kept in the database's cache and sent when it can.
    }
    qDebug().noquote() << QStringLiteral("✅ Attendance settings saved for ") + storeId
                              + QStringLiteral(" (may be queued offline)");
}
