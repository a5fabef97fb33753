#pragma once
#include "accounts_cloud.h"

#include "features/auth/screens/desktop_login_bridge_screen_model.h"
#include "features/auth/screens/email_verification_screen_model.h"
#include "features/auth/screens/shop_setup_screen_model.h"
#include "features/auth/widgets/windows_web_view_login_model.h"
#include "host/account_steps.h"
#include "support/outbox_texts.h"
#include "web_app/local_web_app_host.h"
#include "core/modules/service_set.h"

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

// One desktop's web app over the local cloud on loopback: its windows and session as the host
// makes them, with a sign-in of their own, beside the desktop's context. Attached before the
// desktop starts, so the desktop opens its web addresses here.
struct WebAppDesktop
{
    RecordingHttpClient webHttp;
    NetworkHttpClient webStoreHttp;
    std::unique_ptr<LocalWebAppHost> webHost;

    WebAppDesktop(AccountsCloud& cloud, CloudAppDevice& desktop) : m_cloud(cloud), m_desktop(desktop) {}

    void attachWebApp()
    {
        LocalCloud* local = &m_cloud.cloud();
        m_desktop.webAppHost = local->origin();
        DeploymentSettings deployment =
            DeploymentSettings().withLocalCloud(local->origin(), local->webApiKey(), local->storageBucket());
        deployment.cloud.functionsHost = m_cloud.fixture.functionsBaseUrl();
        FakeClock* clock = &m_cloud.clock;
        webHost = std::make_unique<LocalWebAppHost>(
            LocalWebAppHost::Settings{deployment,
                                      [local, clock, this](IdentityService& identity) {
                                          return std::make_shared<NetworkStoreLink>(
                                              QUrl(local->origin()), webStoreHttp,
                                              NetworkStoreLink::tokensOf(
                                                  [signedIn = QPointer<IdentityService>(&identity)] { return signedIn.data(); }),
                                              *clock);
                                      },
                                      webStoreHttp.access().engineFactory()},
            webHttp, nullptr, m_cloud.clock);
        m_desktop.webApp = webHost.get();
    }

    AppContext& web() { return webHost->sessionContext(); }
    FirebaseAuthNotifier& webAuth() { return web().auth(); }
    // The web session made and past its start's resolution checks.
    void startWeb()
    {
        web();
        m_cloud.settle();
        m_cloud.advance(FirebaseAuthNotifier::lastCheck);
    }
    // The desktop's hand-off address opened by its waiting panel: the web app window showing the
    // bridge page, its session past its start's checks; nullptr when none came up.
    QQuickView* bridgeWindowOfTheHandoff()
    {
        const AuthState& desktop = m_desktop.context->auth().state();
        if (!m_cloud.waitFor([&] { return desktop.desktopLoginUrl.has_value(); }))
            return nullptr;
        WindowsWebViewLoginModel panel(m_desktop.context->services(), *desktop.desktopLoginUrl, {});
        QQuickView* window = lastWindow();
        if (!window || !m_cloud.waitFor([&] { return modelIn<DesktopLoginBridgeScreenModel>(window, "desktopLoginBridgeScreen"); }))
            return nullptr;
        startWeb();
        QTest::qWaitForWindowExposed(window);
        return window;
    }
    // The desktop's poll has signed it in as the account, and its hand-off ended well.
    bool desktopSignedInAs(QCoro::Task<bool> handoff, const QString& uid)
    {
        const AuthState& desktop = m_desktop.context->auth().state();
        const bool signedIn = QTest::qWaitFor([&] {
            m_cloud.advance(std::chrono::seconds(1));
            return desktop.isLoggedIn && !desktop.isLoading;
        }, 20000);
        return signedIn && desktop.firebaseUser->uid == uid && awaitTask(std::move(handoff));
    }
    // Runs the event loop with the clock moving on in steps of 50 ms until `done` holds; small
    // steps, so a request in flight stays well inside its limit.
    template <typename Condition>
    bool waitAdvancing(Condition done)
    {
        return QTest::qWaitFor([&] {
            m_cloud.clock.advance(std::chrono::milliseconds(50));
            m_cloud.clock.runDue();
            return done();
        }, 20000);
    }

    // ---- the bridge page's steps, as a user takes them ---------------------------------------

    static bool shows(QQuickView* window, const char* name)
    {
        QQuickItem* item = findItem(window, QString::fromLatin1(name));
        return item && item->isVisible();
    }
    static void setText(QQuickView* window, const char* name, const QString& text)
    {
        if (QQuickItem* item = findItem(window, QString::fromLatin1(name)))
            item->setProperty("text", text);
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
    // "Register with Email" and its form filled in and sent.
    bool registerOnThePage(QQuickView* window, const QString& ownerName, const QString& email, const QString& password)
    {
        if (!AccountSteps::click(window, "registerWithEmailButton") || !m_cloud.waitFor([&] { return shows(window, "ownerNameField"); }))
            return false;
        setText(window, "ownerNameField", ownerName);
        setText(window, "emailField", email);
        setText(window, "passwordField", password);
        return pressWithTheMouse(window, "submitEmailButton");
    }
    // The e-mail step shown with the link it mailed to the address; empty when either is missing.
    QString mailOfTheEmailStep(QQuickView* window, const QString& email)
    {
        QString mail;
        if (!waitAdvancing([&] { return shows(window, "emailVerificationScreen"); })
            || !m_cloud.waitFor([&] { return !(mail = m_cloud.lastMailTo(email)).isEmpty(); }))
            return {};
        return mail;
    }
    // The mailed link followed and "I've verified" pressed.
    bool confirmTheEmailStep(QQuickView* window, const QString& mail)
    {
        return m_cloud.followVerificationLink(mail) == 200 && AccountSteps::click(window, "verifiedButton");
    }
    // Shop set-up's phone step: the number's hand-off opened in another window of the session, and
    // its phone page showing; that window, or nullptr. `handedUid`: the account the new window's
    // bridge page was handed.
    QQuickView* phonePageOfTheSetup(QQuickView* window, const QString& phone, QString* handedUid = nullptr)
    {
        if (!waitAdvancing([&] { return shows(window, "shopSetupScreen"); }))
            return nullptr;
        setText(window, "setupPhoneField", phone);
        const std::size_t before = webHost->windows().size();
        if (!AccountSteps::click(window, "verifyInBrowserButton")
            || !waitAdvancing([&] { return webHost->windows().size() == before + 1; }))
            return nullptr;
        QQuickView* phoneWindow = lastWindow();
        DesktopLoginBridgeScreenModel* bridge = nullptr;
        if (!m_cloud.waitFor([&] { return (bridge = modelIn<DesktopLoginBridgeScreenModel>(phoneWindow, "desktopLoginBridgeScreen")); }))
            return nullptr;
        if (handedUid)
            *handedUid = bridge->uid().toString();
        if (!m_cloud.waitFor([&] { return shows(phoneWindow, "continueButton"); })
            || !AccountSteps::click(phoneWindow, "continueButton")
            || !waitAdvancing([&] { return shows(phoneWindow, "verifyPhoneScreen"); }))
            return nullptr;
        return phoneWindow;
    }
    // "Send code" on the phone page; the code texted to the number, empty when none came.
    QString sendPhoneCode(QQuickView* phoneWindow, const QString& internationalNumber)
    {
        if (!AccountSteps::click(phoneWindow, "sendPhoneCodeButton") || !waitAdvancing([&] { return shows(phoneWindow, "phoneCodeField"); }))
            return {};
        return textedCode(m_cloud.cloud().outboxFolder(), internationalNumber);
    }
    bool confirmPhoneCode(QQuickView* phoneWindow, const QString& code)
    {
        setText(phoneWindow, "phoneCodeField", code);
        return AccountSteps::click(phoneWindow, "confirmPhoneCodeButton")
               && waitAdvancing([&] { return shows(phoneWindow, "phoneVerifiedBox"); });
    }
    // The shop step, shown once the set-up's poll saw the phone verified, filled in.
    bool fillTheShopStep(QQuickView* window, const QString& shopName, const QString& gstNumber)
    {
        auto* setup = modelIn<ShopSetupScreenModel>(window, "shopSetupScreen");
        if (!setup || !waitAdvancing([&] { return setup->phoneVerified(); })
            || !m_cloud.waitFor([&] { return shows(window, "setupShopNameField"); }))
            return false;
        setText(window, "setupShopNameField", shopName);
        setText(window, "setupGstField", gstNumber);
        return true;
    }
    // The code confirmation answered "Yes, continue" once it shows, and the success card up.
    bool confirmTheCode(QQuickView* window)
    {
        return waitAdvancing([&] { return shows(window, "codeShownButton"); }) && AccountSteps::click(window, "codeShownButton")
               && waitAdvancing([&] { return shows(window, "successTitle"); });
    }
    // A press of the mouse in the middle of a visible item, as a user would, once the page's
    // layout has put it in place (a form just shown again is laid out at the next frame): the
    // item may go away under it.
    static bool pressWithTheMouse(QQuickView* window, const char* name)
    {
        QQuickItem* item = findItem(window, QString::fromLatin1(name));
        return item && item->isVisible() && pressShown(window, item);
    }

    // The bridge page of the newest web window.
    QQuickView* lastWindow() const
    {
        const std::vector<QQuickView*> windows = webHost->windows();
        return windows.empty() ? nullptr : windows.back();
    }
    template <typename Model>
    static Model* modelIn(QQuickView* window, const char* objectName)
    {
        if (!window || !window->rootObject())
            return nullptr;
        auto* item = window->rootObject()->findChild<QQuickItem*>(QString::fromLatin1(objectName));
        return item ? item->property("viewModel").value<Model*>() : nullptr;
    }

private:
    AccountsCloud& m_cloud;
    CloudAppDevice& m_desktop;
};

// The desktop and this machine's web app over one local cloud on loopback: the desktop's
// context as the program builds it, and the web app's windows and session as the host makes
// them, each with its own sign-in.
struct WebAppCloud : AccountsCloud, WebAppDesktop
{
    explicit WebAppCloud(StoreRules::MemberRights memberRights = {}, MemberRules memberRules = {})
        : AccountsCloud(std::move(memberRights), std::move(memberRules)), WebAppDesktop(*this, app)
    {
    }

    void startBoth()
    {
        attachWebApp();
        start();
    }
};
