#pragma once
#include <QString>
#include <QUrlQuery>

// A location as the router sees it: the path and the query, without a fragment.
struct RouteLocation
{
    QString path;
    QUrlQuery query;

    static RouteLocation parse(const QString& location);

    // The path followed by "?" and the query when there is one.
    QString full() const;

    // Absent values give a null string.
    QString queryValue(const QString& key) const;
};
