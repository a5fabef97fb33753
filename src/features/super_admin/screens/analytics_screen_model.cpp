/*
 * Feeds the analytics page from three watched providers: statistics, feature use and platforms.
 * Attaching takes the handles and connects their changes to show(), which updates the screen's
 * status and emits the one signal that all properties share. The accessors then build their lists
 * from the providers at each read, so nothing is cached here. Before attaching, the handles are
 * empty, and the accessors have to cope with that.
 */
#include "features/super_admin/screens/analytics_screen_model.h"

#include "core/modules/service_set.h"
#include "core/providers/provider_scope.h"
#include "features/super_admin/models/monitoring_formats.h"
#include "features/super_admin/providers/monitoring_providers.h"

namespace F = MonitoringFormats;

namespace {

// The value becomes plain digits, without the shortening of formatNumber.
QVariantMap metric(const char* label, qint64 value, const char* caption, const char* icon, const QString& colour)
{
    return {{"label", label}, {"value", QString::number(value)}, {"caption", caption}, {"icon", icon}, {"colour", colour}};
}

}

AnalyticsScreenModel::AnalyticsScreenModel(QObject* parent) : ScreenModel(parent) {}

// Delegating first means the base and the handles are constructed before attachTo runs.
AnalyticsScreenModel::AnalyticsScreenModel(const ServiceSet& services, QObject* parent) : AnalyticsScreenModel(parent)
{
    attachTo(&services);
}

AnalyticsScreenModel::~AnalyticsScreenModel() = default;

void AnalyticsScreenModel::attach(const ServiceSet* services)
{
    if (!services)
        return;
    ProviderScope& scope = services->get<ProviderScope>();
    m_stats = scope.watch<AdminStatsProvider>();
    m_features = scope.watch<FeatureUsageProvider>();
    m_platforms = scope.watch<PlatformStatsProvider>();
    // The three handles have different provider types; the casts give the list one common pointer
    // type.
    for (ProviderBase* provider : {static_cast<ProviderBase*>(m_stats.get()), static_cast<ProviderBase*>(m_features.get()),
                                   static_cast<ProviderBase*>(m_platforms.get())})
        connect(provider, &ProviderBase::changed, this, &AnalyticsScreenModel::show);
    // A provider may already hold a result when it is watched, so the state is shown once without
    // waiting for a change.
    show();
}

void AnalyticsScreenModel::show()
{
    const Status stats = providerStatus(m_stats.get());
    // Only the statistics set the status of the whole screen; the other two sections report theirs
    // through their own properties. Reading `m_stats` is valid here because an empty handle gives
    // Loading, never Failed.
    setStatus(stats, stats == Status::Failed ? QStringLiteral("Error: ") + m_stats->errorText() : QString());
    emit changed();
}

void AnalyticsScreenModel::refresh()
{
    for (ProviderBase* provider : {static_cast<ProviderBase*>(m_stats.get()), static_cast<ProviderBase*>(m_features.get()),
                                   static_cast<ProviderBase*>(m_platforms.get())}) {
        // The page can ask for a refresh before services are attached, when the handles are empty.
        if (provider)
            provider->refresh();
    }
}

QVariantList AnalyticsScreenModel::activity() const
{
    // Ready implies a handle with a value and no error, which makes the read below valid. While
    // the statistics are loading the list is empty, even if an older value is still held.
    if (providerStatus(m_stats.get()) != Status::Ready)
        return {};
    const AdminStats& s = m_stats->value();
    return {metric("DAU", s.activeToday, "Daily Active Users", "today", F::blue),
            metric("WAU", s.activeThisWeek, "Weekly Active Users", "date_range", F::green),
            metric("MAU", s.activeThisMonth, "Monthly Active Users", "calendar_month", F::orange),
            metric("Total", s.totalUsers, "Total Registered", "people", F::purple)};
}

QVariantList AnalyticsScreenModel::growth() const
{
    if (providerStatus(m_stats.get()) != Status::Ready)
        return {};
    const AdminStats& s = m_stats->value();
    return {metric("New Users Today", s.newToday, "", "person_add", F::green),
            metric("New Users This Week", s.newThisWeek, "", "group_add", F::blue)};
}

ScreenModel::Status AnalyticsScreenModel::featuresStatus() const
{
    return providerStatus(m_features.get());
}

QString AnalyticsScreenModel::featuresError() const
{
    // The prefix is added whatever the state, so this text means something only while
    // featuresStatus is Failed.
    return m_features ? QStringLiteral("Error loading feature usage: ") + m_features->errorText() : QString();
}

QVariantList AnalyticsScreenModel::features() const
{
    if (!m_features)
        return {};
    struct Row
    {
        const char* key;
        const char* label;
        QString colour;
    };
    // The order here is the order on the page, and the keys must match those in the service's map.
    const QList<Row> rows{{"billing", "Billing", F::green},
                          {"products", "Menu Items", F::blue},
                          {"khata", "Customers (Khata)", F::orange},
                          {"reports", "Reports", F::purple},
                          {"settings", "Settings", F::grey}};
    QVariantList shown;
    for (const Row& row : rows) {
        const QVariant value = m_features->value().value(QLatin1String(row.key));
        // Nothing counts the use of Reports and Settings: they are not measured, not estimated.
        const bool measured = value.isValid() && !value.isNull();
        const double share = value.toDouble();
        shown.append(QVariantMap{{"label", row.label},
                                 {"share", measured ? F::shareText(share) : QStringLiteral("Not measured")},
                                 {"fill", measured ? F::shareFill(share) : 0.0},
                                 {"colour", row.colour},
                                 {"measured", measured}});
    }
    return shown;
}

ScreenModel::Status AnalyticsScreenModel::platformsStatus() const
{
    return providerStatus(m_platforms.get());
}

QString AnalyticsScreenModel::platformsError() const
{
    return m_platforms ? QStringLiteral("Error loading platform stats: ") + m_platforms->errorText() : QString();
}

QVariantList AnalyticsScreenModel::platforms() const
{
    if (!m_platforms)
        return {};
    QVariantList tiles;
    // Tiles keep the order of the service's pairs. Keys without a row of their own are not merged:
    // two such keys give two "Unknown" tiles, each with its own count.
    for (const auto& [key, count] : m_platforms->value()) {
        if (count <= 0)
            continue;
        QVariantMap tile = F::platform(key);
        // The count stays a number here, whereas metric() turns its value into text.
        tile.insert(QStringLiteral("count"), count);
        tiles.append(tile);
    }
    return tiles;
}
