#include "router/router.h"

namespace {

QString kindName(RouteKind kind)
{
    return kind == RouteKind::Quiet ? QStringLiteral("quiet") : QStringLiteral("plain");
}

QVariantMap pageForView(const RoutePage& page)
{
    return {
        {"key", page.key},
        {"location", page.location},
        {"kind", kindName(page.kind)},
        {"screen", page.screen.screen},
        {"arguments", page.screen.arguments},
        {"error", page.error},
    };
}

}

Router::Router(const QList<RouteEntry>& table, Redirect redirect, QObject* parent, int redirectLimit)
    : NavigationTarget(parent), m_table(table), m_redirect(std::move(redirect)), m_redirectLimit(redirectLimit)
{
}

Router::Resolution Router::resolve(const QString& location, const QVariant& extra)
{
    Resolution result;
    QString current = location;
    auto follow = [&](const QString& next) {
        result.redirects.append(next);
        current = next;
        return result.redirects.size() <= m_redirectLimit;
    };
    for (;;) {
        result.state = RouteState{RouteLocation::parse(current), {}, extra};
        result.match = {};
        if (m_redirect) {
            const std::optional<QString> next = m_redirect(result.state);
            if (next && *next != current && *next != result.state.location.full()) {
                if (!follow(*next))
                    break;
                continue;
            }
        }
        result.match = matchRoute(m_table, result.state.location.path);
        if (!result.match.matched()) {
            result.errorText = QStringLiteral("Page not found: ") + result.state.location.full();
            return result;
        }
        result.state.pathParameters = result.match.parameters;
        if (result.match.route->kind != RouteKind::Redirect)
            return result;
        if (!follow(result.match.route->redirectTo(result.state)))
            break;
    }
    result.match = {};
    result.state = RouteState{RouteLocation::parse(location), {}, extra};
    result.errorText = QStringLiteral("Too many redirects: ") + location + QStringLiteral(" => ")
        + result.redirects.join(QStringLiteral(" => "));
    return result;
}

RoutePage Router::pageFor(const Resolution& resolution)
{
    RoutePage page;
    page.key = m_nextKey++;
    page.location = resolution.state.location.full();
    page.extra = resolution.state.extra;
    if (!resolution.match.matched()) {
        page.error = true;
        page.screen = {QStringLiteral("ErrorPage"), {{"text", resolution.errorText}}};
        return page;
    }
    const RouteEntry& route = *resolution.match.route;
    page.kind = route.kind;
    page.screen = route.screenFor(resolution.state);
    if (route.kind == RouteKind::Plain && !resolution.match.shell)
        page.name = resolution.match.pattern;
    return page;
}

void Router::replaceWith(const Resolution& resolution)
{
    const RouteEntry* shell = resolution.match.shell;
    RoutePage page = pageFor(resolution);
    if (shell && !m_stack.isEmpty() && m_stack.last().shell == shell) {
        // The frame stays while the location moves among its own routes.
        RootPage frame = m_stack.takeLast();
        frame.shellPages = {page};
        m_stack = {frame};
        emit changed();
        return;
    }
    RootPage root;
    if (shell) {
        root.shell = shell;
        root.page.key = m_nextKey++;
        root.page.kind = RouteKind::Plain;
        root.page.screen = {shell->screen, {}};
        root.shellPages = {page};
    } else {
        root.page = page;
    }
    m_stack = {root};
    emit changed();
    emit rootPageShown(root.page.name);
}

void Router::go(const QString& location, const QVariant& extra)
{
    replaceWith(resolve(location, extra));
}

void Router::push(const QString& location, const QVariant& extra)
{
    const Resolution resolution = resolve(location, extra);
    const RouteEntry* shell = resolution.match.shell;
    if (shell && !m_stack.isEmpty() && m_stack.last().shell == shell) {
        m_stack.last().shellPages.append(pageFor(resolution));
        emit changed();
        return;
    }
    if (m_stack.isEmpty()) {
        replaceWith(resolution);
        return;
    }
    RootPage root;
    if (shell) {
        root.shell = shell;
        root.page.key = m_nextKey++;
        root.page.screen = {shell->screen, {}};
        root.shellPages = {pageFor(resolution)};
    } else {
        root.page = pageFor(resolution);
    }
    m_stack.append(root);
    emit changed();
    emit rootPageShown(root.page.name);
}

bool Router::pop()
{
    if (m_stack.isEmpty())
        return false;
    if (m_stack.last().shellPages.size() > 1) {
        m_stack.last().shellPages.removeLast();
        emit changed();
        return true;
    }
    if (m_stack.size() < 2)
        return false;
    m_stack.removeLast();
    emit changed();
    emit rootPageShown(m_stack.last().page.name);
    return true;
}

void Router::refresh()
{
    const RoutePage* page = currentPage();
    if (!page)
        return;
    const QString before = page->location;
    const Resolution resolution = resolve(before, page->extra);
    if (!resolution.redirects.isEmpty())
        replaceWith(resolution);
}

QString Router::location() const
{
    const RoutePage* page = currentPage();
    return page ? page->location : QString();
}

bool Router::canPop() const
{
    return !m_stack.isEmpty() && (m_stack.size() > 1 || m_stack.last().shellPages.size() > 1);
}

const RoutePage* Router::currentPage() const
{
    return m_stack.isEmpty() ? nullptr : &m_stack.last().top();
}

QVariantMap Router::currentForView() const
{
    if (m_stack.isEmpty())
        return {};
    const RootPage& root = m_stack.last();
    QVariantMap view = pageForView(root.top());
    view.insert("frame", root.shell ? root.shell->screen : QString());
    view.insert("frameKey", root.shell ? root.page.key : 0);
    return view;
}
