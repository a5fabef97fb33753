#pragma once
#include <QString>
#include <QUrlQuery>

// A location as the router sees it: the path and the query, without a fragment.
struct RouteLocation
{
    QString path;
    QUrlQuery query;

    static RouteLocation parse(const QString& location);
    // A path segment or query value made safe to carry, as a browser's encodeURIComponent: only
    // letters, digits and -_.!~*'() stay as they are, so a name holding "&", "?", "/" or "%"
    // stays one value.
    static QString encoded(const QString& text);

    // Appends key=value, the value as the screen is to receive it.
    RouteLocation& with(const QString& key, const QString& value);

    // The path followed by "?" and the query when there is one.
    QString full() const;

    // Absent values give a null string.
    QString queryValue(const QString& key) const;
};
