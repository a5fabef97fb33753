#include "minimal_window.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace MinimalWindow {

void reportReady()
{
    std::printf("%s\n", readyLine);
    std::fflush(stdout);
    std::_Exit(0);
}

int run(int argc, char** argv, QRect geometry)
{
    QGuiApplication application(argc, argv);
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(QStringLiteral("import QtQuick\n"
                                     "Window { x: %1; y: %2; width: %3; height: %4; visible: true\n"
                                     "  Rectangle { anchors.fill: parent; color: \"white\" } }")
                          .arg(geometry.x())
                          .arg(geometry.y())
                          .arg(geometry.width())
                          .arg(geometry.height())
                          .toUtf8(),
                      QUrl());
    std::unique_ptr<QObject> window(component.create());
    auto* quickWindow = qobject_cast<QQuickWindow*>(window.get());
    if (!quickWindow)
        return 1;
    QObject::connect(quickWindow, &QQuickWindow::frameSwapped, &application, [] { reportReady(); });
    return application.exec();
}

}
