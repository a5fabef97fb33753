#pragma once
#include "core/routing/route_location.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>

// How a matched route is shown.
enum class RouteKind {
    Plain,    // a page with the default transition, named by its pattern on the root navigator
    Quiet,    // a page without transition and without a name
    Redirect, // no page: the location moves on to a fixed target
    Shell,    // a frame with a navigator of its own around the page of the child that matched
};

// What a screen builder sees of a location that stands.
struct RouteState
{
    RouteLocation location;
    QHash<QString, QString> pathParameters;
    QVariant extra;

    QString parameter(const QString& name) const { return pathParameters.value(name); }
    QString queryValue(const QString& key) const { return location.queryValue(key); }
};

// The screen a route shows and the arguments it hands it.
struct RouteScreen
{
    QString screen;
    QVariantMap arguments;
};

struct RouteEntry
{
    using Builder = std::function<RouteScreen(const RouteState&)>;
    using Target = std::function<QString(const RouteState&)>;

    QString path;              // segments beginning ":" are parameters; child paths are relative
    RouteKind kind = RouteKind::Plain;
    QString screen;            // the screen shown, or the shell's frame
    Builder build;             // when the screen takes arguments or depends on the location
    Target redirectTo;         // route redirects only
    QList<RouteEntry> routes;  // a shell's routes, or a route's child routes

    static RouteEntry plain(QString path, QString screen, Builder build = {});
    static RouteEntry quiet(QString path, QString screen, Builder build = {});
    static RouteEntry redirect(QString path, Target target);
    static RouteEntry redirect(QString path, QString fixedTarget);
    static RouteEntry shell(QString frame, QList<RouteEntry> routes);
    RouteEntry withChildren(QList<RouteEntry> children) &&;

    RouteScreen screenFor(const RouteState& state) const;
};

// The first entry of a table whose pattern covers a whole path.
struct RouteMatch
{
    const RouteEntry* shell = nullptr; // the shell around the route, when there is one
    const RouteEntry* route = nullptr;
    QString pattern;                   // the route's full pattern
    QHash<QString, QString> parameters;

    bool matched() const { return route != nullptr; }
};

RouteMatch matchRoute(const QList<RouteEntry>& table, const QString& path);
