#pragma once
#include "features/menu/models/menu_template.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The menu templates for QML: each one's key, label, description, palette and theme.
class MenuDesigns : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QVariantList all READ all CONSTANT)
public:
    using QObject::QObject;

    static QVariantList all();
    // The template of the key (organic for any other value), described.
    Q_INVOKABLE static QVariantMap of(const QVariant& key);
};
