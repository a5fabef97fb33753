#pragma once
#include <QList>
#include <QString>
#include <QVariantMap>

// One tab of the settings workspace, in the order of its side navigation. `body` is its QML file
// under screens/settings/; the permission centre judges it on `permissionRoute`, and an
// owner-only tab opens for the store's owner alone.
struct SettingsTab
{
    QString name;
    QString icon;
    QString label;
    QString title;
    QString permissionRoute;
    QString path;
    QString body;
    bool ownerOnly = true;
    bool hasSave = true;

    QVariantMap toMap() const;

    static const QList<SettingsTab>& all();
    // The tab of a route's name; "general" for any name it does not know.
    static const SettingsTab& named(const QString& name);
};
