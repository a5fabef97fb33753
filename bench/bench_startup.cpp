// From process start to the first frame of the sign-in route, beside a minimal Qt Quick
// window's process start to its first frame, both timed by this parent over fresh children. The
// minimal window runs twice: in this program, which loads the app's libraries too, and as a
// program linked to Qt alone.
// Target: at most 1.5 times the minimal window.
#include "host_entry.h"
#include "main_window.h"
#include "minimal_window.h"

#include "app_entry.h"
#include "app/app_router.h"
#include "core/config/build_info.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

QRect windowGeometry()
{
    return QRect(HostEntry::windowX, HostEntry::windowY, HostEntry::windowWidth, HostEntry::windowHeight);
}

// The sign-in route is on screen once the router stands on it and its page has loaded.
bool signInRouteShown(QQuickView& view)
{
    QObject* root = view.rootObject();
    QObject* page = root ? root->findChild<QObject*>(QStringLiteral("routedPage")) : nullptr;
    if (!page || !page->property("item").value<QObject*>())
        return false;
    const int type = qmlTypeId("app", 1, 0, "AppRouter");
    auto* appRouter = view.engine()->singletonInstance<AppRouter*>(type);
    return appRouter && appRouter->router().location().startsWith(QStringLiteral("/login"));
}

int runApplication(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(BuildInfo::productName));
    QApplication::setOrganizationName(QString::fromUtf8(BuildInfo::internalName));
    MainWindow window({}, &AppEntry::start);
    if (!window.create(QString::fromUtf8(HostEntry::windowTitle), QPoint(HostEntry::windowX, HostEntry::windowY),
                       QSize(HostEntry::windowWidth, HostEntry::windowHeight)))
        return 1;
    QQuickView& view = *window.view();
    QObject::connect(&view, &QQuickWindow::frameSwapped, &application, [&view] {
        if (signInRouteShown(view))
            MinimalWindow::reportReady();
    });
    return application.exec();
}

double millisToFirstFrame(const QString& program, const QStringList& arguments)
{
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A first start each time: no stored route, settings or remote values.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    child.start(program, arguments);
    while (child.waitForReadyRead(30000)) {
        if (child.readAll().contains(MinimalWindow::readyLine)) {
            const double millis = timer.nsecsElapsed() / 1e6;
            child.kill();
            child.waitForFinished();
            return millis;
        }
    }
    child.kill();
    child.waitForFinished();
    return -1;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}

int main(int argc, char** argv)
{
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (mode == "--minimal-window")
        return MinimalWindow::run(argc, argv, windowGeometry());
    if (mode == "--application")
        return runApplication(argc, argv);

    QCoreApplication parent(argc, argv);
    const QString self = QCoreApplication::applicationFilePath();
    // The same window from a program linked to Qt alone, without this program's libraries.
    const QString standalone = QCoreApplication::applicationDirPath() + QStringLiteral("/minimal_quick_window");
    const QRect geometry = windowGeometry();
    const QStringList standaloneArguments{QString::number(geometry.x()), QString::number(geometry.y()),
                                          QString::number(geometry.width()), QString::number(geometry.height())};
    QStringList contentArguments = standaloneArguments;
    contentArguments << QString::fromLatin1(MinimalWindow::signInContentArgument);
    constexpr int runs = 9;
    std::vector<double> minimal;
    std::vector<double> minimalStandalone;
    std::vector<double> content;
    std::vector<double> application;
    for (int i = 0; i < runs; ++i) {   // interleaved, so load on the machine hits all alike
        minimal.push_back(millisToFirstFrame(self, {QStringLiteral("--minimal-window")}));
        minimalStandalone.push_back(millisToFirstFrame(standalone, standaloneArguments));
        content.push_back(millisToFirstFrame(standalone, contentArguments));
        application.push_back(millisToFirstFrame(self, {QStringLiteral("--application")}));
        if (minimal.back() < 0 || minimalStandalone.back() < 0 || content.back() < 0 || application.back() < 0) {
            std::printf("start-up: a child never showed its first frame\n");
            return 1;
        }
    }
    const double ours = median(application);
    const double peer = median(minimal);
    const double standalonePeer = median(minimalStandalone);
    std::printf("start-up to the sign-in route's first frame: median %.0f ms   minimal Qt Quick window: median %.0f ms"
                "   ratio %.2f (target: at most 1.50)\n",
                ours, peer, ours / peer);
    std::printf("start-up to the sign-in route's first frame: median %.0f ms   minimal Qt Quick window, own program: "
                "median %.0f ms   ratio %.2f (target: at most 1.50)\n",
                ours, standalonePeer, ours / standalonePeer);
    // What no program can skip when it shows this page on this machine: the minimal window's
    // own program drawing only the page's texts, logo and controls.
    const double contentPeer = median(content);
    std::printf("the sign-in page's content alone (texts, logo and controls), own program: median %.0f ms   "
                "%.2f times the minimal window, own program   start-up to the sign-in route: %.2f times it\n",
                contentPeer, contentPeer / standalonePeer, ours / contentPeer);
    return 0;
}
