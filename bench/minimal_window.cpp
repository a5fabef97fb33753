/*
 * Shows one Qt Quick window, from inline QML or a given URL, and ends the process at its first
 * frame. run builds the window and enters the event loop; the frame signal then calls reportReady,
 * which never returns.
 */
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
    // std::_Exit flushes no stdio buffers, so a line still buffered for a pipe would be lost
    // without this.
    std::fflush(stdout);
    std::_Exit(0);
}

int run(int argc, char** argv, QRect geometry, const QUrl& content)
{
    QGuiApplication application(argc, argv);
    QQmlEngine engine;
    QQmlComponent component(&engine);
    if (content.isEmpty())
        component.setData("import QtQuick\n"
                          "Window { Rectangle { anchors.fill: parent; color: \"white\" } }",
                          QUrl());
    else
        component.loadUrl(content);
    std::unique_ptr<QObject> window(component.create());
    auto* quickWindow = qobject_cast<QQuickWindow*>(window.get());
    if (!quickWindow) {
        for (const QQmlError& error : component.errors())
            std::fprintf(stderr, "%s\n", qPrintable(error.toString()));
        return 1;
    }
    // Connected before show, so the first frame cannot be missed; the context object runs the
    // lambda on the application's thread even if another one renders.
    QObject::connect(quickWindow, &QQuickWindow::frameSwapped, &application, [] { reportReady(); });
    quickWindow->setGeometry(geometry);
    quickWindow->show();
    return application.exec();
}

}
