#pragma once
#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QVariantMap>

class AppDatabase;
class Clock;

// One step a user took before an error, kept in memory for the console.
struct Breadcrumb
{
    QDateTime at;
    QString category;
    QString message;

    friend bool operator==(const Breadcrumb&, const Breadcrumb&) = default;
};

// The console's figures over the last 24 hours: screen load times and network calls (whatever
// `screen_performance` and `network_metrics` hold; nothing here writes them) and the share of
// users without a critical error. Each reader has a fixed fallback on failure.
class PerformanceService
{
public:
    PerformanceService(const AppDatabase& database, const Clock& clock);

    QCoro::Task<QVariantMap> getScreenPerformanceSummary();
    QCoro::Task<QVariantMap> getCrashFreeStats();
    QCoro::Task<QVariantMap> getNetworkHealthSummary();

    QList<Breadcrumb> getBreadcrumbs() const { return m_breadcrumbs; }
    void clearBreadcrumbs() { m_breadcrumbs.clear(); }

private:
    QVariant since() const;

    const AppDatabase& m_database;
    const Clock& m_clock;
    QList<Breadcrumb> m_breadcrumbs;
};
