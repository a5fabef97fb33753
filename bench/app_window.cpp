/*
 * Drives the program's window from a benchmark. run() stays in the event loop and hands the view
 * to the callback after each frame, and the callback can pass that view to routeShown() or
 * location() to learn how far the start has come. The remaining helpers need no window: they give
 * its place on screen, a child's environment and a middle figure.
 */
#include "app_window.h"

#include "host_entry.h"
#include "main_window.h"

#include "app_entry.h"
#include "app/app_router.h"
#include "core/config/build_info.h"

#include <QApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>

#include <algorithm>

namespace AppWindow {

QRect geometry()
{
    return QRect(HostEntry::windowX, HostEntry::windowY, HostEntry::windowWidth, HostEntry::windowHeight);
}

int run(int argc, char** argv, const std::function<void(QQuickView&)>& onFrame)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(BuildInfo::productName));
    QApplication::setOrganizationName(QString::fromUtf8(BuildInfo::internalName));
    MainWindow window({}, &AppEntry::start);
    if (!window.create(QString::fromUtf8(HostEntry::windowTitle), QPoint(HostEntry::windowX, HostEntry::windowY),
                       QSize(HostEntry::windowWidth, HostEntry::windowHeight)))
        return 1;
    QQuickView& view = *window.view();
    // With `application` as the context, the callback runs on the main thread even when frames are
    // swapped on a render thread. The captured references hold because exec() keeps this call, and
    // so `window`, alive.
    QObject::connect(&view, &QQuickWindow::frameSwapped, &application, [&view, &onFrame] { onFrame(view); });
    return application.exec();
}

QString location(QQuickView& view)
{
    const int type = qmlTypeId("app", 1, 0, "AppRouter");
    auto* appRouter = view.engine()->singletonInstance<AppRouter*>(type);
    return appRouter ? appRouter->router().location() : QString();
}

bool routeShown(QQuickView& view, const QString& prefix)
{
    QObject* root = view.rootObject();
    QObject* page = root ? root->findChild<QObject*>(QStringLiteral("routedPage")) : nullptr;
    // The path alone is not enough: while the page's `item` is null the answer is no, whatever the
    // router says.
    if (!page || !page->property("item").value<QObject*>())
        return false;
    return location(view).startsWith(prefix);
}

QProcessEnvironment firstStart(const QTemporaryDir& home)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    // Started by hand without a display the child could show nothing to time.
    if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return environment;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    // An even count gives the upper of the two middle values: of four, the third. `values` must
    // not be empty.
    return values[values.size() / 2];
}

}
