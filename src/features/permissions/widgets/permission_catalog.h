#pragma once
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// The permission vocabulary as QML sees it: the panels of the editors and the refusal text
// screens show in place of their content.
class PermissionCatalog : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int panelCount READ panelCount CONSTANT)
public:
    explicit PermissionCatalog(QObject* parent = nullptr) : QObject(parent) {}

    int panelCount() const;

    // The panel (a PermissionPanelDef) of the route's panel route, or null.
    Q_INVOKABLE QVariant panelForRoute(const QString& route) const;
    Q_INVOKABLE QString deniedViewMessage(const QString& route) const;
};
