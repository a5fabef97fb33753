#pragma once
#include "router/route_decision.h"
#include "router/route_persistence.h"
#include "router/router.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

class QJSEngine;
class QQmlEngine;
class RedirectSources;

// The application's single router for one engine, made on first use: the start location from
// the last route, the redirect decision, and a refresh whenever the sign-in state, the
// operator list or the member record changes.
class AppRouter : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QObject* router READ routerObject CONSTANT)
public:
    // `startLocation`: where to start instead of the last saved route.
    AppRouter(RedirectSources& sources, KeyValueStore* preferences, Clock& clock, RouteDecision::Operators operators,
              std::optional<QString> startLocation = std::nullopt, QObject* parent = nullptr);
    static AppRouter* create(QQmlEngine* engine, QJSEngine*);

    Router& router() { return *m_router; }
    QObject* routerObject() { return m_router.get(); }
    const RouteDecision& decision() const { return *m_decision; }

private:
    RoutePersistence m_persistence;
    std::unique_ptr<RouteDecision> m_decision;
    std::unique_ptr<Router> m_router;
};
