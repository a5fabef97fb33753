#include "core/services/diagnostics/app_health_service.h"

#include "core/config/build_info.h"
#include "core/data/app_database.h"
#include "core/platform/identity_service.h"
#include "core/utils/clock.h"
#include "core/utils/error_text.h"
#include "core/utils/platform_name.h"

#include <QDebug>
#include <QPointer>

namespace {
constexpr qint64 healthWindowMicros = 24LL * 3600 * 1000000;
}

AppHealthService::AppHealthService(const AppDatabase& database, Clock& clock, QObject* parent)
    : QObject(parent), m_database(database), m_clock(clock), m_appVersion(QString::fromUtf8(BuildInfo::version))
{
}

void AppHealthService::markAppStart()
{
    m_processStart = m_clock.now();
}

QCoro::Task<> AppHealthService::initialize()
{
    if (m_started)
        co_return;
    m_started = true;
    const qint64 startupMs = m_processStart
                                 ? (m_clock.now().microsecondsSinceEpoch() - m_processStart->microsecondsSinceEpoch()) / 1000
                                 : 0;
    logStartupMetrics(startupMs);
}

QCoro::Task<> AppHealthService::logStartupMetrics(qint64 startupMs)
{
    try {
        const IdentityService::MaybeUser user = m_identity ? m_identity->currentUser() : std::nullopt;
        if (!user)
            co_return;
        const QVariantMap record{{QStringLiteral("startupTimeMs"), QVariant::fromValue<qint64>(startupMs)},
                                 {QStringLiteral("platform"), storedPlatformName()},
                                 {QStringLiteral("appVersion"), m_appVersion},
                                 {QStringLiteral("timestamp"), QVariant::fromValue(m_clock.now())},
                                 {QStringLiteral("isOnline"), true},
                                 {QStringLiteral("userId"), user->uid}};
        co_await m_database.database().collection(QStringLiteral("app_health")).add(record);
    } catch (...) {
        // A start record that cannot be written is not worth reporting.
    }
}

QCoro::Task<QVariantMap> AppHealthService::getHealthSummary()
{
    try {
        const Database db = m_database.database();
        const QVariant since = QVariant::fromValue(Timestamp::fromMicroseconds(m_clock.now().microsecondsSinceEpoch() - healthWindowMicros));
        const QuerySnapshot starts = co_await db.collection(QStringLiteral("app_health"))
                                         .where("timestamp", FilterOperator::IsGreaterThan, since)
                                         .limit(1000)
                                         .get();
        const QuerySnapshot errors = co_await db.collection(QStringLiteral("error_logs"))
                                         .where("timestamp", FilterOperator::IsGreaterThan, since)
                                         .limit(1000)
                                         .get();
        const qint64 sessions = starts.size();
        const qint64 errorCount = errors.size();
        qint64 totalStartup = 0;
        QVariantMap platforms;
        for (const DocumentSnapshot& start : starts.docs()) {
            const QVariantMap data = start.data().value_or(QVariantMap());
            const QVariant startup = data.value(QStringLiteral("startupTimeMs"));
            if (startup.isValid() && !startup.isNull()) {
                if (startup.metaType() != QMetaType::fromType<qint64>())
                    throw std::invalid_argument("startupTimeMs is not an integer");
                totalStartup += startup.toLongLong();
            }
            const QVariant platform = data.value(QStringLiteral("platform"));
            const QString name = platform.metaType() == QMetaType::fromType<QString>() ? platform.toString()
                                                                                       : QStringLiteral("unknown");
            platforms.insert(name, platforms.value(name).toLongLong() + 1);
        }
        const double errorRate = sessions > 0 ? double(errorCount) / double(sessions) * 100 : 0.0;
        const bool unhealthy = errorCount > 5 || errorRate >= 10;
        QVariantMap summary;
        summary.insert(QStringLiteral("status"), unhealthy ? QStringLiteral("unhealthy") : QStringLiteral("healthy"));
        summary.insert(QStringLiteral("uptimeHours"), QVariant::fromValue<qint64>(sessions > 0 ? 24 : 0));
        summary.insert(QStringLiteral("recentErrorCount"), errorCount);
        summary.insert(QStringLiteral("sessionsLast24h"), sessions);
        summary.insert(QStringLiteral("errorsLast24h"), errorCount);
        summary.insert(QStringLiteral("avgStartupTimeMs"), sessions > 0 ? double(totalStartup) / double(sessions) : 0.0);
        summary.insert(QStringLiteral("platformDistribution"), platforms);
        summary.insert(QStringLiteral("errorRate"), errorRate);
        co_return summary;
    } catch (...) {
        qInfo().noquote() << QStringLiteral("❌ Failed to get health summary: ") + errorText(std::current_exception());
        co_return QVariantMap();
    }
}
