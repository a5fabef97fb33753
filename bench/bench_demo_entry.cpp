// From the press of "Try Demo Restaurant" to the first frame of the demo store's till (the store
// list's "Open" pressed as soon as it shows), over fresh starts with fresh data folders, beside
// the same starts' time to the sign-in page.
// Target: under 1 s.
#include "app_window.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr auto signInLine = "sign-in";
constexpr auto tillLine = "till";

QQuickItem* findIn(QQuickItem* item, const QString& name)
{
    if (item->objectName() == name)
        return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = findIn(child, name))
            return found;
    }
    return nullptr;
}

QQuickItem* usable(QQuickView& view, const QString& name)
{
    QQuickItem* item = findIn(view.contentItem(), name);
    return item && item->isVisible() && item->isEnabled() ? item : nullptr;
}

// The child: presses the buttons as soon as they can be pressed and reports the till's frame.
class DemoEntry
{
public:
    void step(QQuickView& view, bool framed)
    {
        if (!m_pressed) {
            QQuickItem* demo = AppWindow::routeShown(view, QStringLiteral("/login")) ? usable(view, "demoButton") : nullptr;
            if (!demo)
                return;
            std::printf("%s\n", signInLine);
            std::fflush(stdout);
            m_pressed.emplace();
            m_pressed->start();
            QMetaObject::invokeMethod(demo, "clicked");
            return;
        }
        if (!m_opened && AppWindow::location(view).startsWith(QStringLiteral("/hotels"))) {
            if (QQuickItem* open = usable(view, "openButton")) {
                m_opened = true;
                QMetaObject::invokeMethod(open, "clicked");
            }
            return;
        }
        // The till sits in the store's shell, under a navigator of its own.
        if (AppWindow::location(view) != QStringLiteral("/billing"))
            return;
        QQuickItem* grid = usable(view, "productGrid");
        if (!grid || !grid->property("currentItem").value<QQuickItem*>())
            return;
        // The grid may fill between frames: the next frame is the first that shows it.
        if (!framed || !m_tillReady) {
            m_tillReady = true;
            view.update();
            return;
        }
        std::printf("%s %.1f\n", tillLine, m_pressed->nsecsElapsed() / 1e6);
        std::fflush(stdout);
        std::_Exit(0);
    }

private:
    std::optional<QElapsedTimer> m_pressed;
    bool m_opened = false;
    bool m_tillReady = false;
};

struct Start
{
    double signInMillis = -1;
    double entryMillis = -1;
};

Start freshStart(const QString& program)
{
    const QTemporaryDir home;
    QProcess child;
    child.setProcessEnvironment(AppWindow::firstStart(home));
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    Start start;
    QElapsedTimer timer;
    timer.start();
    child.start(program, {QStringLiteral("--application")});
    while (start.entryMillis < 0 && child.waitForReadyRead(60000)) {
        while (child.canReadLine()) {
            const QByteArray line = child.readLine().trimmed();
            if (line == signInLine)
                start.signInMillis = timer.nsecsElapsed() / 1e6;
            else if (line.startsWith(tillLine))
                start.entryMillis = line.mid(qsizetype(qstrlen(tillLine))).trimmed().toDouble();
        }
    }
    child.kill();
    child.waitForFinished();
    return start;
}

}

int main(int argc, char** argv)
{
    if (argc > 1 && QByteArray(argv[1]) == "--application") {
        DemoEntry entry;
        std::unique_ptr<QTimer> poll;
        return AppWindow::run(argc, argv, [&entry, &poll](QQuickView& view) {
            if (!poll) {
                // A button may become usable without a new frame.
                poll = std::make_unique<QTimer>();
                QObject::connect(poll.get(), &QTimer::timeout, [&entry, &view] { entry.step(view, false); });
                poll->start(2);
            }
            entry.step(view, true);
        });
    }

    QCoreApplication parent(argc, argv);
    const QString self = QCoreApplication::applicationFilePath();
    constexpr int runs = 10;
    std::vector<double> signIn;
    std::vector<double> entry;
    for (int i = 0; i < runs; ++i) {
        const Start start = freshStart(self);
        if (start.signInMillis < 0 || start.entryMillis < 0) {
            std::printf("demo entry: a child never showed the %s\n", start.signInMillis < 0 ? "sign-in page" : "till");
            return 1;
        }
        signIn.push_back(start.signInMillis);
        entry.push_back(start.entryMillis);
    }
    const double ours = AppWindow::median(entry);
    const double worst = *std::max_element(entry.cbegin(), entry.cend());
    std::printf("demo entry, \"Try Demo Restaurant\" to the till's first frame: median %.0f ms, max %.0f ms "
                "(%d fresh starts)   start-up to the sign-in page: median %.0f ms   target: under 1000 ms, %s\n",
                ours, worst, runs, AppWindow::median(signIn), worst < 1000 ? "met" : "MISSED");
    return 0;
}
