#pragma once
#include "core/config/deployment_settings.h"
#include "core/platform/local_web_app.h"

#include <functional>
#include <memory>
#include <vector>

class AppContext;
class Clock;
class HttpClient;
class IdentityService;
class QQmlNetworkAccessManagerFactory;
class QQuickView;
class RemoteStore;
class UrlLauncher;

// This machine's web app: the local cloud's address, whose pages open in windows of this program.
// All windows belong to one web session, made at the first window: its own sign-in (a session
// file of its own), device settings in memory and a database client of its own over the same
// store of record, in an app context that never becomes the desktop's current one. Addresses the
// web pages open come up as more windows of the session; the desktop link
// "quelmorestaurants://auth-complete" raises the desktop window; anything else goes to the
// desktop's own link opener.
class LocalWebAppHost final : public LocalWebApp
{
    Q_OBJECT
public:
    static constexpr auto desktopLink = "quelmorestaurants://auth-complete";
    static constexpr int windowWidth = 1024;
    static constexpr int windowHeight = 700;

    struct Settings
    {
        // The settings of the web session's context; their web app address is the one served.
        DeploymentSettings deployment;
        // The link to the store of record the session's database client works over, calling
        // as whoever the session's identity has signed in.
        std::function<std::shared_ptr<RemoteStore>(IdentityService& identity)> link;
        // The windows' engines load images through it, as the desktop window's engine does, so a
        // joined machine's links reach the serving machine; Qt's own access when empty.
        std::shared_ptr<QQmlNetworkAccessManagerFactory> networkAccess;
    };

    // `outside`: where addresses that are neither the web app's nor the desktop link go.
    LocalWebAppHost(Settings settings, HttpClient& http, UrlLauncher* outside, Clock& clock, QObject* parent = nullptr);
    ~LocalWebAppHost() override;

    // The settings of a cloud started after this host was made; a session already made keeps its own.
    void useDeployment(DeploymentSettings deployment) { m_settings.deployment = std::move(deployment); }

    bool serves(const QUrl& address) const override;
    bool open(const QUrl& address) override;
    void showOpenerOf(const QObject* page) override;

    // The windows open now, oldest first.
    std::vector<QQuickView*> windows() const;
    // The web session's context; nullptr until the first window.
    AppContext* context() const;
    // The web session's context, made now when no window made it yet.
    AppContext& sessionContext();

signals:
    // A web page opened the desktop link: the desktop window is to come forward.
    void desktopLinkOpened();
    void windowOpened(QQuickView* window);

private:
    struct Session;
    struct Window;
    class SessionLinks;
    Session& session();
    void closeLater(QQuickView* view);

    Settings m_settings;
    HttpClient& m_http;
    UrlLauncher* m_outside;
    Clock& m_clock;
    // Windows go before the session whose context their engines reach.
    std::unique_ptr<Session> m_session;
    std::vector<std::unique_ptr<Window>> m_windows;
};
