#pragma once
#include <QDateTime>
#include <QList>
#include <QString>

// One step a user took before an error, kept in memory for the console.
struct Breadcrumb
{
    QDateTime at;
    QString category;
    QString message;

    friend bool operator==(const Breadcrumb&, const Breadcrumb&) = default;
};

// The running app's breadcrumb trail, in memory. The console's performance figures are the
// cloud's functions' (nothing here writes `screen_performance` or `network_metrics`).
class PerformanceService
{
public:
    QList<Breadcrumb> getBreadcrumbs() const { return m_breadcrumbs; }
    void clearBreadcrumbs() { m_breadcrumbs.clear(); }

private:
    QList<Breadcrumb> m_breadcrumbs;
};
