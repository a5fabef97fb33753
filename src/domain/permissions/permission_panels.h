#pragma once
#include "domain/permissions/permission_map.h"

#include <QHash>
#include <QMetaType>
#include <QObject>
#include <QList>
#include <QString>
#include <QStringList>

// One panel of the permission editors; effective permission maps are keyed by panel routes.
struct PermissionPanelDef
{
    Q_GADGET
    Q_PROPERTY(QString route MEMBER route CONSTANT)
    Q_PROPERTY(QString description MEMBER description CONSTANT)
    Q_PROPERTY(QStringList scopes MEMBER scopes CONSTANT)
    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(QString infoText READ infoText CONSTANT)
public:
    QString route;
    QString description;   // may be empty; the scopes are shown instead
    QStringList scopes;

    // The label of the screen with the same route, or the route itself.
    QString label() const;
    // What the panel covers: its description, else its scopes joined with ", ".
    QString infoText() const;
};

Q_DECLARE_METATYPE(PermissionPanelDef)

// Folds routes onto panel routes and merges permission maps onto panels.
class PermissionPanels
{
public:
    // The 19 panels, in editor order. "/settings" is a screen but no panel: owner only.
    static const QList<PermissionPanelDef>& panels();
    // Exact route texts (no template matching) → panel route.
    static const QHash<QString, QString>& panelAliases();

    static QString resolvePanelRoute(const QString& route);
    // The panel of the route's panel route; nullptr when there is none.
    static const PermissionPanelDef* panelForRoute(const QString& route);
    static QString panelLabelForRoute(const QString& route);
    // The screen category of the panel route, or "Other".
    static QString panelCategoryForRoute(const QString& route);

    static PermissionMap normalizeToPanelPermissions(const PermissionMap& map,
                                                     bool ensureViewForMutations = true);
};
