#pragma once
#include "core/providers/provider.h"
#include "core/widgets/screen_model.h"
#include "features/super_admin/models/admin_user.h"
#include "features/super_admin/services/admin_firestore_service.h"
#include "features/super_admin/services/monitoring_service.h"

#include <QList>
#include <QVariantMap>
#include <utility>

// One read of a console service as a provider: read when first watched, again on refresh, a
// new demo generation or another signed-in user (what one user was answered is not the next
// one's). Each figure is a type of its own.
template <typename Service, typename T, QCoro::Task<T> (Service::*Read)() const>
class ServiceReadProvider : public AsyncProvider<T>
{
protected:
    QCoro::Task<T> build(ProviderRef ref) override
    {
        ref.demoGeneration();
        ref.userId();
        const Service& service = ref.service<const Service>();
        co_return co_await (service.*Read)();
    }
};

using CrashFreeStatsProvider =
    ServiceReadProvider<MonitoringService, QVariantMap, &MonitoringService::getCrashFreeStats>;
using ScreenPerformanceProvider =
    ServiceReadProvider<MonitoringService, QVariantMap, &MonitoringService::getScreenPerformanceSummary>;
using NetworkHealthProvider =
    ServiceReadProvider<MonitoringService, QVariantMap, &MonitoringService::getNetworkHealthSummary>;
using UsageSummaryProvider = ServiceReadProvider<MonitoringService, QVariantMap, &MonitoringService::getUsageSummary>;
// The survey answers, by score.
using NpsResultsProvider =
    ServiceReadProvider<AdminFirestoreService, QList<QVariantMap>, &AdminFirestoreService::getNpsResults>;
using PlatformStatsProvider = ServiceReadProvider<AdminFirestoreService, QList<std::pair<QString, qint64>>,
                                                  &AdminFirestoreService::getPlatformStats>;
using FeatureUsageProvider =
    ServiceReadProvider<AdminFirestoreService, QVariantMap, &AdminFirestoreService::getFeatureUsageStats>;
using AdminStatsProvider = ServiceReadProvider<AdminFirestoreService, AdminStats, &AdminFirestoreService::getAdminStats>;
// The five newest store accounts.
using RecentUsersProvider =
    ServiceReadProvider<AdminFirestoreService, QList<AdminUser>, &AdminFirestoreService::getRecentUsers>;

// The store accounts registered in a period, one provider per period (its key from keyOf).
class AdminDashboardUsersProvider : public AsyncProvider<QList<AdminUser>>
{
public:
    static QVariant keyOf(const DayRange& range) { return QVariantList{range.start, range.end}; }

protected:
    QCoro::Task<QList<AdminUser>> build(ProviderRef ref) override;
};

// A provider's state as a section's status.
ScreenModel::Status providerStatus(const ProviderBase* provider);
