#include "web_app/local_web_app_host.h"
#include "web_app/session_key_value_store.h"

#include "app/app_context_parts.h"
#include "domain/guest/guest_paths.h"
#include "app_entry.h"
#include "cloud_database.h"
#include "core/platform/url_launcher.h"
#include "plugins/authentication/cloud_identity_client.h"
#include "store/remote_store.h"
#include "core/data/offline_storage_service.h"

#include <QDebug>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickView>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>

namespace {

constexpr int windowGap = 24;

// Where a new window of `size` goes: beside the newest open window while the screen has room to
// its right, else a step below and right of it, back to the screen's corner once that step
// would leave the screen; the first one a step in from the corner. Never exactly over the
// newest window.
QPoint placeOfNewWindow(const QQuickView* newest, QSize size, const QScreen* screen)
{
    const QRect room = screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
    const QPoint corner = room.topLeft() + QPoint(windowGap, windowGap);
    if (!newest)
        return corner;
    const QRect last = newest->frameGeometry();
    const QPoint beside(last.right() + 1 + windowGap, last.top());
    if (beside.x() + size.width() <= room.right() + 1)
        return beside;
    const QPoint step(2 * windowGap, 2 * windowGap);
    const QPoint below = last.topLeft() + step;
    if (room.contains(below))
        return below;
    return corner == last.topLeft() ? corner + step : corner;
}

}

// The links the web pages open: web app addresses as windows of the session, the desktop link
// to the desktop window, the rest to the desktop's link opener.
class LocalWebAppHost::SessionLinks final : public UrlLauncher
{
public:
    explicit SessionLinks(LocalWebAppHost& host) : m_host(host) {}

    QCoro::Task<bool> canLaunchUrl(QUrl url) override
    {
        if (isDesktopLink(url) || m_host.serves(url))
            co_return true;
        if (!m_host.m_outside)
            co_return false;
        const bool can = co_await m_host.m_outside->canLaunchUrl(url);
        co_return can;
    }
    QCoro::Task<bool> launchUrl(QUrl url) override
    {
        if (isDesktopLink(url)) {
            emit m_host.desktopLinkOpened();
            co_return true;
        }
        if (m_host.serves(url))
            co_return m_host.open(url);
        if (!m_host.m_outside)
            co_return false;
        const bool launched = co_await m_host.m_outside->launchUrl(url);
        co_return launched;

    }

private:
    static bool isDesktopLink(const QUrl& url)
    {
        return url.toString(QUrl::FullyEncoded) == QLatin1String(desktopLink);
    }

    LocalWebAppHost& m_host;
};

struct LocalWebAppHost::Session
{
    QTemporaryDir folder;
    SessionKeyValueStore preferences;
    std::unique_ptr<CloudIdentityClient> identity;
    std::unique_ptr<SessionLinks> links;
    std::unique_ptr<AppContext> context;
};

struct LocalWebAppHost::Window
{
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QQuickView> view;
    // The newest window of the session when this one opened, which a page of it asked for;
    // none: a desktop screen asked.
    QPointer<QQuickView> opener;

    ~Window()
    {
        // The view goes before the engine it was made with.
        view.reset();
        engine.reset();
    }
};

LocalWebAppHost::LocalWebAppHost(Settings settings, HttpClient& http, UrlLauncher* outside, Clock& clock,
                                 QObject* parent)
    : LocalWebApp(parent), m_settings(std::move(settings)), m_http(http), m_outside(outside), m_clock(clock)
{
}

LocalWebAppHost::~LocalWebAppHost()
{
    m_windows.clear();
    m_session.reset();
}

bool LocalWebAppHost::serves(const QUrl& address) const
{
    const QUrl base(m_settings.deployment.webAppHost);
    // "/__/…" are the cloud's own pages (actions of mailed links, the outbox), and the guest
    // pages are what a guest's phone shows: both the browser's.
    return base.isValid() && !base.host().isEmpty() && address.scheme() == base.scheme()
           && address.host() == base.host() && address.port() == base.port()
           && !address.path().startsWith(QLatin1String("/__/")) && !GuestPaths::isGuestPage(address.path());
}

LocalWebAppHost::Session& LocalWebAppHost::session()
{
    if (m_session)
        return *m_session;
    auto session = std::make_unique<Session>();
    const DeploymentSettings& deployment = m_settings.deployment;
    session->identity = std::make_unique<CloudIdentityClient>(
        CloudIdentityClient::Settings{deployment.cloud.identityHost, deployment.cloud.webApiKey,
                                      session->folder.filePath(QStringLiteral("session.json"))},
        m_http, m_clock);
    session->links = std::make_unique<SessionLinks>(*this);
    AppContext::Parts parts{m_clock, session->preferences, deployment};
    parts.cloudDatabase = CloudDatabase::open(session->folder.filePath(QStringLiteral("cache.sqlite")),
                                              m_settings.link(*session->identity), m_clock);
    parts.identity = session->identity.get();
    parts.http = &m_http;
    parts.cloudFunctions = CloudFunctionHelper::overHttp(m_http, session->identity.get(), deployment.functionsBaseUrl());
    parts.sharing = {session->links.get(), nullptr, nullptr};
    parts.webApp = this;
    parts.webSession = true;
    session->context = std::make_unique<AppContext>(std::move(parts));
    AppContext& context = *session->context;
    // Nothing waits here: the settings open at once in memory, and the sign-in follows them.
    QCoro::connect(context.offlineStorage().initialize(), &context, [&context] { context.auth().start(); });
    m_session = std::move(session);
    qInfo().noquote() << "🌐 Web app session started at" << deployment.webAppHost;
    return *m_session;
}

bool LocalWebAppHost::open(const QUrl& address)
{
    if (!serves(address))
        return false;
    Session& web = session();
    auto window = std::make_unique<Window>();
    window->engine = std::make_unique<QQmlEngine>();
    if (m_settings.networkAccess)
        window->engine->setNetworkAccessManagerFactory(m_settings.networkAccess.get());
    const QUrl root = AppEntry::startWebAppWindow(*window->engine, *web.context, routeOf(address));
    window->view = std::make_unique<QQuickView>(window->engine.get(), nullptr);
    window->view->setTitle(QStringLiteral("Quelmo Direvoridav — ") + address.toString(QUrl::RemoveUserInfo));
    window->view->setResizeMode(QQuickView::SizeRootObjectToView);
    const QSize size(windowWidth, windowHeight);
    window->opener = m_windows.empty() ? nullptr : m_windows.back()->view.get();
    window->view->setGeometry(QRect(placeOfNewWindow(window->opener, size, window->view->screen()), size));
    window->view->setSource(root);
    if (window->view->status() != QQuickView::Ready || !window->view->rootObject()) {
        for (const QQmlError& error : window->view->errors())
            qCritical().noquote() << "❌ " << error.toString();
        return false;
    }
    QQuickView* view = window->view.get();
    // A window the user closed is gone from the session; the session stays for the next one.
    connect(view, &QWindow::visibleChanged, this, [this, view](bool visible) {
        if (!visible)
            closeLater(view);
    });
    m_windows.push_back(std::move(window));
    view->show();
    qInfo().noquote() << "🌐 Web app window opened at" << routeOf(address);
    emit windowOpened(view);
    return true;
}

void LocalWebAppHost::showOpenerOf(const QObject* page)
{
    const QQmlEngine* engine = page ? qmlEngine(page) : nullptr;
    const auto shown = std::find_if(m_windows.begin(), m_windows.end(), [engine](const std::unique_ptr<Window>& window) {
        return engine && window->engine.get() == engine;
    });
    QQuickView* opener = shown != m_windows.end() ? (*shown)->opener.data() : nullptr;
    if (!opener) {
        emit desktopLinkOpened();
        return;
    }
    opener->showNormal();
    opener->raise();
    opener->requestActivate();
}

void LocalWebAppHost::closeLater(QQuickView* view)
{
    // Not while the window is still delivering its close event.
    QTimer::singleShot(0, this, [this, view] {
        std::erase_if(m_windows, [view](const std::unique_ptr<Window>& window) { return window->view.get() == view; });
    });
}

std::vector<QQuickView*> LocalWebAppHost::windows() const
{
    std::vector<QQuickView*> views;
    for (const std::unique_ptr<Window>& window : m_windows)
        views.push_back(window->view.get());
    return views;
}

AppContext* LocalWebAppHost::context() const
{
    return m_session ? m_session->context.get() : nullptr;
}

AppContext& LocalWebAppHost::sessionContext()
{
    return *session().context;
}
