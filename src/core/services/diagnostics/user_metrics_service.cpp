/*
 * Writes a small activity record (time, app version, platform) into the signed-in user's document.
 * trackActivity works out whose document to use, merges the stamp into it and hands a failure to
 * the error log as a warning. The version text is ready from construction, so tracking does not
 * depend on initialize having run.
 */
#include "core/services/diagnostics/user_metrics_service.h"

#include "core/config/build_info.h"
#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "core/data/db/app_field_value.h"
#include "core/platform/identity_service.h"
#include "core/services/diagnostics/error_logging_service.h"
#include "core/utils/error_text.h"
#include "core/utils/platform_name.h"

#include <QDebug>

namespace {

QString buildVersionText()
{
    return QString::fromUtf8(BuildInfo::version) + QLatin1Char('+') + QString::fromUtf8(BuildInfo::buildNumber);
}

}

UserMetricsService::UserMetricsService(const AppDatabase& database, const ActiveStoreManager& activeStore,
                                       ErrorLoggingService& errorLog, QObject* parent)
    : QObject(parent),
      m_database(database),
      m_activeStore(activeStore),
      m_errorLog(errorLog),
      m_versionText(buildVersionText())
{
}

QCoro::Task<> UserMetricsService::initialize()
{
    // The version information is the build's own: it cannot be missing.
    m_versionText = buildVersionText();
    // Makes the function a coroutine; there is nothing to wait for, so the task is complete on
    // return.
    co_return;
}

// Ends quietly in a demo or when no user is known. Errors are caught here, so a caller that awaits
// this does not have to handle a failed write.
QCoro::Task<> UserMetricsService::trackActivity()
{
    if (m_database.isDemo())
        co_return;
    // The signed-in user's own document: a member may not write the store's.
    QString target = m_activeStore.signedInUserId().value_or(QString());
    // The store manager's user id comes first; the identity service is asked only when that is
    // empty and setIdentity has supplied one.
    if (target.isEmpty() && m_identity) {
        if (const IdentityService::MaybeUser user = m_identity->currentUser())
            target = user->uid;
    }
    if (target.isEmpty())
        co_return;
    try {
        const Database db = m_database.database();
        // The time is filled in by the server, so a wrong device clock does not affect it.
        const QVariantMap stamp{
            {QStringLiteral("activity"), QVariantMap{{QStringLiteral("lastActiveAt"), AppFieldValue::serverTimestamp(db)},
                                                     {QStringLiteral("appVersion"), m_versionText},
                                                     {QStringLiteral("platform"), storedPlatformName()}}}};
        // Merging keeps the other fields of the user's document; a plain set would replace the
        // document with the stamp alone.
        co_await db.collection(QStringLiteral("users")).doc(target).set(stamp, SetOptions::merged());
        qInfo().noquote() << "📊 UserMetrics: Activity tracked";
    } catch (...) {
        const QString failure = errorText(std::current_exception());
        qInfo().noquote() << QStringLiteral("❌ UserMetrics: Failed to track activity: ") + failure;
        const QVariantMap context{{QStringLiteral("context"), QStringLiteral("trackActivity")}};
        m_errorLog.logError(failure, context, std::nullopt, ErrorSeverity::warning);
    }
}
