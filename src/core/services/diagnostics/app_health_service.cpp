#include "core/services/diagnostics/app_health_service.h"

#include "core/config/build_info.h"
#include "core/data/app_database.h"
#include "core/platform/identity_service.h"
#include "core/utils/clock.h"
#include "core/utils/error_text.h"
#include "core/utils/platform_name.h"

#include <QDebug>
#include <QPointer>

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

