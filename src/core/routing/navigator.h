#pragma once
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <functional>

class NavigationTarget;
class QJSEngine;
class QQmlEngine;

// The one way a screen moves: `Navigator.go(OrdersRoutes.orders)`, `push`, `pop`, `canPop`, over
// the router the application lends its engine. Core knows no router; a page shown without one
// (a screen's own test) moves nowhere and says so.
class Navigator : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool canPop READ canPop NOTIFY changed)
    Q_PROPERTY(QString location READ location NOTIFY changed)
public:
    using Lender = std::function<NavigationTarget*()>;

    explicit Navigator(Lender lender, QObject* parent = nullptr);
    static Navigator* create(QQmlEngine* engine, QJSEngine*);
    // What the engine's navigator moves: asked on first use, so the router is made as late as before.
    static void lend(QQmlEngine& engine, Lender lender);

    Q_INVOKABLE void go(const QString& location, const QVariant& extra = {});
    Q_INVOKABLE void push(const QString& location, const QVariant& extra = {});
    Q_INVOKABLE bool pop();
    // Back one page, or to `fallback` when this page is the only one.
    Q_INVOKABLE void back(const QString& fallback);
    bool canPop();
    QString location();

signals:
    void changed();

private:
    NavigationTarget* target();

    Lender m_lender;
    QPointer<NavigationTarget> m_target;
};

// The engine's lender, kept as a child of the engine until its navigator asks.
class NavigatorLoan : public QObject
{
    Q_OBJECT
public:
    NavigatorLoan(QQmlEngine& engine, Navigator::Lender lender);

    Navigator::Lender lender;
};
