#pragma once
#include "core/routing/navigation_target.h"
#include "core/routing/route_table.h"

#include <QObject>
#include <QVariantMap>
#include <optional>

// One page on a navigator.
struct RoutePage
{
    int key = 0;
    QString location;                  // full location (path and query)
    RouteKind kind = RouteKind::Plain; // Plain or Quiet
    QString name;                      // the root navigator's name: the pattern of a plain top-level page
    RouteScreen screen;
    QVariant extra;
    bool error = false;
};

// A page of the root navigator: a page of its own, or a shell frame with its own navigator.
struct RootPage
{
    RoutePage page;              // for a shell, the frame (its screen is the frame)
    const RouteEntry* shell = nullptr;
    QList<RoutePage> shellPages; // the shell's navigator, top last

    const RoutePage& top() const { return shellPages.isEmpty() ? page : shellPages.last(); }
};

// The router engine: an ordered table, one top-level redirect run before every location stands
// (and again on refresh), route redirects, at most `redirectLimit` redirects per navigation, an
// error page for what matches nothing, shells with navigators of their own, and a signal that
// names each page the root navigator comes to show.
class Router : public NavigationTarget
{
    Q_OBJECT
    Q_PROPERTY(QString location READ location NOTIFY changed)
    Q_PROPERTY(QVariantMap current READ currentForView NOTIFY changed)
    Q_PROPERTY(bool canPop READ canPop NOTIFY changed)
public:
    // Answers a new location for a location that should not stand, or nothing.
    using Redirect = std::function<std::optional<QString>(const RouteState&)>;

    static constexpr int defaultRedirectLimit = 5;

    Router(const QList<RouteEntry>& table, Redirect redirect, QObject* parent = nullptr,
           int redirectLimit = defaultRedirectLimit);

    // Replaces every page with the one the location resolves to.
    Q_INVOKABLE void go(const QString& location, const QVariant& extra = {}) override;
    // Puts the page above the current one (inside the current shell when the route is one of its own).
    Q_INVOKABLE void push(const QString& location, const QVariant& extra = {}) override;
    // False when only one page is left.
    Q_INVOKABLE bool pop() override;
    // Runs the redirect again for the current location and follows it when it moves.
    Q_INVOKABLE void refresh();

    QString location() const override;
    bool canPop() const override;
    const QList<RootPage>& stack() const { return m_stack; }
    const RoutePage* currentPage() const;

    struct Resolution
    {
        RouteState state;            // of the location that stands
        RouteMatch match;
        QStringList redirects;       // every location moved to, in order
        QString errorText;           // set for the error page
    };
    // What a location ends on; runs the redirect (with whatever it records) but moves nothing.
    Resolution resolve(const QString& location, const QVariant& extra = {});

signals:
    // The name of the page the root navigator now shows (empty for unnamed pages or none).
    void rootPageShown(const QString& name);

private:
    RoutePage pageFor(const Resolution& resolution);
    void replaceWith(const Resolution& resolution);
    QVariantMap currentForView() const;

    const QList<RouteEntry>& m_table;
    Redirect m_redirect;
    int m_redirectLimit;
    QList<RootPage> m_stack;
    int m_nextKey = 1;
};
