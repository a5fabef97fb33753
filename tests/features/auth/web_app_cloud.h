#pragma once
#include "accounts_cloud.h"

#include "features/auth/screens/desktop_login_bridge_screen_model.h"
#include "features/auth/screens/email_verification_screen_model.h"
#include "features/auth/widgets/windows_web_view_login_model.h"
#include "host/account_steps.h"
#include "web_app/local_web_app_host.h"

#include <QQuickItem>
#include <QQuickView>
#include <QUrlQuery>

// Records the address of every request the web session sends.
class RecordingHttpClient final : public HttpClient
{
public:
    QCoro::Task<HttpResponse> send(QByteArray method, HttpRequest request, HttpCallOptions options) override
    {
        paths.append(request.url.path());
        co_return co_await m_client.send(std::move(method), std::move(request), std::move(options));
    }
    int callsTo(const QString& function) const
    {
        return int(std::count_if(paths.begin(), paths.end(), [&](const QString& p) { return p.endsWith("/" + function); }));
    }
    QStringList paths;

private:
    NetworkHttpClient m_client;
};

// The desktop and this machine's web app over one local cloud on loopback: the desktop's
// context as the program builds it, and the web app's windows and session as the host makes
// them, each with its own sign-in.
struct WebAppCloud : AccountsCloud
{
    RecordingHttpClient webHttp;
    NetworkHttpClient webStoreHttp;
    std::unique_ptr<LocalWebAppHost> webHost;

    void startBoth()
    {
        webAppHost = cloud().origin();
        DeploymentSettings deployment =
            DeploymentSettings().withLocalCloud(cloud().origin(), cloud().webApiKey(), cloud().storageBucket());
        deployment.cloud.functionsHost = fixture.functionsBaseUrl();
        LocalCloud* local = &cloud();
        webHost = std::make_unique<LocalWebAppHost>(
            LocalWebAppHost::Settings{deployment,
                                      [local, this](IdentityService& identity) {
                                          return std::make_shared<NetworkStoreLink>(
                                              QUrl(local->origin()), webStoreHttp,
                                              NetworkStoreLink::tokensOf(
                                                  [signedIn = QPointer<IdentityService>(&identity)] { return signedIn.data(); }),
                                              clock);
                                      }},
            webHttp, nullptr, clock);
        webApp = webHost.get();
        start();
    }

    AppContext& web() { return webHost->sessionContext(); }
    // The web session made and past its start's resolution checks.
    void startWeb()
    {
        web();
        settle();
        advance(FirebaseAuthNotifier::lastCheck);
    }
    // The desktop's hand-off address opened by its waiting panel: the web app window showing the
    // bridge page, its session past its start's checks; nullptr when none came up.
    QQuickView* bridgeWindowOfTheHandoff()
    {
        if (!waitFor([&] { return state().desktopLoginUrl.has_value(); }))
            return nullptr;
        WindowsWebViewLoginModel panel(*context, *state().desktopLoginUrl, {});
        QQuickView* window = lastWindow();
        if (!window || !waitFor([&] { return modelIn<DesktopLoginBridgeScreenModel>(window, "desktopLoginBridgeScreen"); }))
            return nullptr;
        startWeb();
        QTest::qWaitForWindowExposed(window);
        return window;
    }
    // The desktop's poll has signed it in as the account, and its hand-off ended well.
    bool desktopSignedInAs(QCoro::Task<bool> handoff, const QString& uid)
    {
        const bool signedIn = QTest::qWaitFor([&] {
            advance(std::chrono::seconds(1));
            return state().isLoggedIn && !state().isLoading;
        }, 20000);
        return signedIn && state().firebaseUser->uid == uid && awaitTask(std::move(handoff));
    }
    // The page's e-mail form filled in and sent, as a user would.
    static bool signInOnThePage(QQuickView* window, const QString& email, const QString& typedPassword)
    {
        using AccountSteps::click;
        if (!findItem(window, "emailField") || !findItem(window, "emailField")->isVisible())
            click(window, "signInWithEmailButton");
        QQuickItem* emailField = findItem(window, "emailField");
        QQuickItem* passwordField = findItem(window, "passwordField");
        if (!emailField || !passwordField || !emailField->isVisible())
            return false;
        emailField->setProperty("text", email);
        passwordField->setProperty("text", typedPassword);
        return pressWithTheMouse(window, "submitEmailButton");
    }
    // A press of the mouse in the middle of a visible item, as a user would: the item may go
    // away under it.
    static bool pressWithTheMouse(QQuickView* window, const char* name)
    {
        QQuickItem* item = findItem(window, QString::fromLatin1(name));
        if (!item || !item->isVisible())
            return false;
        QTest::mouseClick(window, Qt::LeftButton, {}, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
        return true;
    }
    // Runs the event loop with the clock moving on in steps of 50 ms until `done` holds; small
    // steps, so a request in flight stays well inside its limit.
    template <typename Condition>
    bool waitAdvancing(Condition done)
    {
        return QTest::qWaitFor([&] {
            clock.advance(std::chrono::milliseconds(50));
            clock.runDue();
            return done();
        }, 20000);
    }
    FirebaseAuthNotifier& webAuth() { return web().auth(); }

    // The account's e-mail verified by the link the identity service mails.
    bool verifyByMailedLink(const Account& account)
    {
        rest("sendOobCode", {{"requestType", "VERIFY_EMAIL"}, {"idToken", account.idToken}});
        return followVerificationLink(lastMailTo(account.email)) == 200;
    }
    // Posts the action page's form of the link in the mail, as the browser would; the status.
    int followVerificationLink(const QString& mail)
    {
        const QRegularExpressionMatch link = QRegularExpression("(http://\\S+/__/auth/action\\?\\S+)").match(mail);
        if (!link.hasMatch())
            return 0;
        const QUrl url(link.captured(1));
        const QUrlQuery query(url);
        QUrlQuery form;
        form.addQueryItem("mode", query.queryItemValue("mode"));
        form.addQueryItem("oobCode", query.queryItemValue("oobCode"));
        NetworkHttpClient raw;
        HttpRequest request{QUrl(cloud().origin() + "/__/auth/action")};
        request.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/x-www-form-urlencoded")});
        request.body = form.query(QUrl::FullyEncoded).toUtf8();
        return awaitTask(raw.post(request)).status;
    }

    // The bridge page of the newest web window.
    QQuickView* lastWindow() const
    {
        const std::vector<QQuickView*> windows = webHost->windows();
        return windows.empty() ? nullptr : windows.back();
    }
    template <typename Model>
    Model* modelIn(QQuickView* window, const char* objectName) const
    {
        if (!window || !window->rootObject())
            return nullptr;
        auto* item = window->rootObject()->findChild<QQuickItem*>(QString::fromLatin1(objectName));
        return item ? item->property("viewModel").value<Model*>() : nullptr;
    }
};
