#pragma once
#include "accounts_cloud.h"

#include "features/auth/screens/desktop_login_bridge_screen_model.h"
#include "features/auth/screens/email_verification_screen_model.h"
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
