#include "main_window.h"
#include "plugins/http/network_http_client.h"
#include "plugins/register_all_plugins.h"
#include "freedesktop_notifications.h"
#include "system_theme.h"
#include "web_app/local_web_app_host.h"

#include <QCoreApplication>
#include <QQmlEngine>
#include <QQuickView>
#include <QTimer>
#include <QDebug>

namespace {

// What the ended calls still posted to the application (their streams' flushes) is dropped as
// the application ends, before Qt drops it under its event list's lock: a flush holding the last
// reference to a database deadlocked there, the database removing its own events.
void dropPostedEvents()
{
    QCoreApplication::removePostedEvents(nullptr);
}

}  // namespace

MainWindow::MainWindow(QStringList entryArguments, LogicEntry entry)
    : m_entryArguments(std::move(entryArguments)), m_entry(std::move(entry))
{
    static const bool registered = (qAddPostRoutine(dropPostedEvents), true);
    Q_UNUSED(registered);
}

MainWindow::~MainWindow()
{
    // The calls still under way end while the logic that awaits them stands; then the view goes
    // before its engine, and both before the plugins they may still call.
    if (auto* http = qobject_cast<NetworkHttpClient*>(m_platform.findService<HttpClient>()))
        http->close();
    m_view.reset();
    m_engine.reset();
}

bool MainWindow::create(const QString& title, QPoint origin, QSize logicalSize)
{
    registerAllPlugins(m_platform);
    auto theme = std::make_unique<SystemTheme>();
    SystemTheme* systemTheme = theme.get();
    m_platform.provide<SystemColorScheme>(std::move(theme));
    m_platform.provide<DesktopNotifications>(std::make_unique<FreedesktopNotifications>());

    // The logic starts before the window exists: fonts it adds to the application after a Qt
    // Quick window is made make that window lay out all its text a second time at its first frame.
    m_engine = std::make_unique<QQmlEngine>();
    // Images load as the HTTP client reaches the cloud (on a joined machine, the serving one).
    if (auto* http = qobject_cast<NetworkHttpClient*>(m_platform.findService<HttpClient>()))
        m_engine->setNetworkAccessManagerFactory(http->access().engineFactory().get());
    const QUrl root = m_entry(*m_engine, m_platform, m_entryArguments);

    m_view = std::make_unique<QQuickView>(m_engine.get(), nullptr);
    m_view->setTitle(title);
    m_view->setResizeMode(QQuickView::SizeRootObjectToView);
    // Qt places and sizes in logical pixels and applies the screen's scale factor itself.
    m_view->setGeometry(QRect(origin, logicalSize));

    // The window follows the desktop's colour scheme behind the root until the root paints.
    systemTheme->setWindow(m_view.get());

    m_view->setSource(root);
    if (m_view->status() != QQuickView::Ready || !m_view->rootObject()) {
        for (const QQmlError& error : m_view->errors())
            qCritical().noquote() << "❌ " << error.toString();
        m_view.reset();
        return false;
    }

    // Kept transparent until the first frame is on screen, so no empty window flashes.
    m_view->setOpacity(0.0);
    connect(m_view.get(), &QQuickWindow::frameSwapped, this, [this] {
        m_view->setOpacity(1.0);
        emit firstFrameShown();
        startPluginsAfterFirstFrame(m_platform);
    }, Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    m_view->show();
    // A web app page's "Open Windows App" brings this window forward.
    if (auto* webApp = qobject_cast<LocalWebAppHost*>(m_platform.findService<LocalWebApp>()))
        connect(webApp, &LocalWebAppHost::desktopLinkOpened, this, &MainWindow::activate);
    return true;
}

void MainWindow::activate()
{
    if (!m_view)
        return;
    m_view->showNormal();
    m_view->raise();
    m_view->requestActivate();
    qInfo().noquote() << "🪟 Sign-in hand-off: main window brought forward";
    // Window managers may refuse focus stealing; then the taskbar entry asks for attention
    // until the user comes to the window.
    QTimer::singleShot(250, this, [this] {
        if (m_view && !m_view->isActive()) {
            m_view->alert(0);
            qInfo().noquote() << "🔔 Activation refused: taskbar entry highlighted";
        }
    });
}
