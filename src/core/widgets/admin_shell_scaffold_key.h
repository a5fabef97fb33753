#pragma once
#include <QObject>
#include <QtQml/qqmlregistration.h>

// The console's drawer as its pages reach it: a page's menu button asks, and the narrow frame
// opens its drawer; the wide frame has none, so the ask does nothing there.
class AdminShellScaffoldKey : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    Q_INVOKABLE void openDrawer() { emit drawerRequested(); }

signals:
    void drawerRequested();
};
