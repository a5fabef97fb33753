// From process start to the first frame of the sign-in route, beside a minimal Qt Quick
// window's process start to its first frame, both timed by this parent over fresh children. The
// minimal window runs twice: in this program, which loads the app's libraries too, and as a
// program linked to Qt alone.
// Target: at most 1.5 times the minimal window.
#include "app_window.h"
#include "minimal_window.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QQuickView>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

double millisToFirstFrame(const QString& program, const QStringList& arguments)
{
    const QTemporaryDir home;
    QProcess child;
    child.setProcessEnvironment(AppWindow::firstStart(home));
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

}

int main(int argc, char** argv)
{
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    if (mode == "--minimal-window")
        return MinimalWindow::run(argc, argv, AppWindow::geometry());
    if (mode == "--application") {
        return AppWindow::run(argc, argv, [](QQuickView& view) {
            if (AppWindow::routeShown(view, QStringLiteral("/login")))
                MinimalWindow::reportReady();
        });
    }

    QCoreApplication parent(argc, argv);
    const QString self = QCoreApplication::applicationFilePath();
    // The same window from a program linked to Qt alone, without this program's libraries.
    const QString standalone = QCoreApplication::applicationDirPath() + QStringLiteral("/minimal_quick_window");
    const QRect geometry = AppWindow::geometry();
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
    const double ours = AppWindow::median(application);
    const double peer = AppWindow::median(minimal);
    const double standalonePeer = AppWindow::median(minimalStandalone);
    std::printf("start-up to the sign-in route's first frame: median %.0f ms   minimal Qt Quick window: median %.0f ms"
                "   ratio %.2f (target: at most 1.50)\n",
                ours, peer, ours / peer);
    std::printf("start-up to the sign-in route's first frame: median %.0f ms   minimal Qt Quick window, own program: "
                "median %.0f ms   ratio %.2f (target: at most 1.50)\n",
                ours, standalonePeer, ours / standalonePeer);
    // What no program can skip when it shows this page on this machine: the minimal window's
    // own program drawing only the page's texts, logo and controls.
    const double contentPeer = AppWindow::median(content);
    std::printf("the sign-in page's content alone (texts, logo and controls), own program: median %.0f ms   "
                "%.2f times the minimal window, own program   start-up to the sign-in route: %.2f times it\n",
                contentPeer, contentPeer / standalonePeer, ours / contentPeer);
    return 0;
}
