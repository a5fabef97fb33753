#pragma once
#include "router/redirect_decision.h"
#include "core/routing/route_table.h"

#include <optional>

class RedirectSources;
class RoutePersistence;

// The router's redirect: reads the sources into one input, decides, and carries out what the
// decision asks for (the pending location, the last route).
class RouteDecision
{
public:
    struct Operators
    {
        QStringList builtInEmails;
        QString primaryEmail;
    };

    RouteDecision(const RedirectSources& sources, RoutePersistence& persistence, Operators operators,
                  QString startLocation);

    std::optional<QString> operator()(const RouteState& state);

    const std::optional<QString>& pendingLocation() const { return m_pending; }
    const QString& startLocation() const { return m_startLocation; }

private:
    RedirectInput inputFor(const RouteState& state) const;

    const RedirectSources& m_sources;
    RoutePersistence& m_persistence;
    Operators m_operators;
    QString m_startLocation;
    std::optional<QString> m_pending;
};
