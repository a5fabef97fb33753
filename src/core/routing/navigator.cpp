/*
 * Passes page moves from QML to a router obtained through a callback that is stored per engine.
 * Lending parks the callback on the engine, creating the singleton copies it, and the first move
 * or query calls it and keeps the router. Lending therefore has to come before QML first uses the
 * singleton, since a navigator already made keeps its own copy. Without a router, moves do nothing
 * but log a warning.
 */
#include "core/routing/navigator.h"

#include "core/routing/navigation_target.h"

#include <QDebug>
#include <QJSValue>
#include <QQmlEngine>

NavigatorLoan::NavigatorLoan(QQmlEngine& engine, Navigator::Lender lender)
    : QObject(&engine), lender(std::move(lender))
{
}

Navigator::Navigator(Lender lender, QObject* parent) : QObject(parent), m_lender(std::move(lender)) {}

Navigator* Navigator::create(QQmlEngine* engine, QJSEngine*)
{
    const auto* loan = engine->findChild<NavigatorLoan*>(QString(), Qt::FindDirectChildrenOnly);
    return new Navigator(loan ? loan->lender : Lender());
}

void Navigator::lend(QQmlEngine& engine, Lender lender)
{
    // Drops an earlier loan so that create can find only the new one; deleting null does nothing.
    delete engine.findChild<NavigatorLoan*>(QString(), Qt::FindDirectChildrenOnly);
    new NavigatorLoan(engine, std::move(lender));
}

NavigationTarget* Navigator::target()
{
    // The QPointer turns null when the router is destroyed, so the next call asks the lender
    // again, as it does after a lender that returned null.
    if (!m_target && m_lender) {
        m_target = m_lender();
        if (m_target)
            connect(m_target, &NavigationTarget::changed, this, &Navigator::changed);
    }
    if (!m_target)
        qWarning().noquote() << "⚠️ Navigator: no router on this engine";
    return m_target;
}

namespace {

// A page's object literal arrives as a script value; the routes read plain maps and lists.
QVariant plainExtra(const QVariant& extra)
{
    return extra.metaType() == QMetaType::fromType<QJSValue>() ? extra.value<QJSValue>().toVariant() : extra;
}

}  // namespace

void Navigator::go(const QString& location, const QVariant& extra)
{
    if (NavigationTarget* router = target())
        router->go(location, plainExtra(extra));
}

void Navigator::push(const QString& location, const QVariant& extra)
{
    if (NavigationTarget* router = target())
        router->push(location, plainExtra(extra));
}

bool Navigator::pop()
{
    NavigationTarget* router = target();
    return router && router->pop();
}

void Navigator::back(const QString& fallback)
{
    NavigationTarget* router = target();
    if (!router)
        return;
    if (router->canPop())
        router->pop();
    else
        router->go(fallback);
}

bool Navigator::canPop()
{
    NavigationTarget* router = target();
    return router && router->canPop();
}

QString Navigator::location()
{
    NavigationTarget* router = target();
    return router ? router->location() : QString();
}
