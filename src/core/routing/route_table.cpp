/*
 * Describes routes as a tree of entries and finds the one that covers a path. The factory
 * functions build the entries; matchRoute() cuts the path into segments once and walks the tree
 * depth first, joining each child's path to its parent's pattern. The match points into the table
 * it was given, so that table must stay alive and unchanged while the match is in use.
 */
#include "core/routing/route_table.h"

#include <QUrl>

namespace {

QStringList segments(const QString& path)
{
    // Empty parts are dropped: "/a//b/" splits like "/a/b", and "/" has no segments at all.
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

QString joinPattern(const QString& parent, const QString& child)
{
    // A child starting with "/" is taken as absolute: under "/a", "b" becomes "/a/b" but "/b"
    // stays "/b".
    if (child.startsWith(QLatin1Char('/')) || parent.isEmpty())
        return child;
    return parent.endsWith(QLatin1Char('/')) ? parent + child : parent + QLatin1Char('/') + child;
}

bool matchPattern(const QString& pattern, const QStringList& pathSegments, QHash<QString, QString>& parameters)
{
    const QStringList patternSegments = segments(pattern);
    if (patternSegments.size() != pathSegments.size())
        return false;
    // Collected aside, so a pattern that fails halfway leaves the caller's parameters untouched.
    QHash<QString, QString> found;
    for (qsizetype i = 0; i < patternSegments.size(); ++i) {
        const QString& expected = patternSegments[i];
        if (expected.startsWith(QLatin1Char(':')))
            found.insert(expected.mid(1), QUrl::fromPercentEncoding(pathSegments[i].toUtf8()));
        else if (expected != pathSegments[i])
            return false;
    }
    parameters = std::move(found);
    return true;
}

RouteMatch matchIn(const QList<RouteEntry>& entries, const QStringList& path, const QString& parentPattern,
                   const RouteEntry* shell)
{
    // The first match in table order wins, so a fixed "/items/new" has to stand before
    // "/items/:id".
    for (const RouteEntry& entry : entries) {
        if (entry.kind == RouteKind::Shell) {
            // A shell adds nothing to the pattern, so its routes join the outer parent. With
            // nested shells the innermost one is reported.
            RouteMatch inner = matchIn(entry.routes, path, parentPattern, &entry);
            if (inner.matched())
                return inner;
            continue;
        }
        const QString pattern = joinPattern(parentPattern, entry.path);
        RouteMatch match;
        if (matchPattern(pattern, path, match.parameters)) {
            match.shell = shell;
            match.route = &entry;
            match.pattern = pattern;
            return match;
        }
        if (!entry.routes.isEmpty()) {
            RouteMatch child = matchIn(entry.routes, path, pattern, shell);
            if (child.matched())
                return child;
        }
    }
    return {};
}

}

RouteEntry RouteEntry::plain(QString path, QString screen, Builder build)
{
    RouteEntry entry;
    entry.path = std::move(path);
    entry.kind = RouteKind::Plain;
    entry.screen = std::move(screen);
    entry.build = std::move(build);
    return entry;
}

RouteEntry RouteEntry::quiet(QString path, QString screen, Builder build)
{
    RouteEntry entry = plain(std::move(path), std::move(screen), std::move(build));
    entry.kind = RouteKind::Quiet;
    return entry;
}

RouteEntry RouteEntry::redirect(QString path, Target target)
{
    RouteEntry entry;
    entry.path = std::move(path);
    entry.kind = RouteKind::Redirect;
    entry.redirectTo = std::move(target);
    return entry;
}

RouteEntry RouteEntry::redirect(QString path, QString fixedTarget)
{
    return redirect(std::move(path), [fixedTarget](const RouteState&) { return fixedTarget; });
}

RouteEntry RouteEntry::shell(QString frame, QList<RouteEntry> routes)
{
    RouteEntry entry;
    entry.kind = RouteKind::Shell;
    entry.screen = std::move(frame);
    entry.routes = std::move(routes);
    return entry;
}

RouteEntry RouteEntry::withChildren(QList<RouteEntry> children) &&
{
    routes = std::move(children);
    return std::move(*this);
}

RouteScreen RouteEntry::screenFor(const RouteState& state) const
{
    // A builder takes precedence over the fixed screen name and may choose another screen.
    if (build)
        return build(state);
    return {screen, {}};
}

RouteMatch matchRoute(const QList<RouteEntry>& table, const QString& path)
{
    return matchIn(table, segments(path), QString(), nullptr);
}
