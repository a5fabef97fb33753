#include "features/settings/services/attendance_settings_service.h"

#include "core/data/app_database.h"
#include "core/utils/error_text.h"

#include <QDebug>

AttendanceSettingsService::AttendanceSettingsService(const AppDatabase& database) : m_database(database) {}

QCoro::Task<AttendanceSettingsModel> AttendanceSettingsService::fetch(QString storeId) const
{
    AttendanceSettingsModel settings;
    try {
        const QString path = QStringLiteral("users/") + storeId + QStringLiteral("/settings/attendance");
        const DocumentSnapshot snapshot = co_await m_database.database().doc(path).get();
        const std::optional<QVariantMap> data = snapshot.data();
        if (data && !data->isEmpty()) {
            ReadResult<AttendanceSettingsModel> read = AttendanceSettingsModel::fromMap(*data);
            if (read)
                settings = read.take();
            else
                qDebug().noquote() << QStringLiteral("⚠️ AttendanceSettingsService.fetch error: ") + read.error();
        }
    } catch (...) {
        qDebug().noquote() << QStringLiteral("⚠️ AttendanceSettingsService.fetch error: ")
                                  + errorText(std::current_exception());
    }
    co_return settings;
}
