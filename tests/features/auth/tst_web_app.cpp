/*
 * These tests run the desktop sign-in hand-off end to end against a test cloud that holds two
 * sessions: the desktop's, reached through auth() and state(), and the web app's, reached through
 * web() and webAuth(). signInDesktop() publishes a code and an address, a bridge model on the web
 * session takes the user through sign-in and confirmation of the code, and the pending desktop
 * task then completes. Calls counted on webHttp show when the server first hears of a code. Tests
 * that use the cloud build their own and call startBoth() before opening windows or creating
 * models. Further tests check routes, error texts and image loading in a window of a joined
 * machine.
 */
#include "web_app_cloud.h"
#include "joined_cloud.h"
#include "domain/functions/function_contract.h"

#include "features/auth/widgets/open_windows_app_button_model.h"
#include "features/auth/widgets/windows_web_view_login_model.h"
#include "host/account_steps.h"
#include "router/router.h"
#include "core/modules/service_set.h"

#include <QBuffer>
#include <QImage>
#include <QQmlComponent>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using Bridge = DesktopLoginBridgeScreenModel;

namespace {

// The serving machine's storage as a joined machine reaches it: every GET answered with a
// 3 × 2 PNG.
class ServingImageHost final : public QObject
{
public:
    // The picture is encoded once into m_png and answered from memory. No port is passed to
    // listen(), so the system picks a free one and parallel runs do not collide.
    ServingImageHost()
    {
        // Width and height differ, so a test that reads back 3 × 2 also notices swapped sides.
        QImage image(3, 2, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        // The buffer writes straight into m_png, which keeps the bytes after the buffer is gone.
        // With no file name to go by, save() has to be told the format.
        QBuffer buffer(&m_png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal may stand for several waiting sockets, so the loop takes
            // them until nextPendingConnection() returns null.
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // A request may arrive in pieces, for example "GET /a HT" and then the rest.
                    // What came so far is kept on the socket itself, so parallel connections do
                    // not mix.
                    const QByteArray asked = socket->property("asked").toByteArray() + socket->readAll();
                    socket->setProperty("asked", asked);
                    // A blank line ends the headers, and a GET has no body after it. Until it
                    // arrives the handler waits for the next readyRead.
                    if (!asked.contains("\r\n\r\n"))
                        return;
                    // Counted once the headers are complete, so a connection that is opened
                    // without a request leaves the count alone.
                    ++requests;
                    // The length is the size of the encoded PNG in bytes, not of the pixels. The
                    // close header matches the disconnect that follows.
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nConnection: close\r\nContent-Length: "
                                  + QByteArray::number(m_png.size()) + "\r\n\r\n" + m_png);
                    // disconnectFromHost() first sends what is still waiting to be written, where
                    // abort() would cut the picture off.
                    socket->disconnectFromHost();
                });
                // The socket is the sender of this signal, so it must be deleted on a later turn
                // of the event loop and not inside its own handler.
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    // Usable once the constructor has called listen(); a server that does not listen reports port
    // 0.
    QUrl origin() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort())); }

    // Read by the test to prove that the image was fetched from here.
    int requests = 0;

private:
    QTcpServer m_server;
    QByteArray m_png;
};

// A loopback address nothing listens on.
QUrl unansweredLoopbackOrigin()
{
    // The probe borrows a free port from the system. The address is built while it still listens,
    // and its destructor closes the port on return, so a later connection is refused.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort()));
}

}

// The desktop sign-in hand-off finished on this machine's web app: the desktop opens the bridge
// page in a web app window of its own session, the user signs in there, passes the e-mail step
// and confirms the code, and the desktop's poll signs it in.
class TestWebApp : public QObject
{
    Q_OBJECT

    static constexpr auto password = "secret-1";

    // A signed-in web session of a verified account; the account.
    static AccountsCloud::Account signedInOnWeb(WebAppCloud& cloud, const QString& email)
    {
        // The account is verified before the web session signs in, so tests that start from here
        // do not stop at the e-mail step.
        const AccountsCloud::Account account = cloud.signUp(email, password);
        // QVERIFY leaves by a plain return, which does not fit a function that returns an account.
        // A failed preparation therefore ends the program.
        if (!cloud.verifyByMailedLink(account))
            qFatal("The verification link did not verify");
        cloud.startWeb();
        if (!awaitTask(cloud.webAuth().signIn(email, password)))
            qFatal("The web session did not sign in");
        cloud.settle();
        return account;
    }
    static std::unique_ptr<Bridge> bridgeOn(WebAppCloud& cloud, Bridge::Query query)
    {
        // Models built here share the one web session of the cloud, so a sign-in made through one
        // holds for the next. Query fields the caller leaves out stay absent, as with {.code =
        // code}.
        return std::make_unique<Bridge>(cloud.web().services(), std::move(query));
    }

private slots:
    // Guest pages and the cloud's own pages go to the system browser, the rest to a window.
    void theWebAppLeavesGuestPagesToTheBrowser_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("served");
        // The query belongs to the address but does not change the decision: the bridge page is
        // served with its code.
        QTest::newRow("sign-in bridge") << "/desktop-login?code=c" << true;
        QTest::newRow("web app") << "/app/" << true;
        QTest::newRow("menu") << "/menu/h1?restaurant=Spice" << false;
        QTest::newRow("status") << "/menu/h1/order/o1/status" << false;
        QTest::newRow("lookup") << "/order/h1" << false;
        QTest::newRow("rate") << "/rate/h1" << false;
        QTest::newRow("feedback") << "/feedback.html?id=h1" << false;
        QTest::newRow("reserve") << "/reserve/h1" << false;
        QTest::newRow("outbox") << "/__/outbox" << false;
    }

    void theWebAppLeavesGuestPagesToTheBrowser()
    {
        QFETCH(QString, path);
        QFETCH(bool, served);
        WebAppCloud cloud;
        cloud.startBoth();
        // The rows hold paths, since the origin carries a port known when the cloud runs. Both the
        // host and the path therefore belong to this web app, and the path alone decides.
        QCOMPARE(cloud.webHost->serves(QUrl(cloud.cloud().origin() + path)), served);
    }

    void theDesktopSignsInThroughTheWebAppWindow()
    {
        WebAppCloud cloud;
        cloud.startBoth();
        const QString email = QStringLiteral("bridge.owner@example.com");
        const AccountsCloud::Account account = cloud.signUp(email, password);

        // A QCoro task starts running at the call, so the hand-off is already under way here. It
        // is kept and awaited at the end, once the web side has done its part.
        QCoro::Task<bool> handoff = cloud.auth().signInDesktop();
        // The address is an optional that fills in later; reading it before this wait would
        // dereference an empty one.
        QVERIFY(cloud.waitFor([&] { return cloud.state().desktopLoginUrl.has_value(); }));
        const QString address = *cloud.state().desktopLoginUrl;
        QVERIFY(address.startsWith(cloud.cloud().origin() + "/desktop-login?code="));

        // The waiting panel opens the address; this machine's web app takes it before any browser.
        WindowsWebViewLoginModel panel(cloud.context->services(), address, {});
        QCOMPARE(panel.chromeMissing(), false);
        QCOMPARE(cloud.webHost->windows().size(), size_t(1));
        QQuickView* window = cloud.lastWindow();
        Bridge* bridge = nullptr;
        // The single equals sign is meant: the model found is stored, and a null pointer keeps the
        // wait going until the page has been built.
        QVERIFY(cloud.waitFor([&] { return (bridge = cloud.modelIn<Bridge>(window, "desktopLoginBridgeScreen")); }));
        QCOMPARE(bridge->code().toString(), *cloud.state().desktopLinkCode);
        QCOMPARE(bridge->page(), Bridge::Page::Main);
        QVERIFY(!bridge->signedIn());
        // Signing up created the account without signing in the web session, so the page starts
        // from its signed-out state.
        QVERIFY(!cloud.web().auth().state().firebaseUser);
        cloud.startWeb();

        // The page's road on the same web session.
        auto page = bridgeOn(cloud, {.code = bridge->code().toString()});
        page->showSignInForm();
        page->submitEmail(QString(), email, QStringLiteral("wrong-pass-1"));
        QVERIFY(cloud.waitFor([&] { return !page->pageError().isEmpty(); }));
        QCOMPARE(page->pageError(), QStringLiteral("Invalid email or password."));
        page->submitEmail(QString(), "  " + email + " ", password);
        // This account was not verified after sign-up, so a correct password leads to the e-mail
        // step and not yet to the confirmation of the code.
        QVERIFY(cloud.waitAdvancing([&] { return page->page() == Bridge::Page::EmailStep; }));
        // Only the web session is signed in.
        QCOMPARE(cloud.web().auth().state().firebaseUser->uid, account.uid);
        QVERIFY(!cloud.state().firebaseUser);

        EmailVerificationScreenModel emailStep(cloud.web().services());
        // The test asks for no mail itself; creating the model is enough to have one sent.
        QVERIFY(cloud.waitFor([&] { return emailStep.sentCount() == 1; }));
        QCOMPARE(emailStep.email(), email);
        const QString mail = cloud.lastMailTo(email);
        QVERIFY(mail.contains("Verify your email"));
        QCOMPARE(cloud.followVerificationLink(mail), 200);
        // The spy is attached before checkVerified(), so a signal sent during the call is counted
        // too. The link has to be followed first, or there would be nothing to find verified.
        QSignalSpy verified(&emailStep, &EmailVerificationScreenModel::verified);
        emailStep.checkVerified();
        QVERIFY(cloud.waitFor([&] { return verified.count() == 1; }));
        // Nothing connects the separate e-mail model to the page in this test, so the test reports
        // the finished checks by hand.
        page->checksDone();

        // Before the server hears of the code, the user says the desktop shows it.
        QVERIFY(cloud.waitFor([&] { return page->confirmingCode(); }));
        // Reaching the confirmation costs no token call. The count goes from 0 to 1 through
        // confirmCode(true).
        QCOMPARE(cloud.webHttp.callsTo(CloudFunctions::generateDesktopToken.name), 0);
        page->confirmCode(true);
        QVERIFY(cloud.waitFor([&] { return page->linked() && page->page() == Bridge::Page::Linked; }));
        QCOMPARE(cloud.webHttp.callsTo(CloudFunctions::generateDesktopToken.name), 1);
        QVERIFY(page->pageError().isEmpty());

        // The desktop's next poll signs it in as the same account.
        QVERIFY(cloud.desktopSignedInAs(std::move(handoff), account.uid));

        // "Open Windows App" brings the desktop window forward.
        QSignalSpy raised(cloud.webHost.get(), &LocalWebAppHost::desktopLinkOpened);
        OpenWindowsAppButtonModel button(cloud.web().services());
        button.open();
        QVERIFY(cloud.waitFor([&] { return raised.count() == 1; }));
    }

    // A window builds the page it opens on once: a second copy would start the page's work
    // again, and the first, which whoever found it first holds, goes at the next turn.
    void aWindowBuildsItsPageOnce()
    {
        WebAppCloud cloud;
        cloud.startBoth();
        int pages = 0;
        // Connected before the sign-in starts, as that is what opens the window. Counting inside
        // the signal catches a second copy that would be gone a turn later.
        QObject::connect(cloud.webHost.get(), &LocalWebAppHost::windowOpened, [&pages](QQuickView* window) {
            // findChildren() searches the whole tree below the root by object name, so a copy
            // nested in another item is counted as well.
            pages = int(window->rootObject()->findChildren<QQuickItem*>(QStringLiteral("desktopLoginBridgeScreen")).size());
        });
        QCoro::Task<bool> handoff = cloud.auth().signInDesktop();
        QVERIFY(cloud.bridgeWindowOfTheHandoff());
        QCOMPARE(pages, 1);
        // Cancelling ends the pending hand-off with false. It is awaited so that the task is
        // finished before the cloud it works on is destroyed.
        cloud.auth().cancelDesktopAuth();
        QVERIFY(!awaitTask(std::move(handoff)));
    }

    // The page in its own window refuses a wrong password on the page, and the form comes back
    // as it was typed.
    void theWindowsPageRefusesAWrongPassword()
    {
        WebAppCloud cloud;
        cloud.startBoth();
        const QString email = QStringLiteral("window.refused@example.com");
        cloud.signUp(email, password);
        QCoro::Task<bool> handoff = cloud.auth().signInDesktop();
        QQuickView* window = cloud.bridgeWindowOfTheHandoff();
        QVERIFY(window);
        Bridge* bridge = cloud.modelIn<Bridge>(window, "desktopLoginBridgeScreen");

        QVERIFY(WebAppCloud::signInOnThePage(window, email, QStringLiteral("wrong-pass-1")));
        QVERIFY(cloud.waitFor([&] {
            // The error item may not exist yet on the first rounds, so the pointer is checked
            // before its visibility.
            QQuickItem* error = findItem(window, "errorText");
            return error && error->isVisible() && bridge->page() == Bridge::Page::Main;
        }));
        QCOMPARE(findItem(window, "errorText")->property("text").toString(), QStringLiteral("Invalid email or password."));
        QVERIFY(!cloud.webAuth().state().firebaseUser);
        QVERIFY(findItem(window, "emailField")->isVisible());
        // The text is read from the field itself, so a form that was rebuilt empty after the
        // refusal would fail here.
        QCOMPARE(findItem(window, "emailField")->property("text").toString(), email);
        QCOMPARE(cloud.webHttp.callsTo(CloudFunctions::generateDesktopToken.name), 0);
        cloud.auth().cancelDesktopAuth();
        QVERIFY(!awaitTask(std::move(handoff)));
    }

    // The road a user takes in the page's own window: the e-mail form, the code confirmation,
    // the success card, and the desktop's poll signs in as the same account.
    void theWindowsPageSignsTheDesktopIn()
    {
        WebAppCloud cloud;
        cloud.startBoth();
        const QString email = QStringLiteral("window.owner@example.com");
        const AccountsCloud::Account account = cloud.signUp(email, password);
        QVERIFY(cloud.verifyByMailedLink(account));
        QCoro::Task<bool> handoff = cloud.auth().signInDesktop();
        QQuickView* window = cloud.bridgeWindowOfTheHandoff();
        QVERIFY(window);

        QVERIFY(WebAppCloud::signInOnThePage(window, "  " + email + " ", QString::fromLatin1(password)));
        // The account was verified beforehand, so the page goes from the form directly to the
        // question about the code, without the e-mail step.
        QVERIFY(cloud.waitAdvancing([&] {
            QQuickItem* yes = findItem(window, "codeShownButton");
            return yes && yes->isVisible();
        }));
        QCOMPARE(cloud.webAuth().state().firebaseUser->uid, account.uid);
        // Signed in on the web, yet no token was asked for: the click on the next line is what
        // allows that call.
        QCOMPARE(cloud.webHttp.callsTo(CloudFunctions::generateDesktopToken.name), 0);
        QVERIFY(AccountSteps::click(window, "codeShownButton"));
        QVERIFY(cloud.waitAdvancing([&] { return findItem(window, "successTitle") != nullptr; }));
        QCOMPARE(cloud.webHttp.callsTo(CloudFunctions::generateDesktopToken.name), 1);

        QVERIFY(cloud.desktopSignedInAs(std::move(handoff), account.uid));
    }

    // The waiting panel takes the web app's own addresses to its window; any other address goes
    // to Chrome, and on a machine without it the panel says the browser did not open and offers
    // the default browser, which fails too when the desktop has no link opener.
    void theWaitingPanelOpensWebAppAddressesInTheWindow_data()
    {
        QTest::addColumn<bool>("webAppAddress");
        QTest::newRow("the web app's") << true;
        QTest::newRow("a hosted web app's") << false;
    }
    void theWaitingPanelOpensWebAppAddressesInTheWindow()
    {
        QFETCH(bool, webAppAddress);
        WebAppCloud cloud;
        cloud.startBoth();
        const QString host = webAppAddress ? cloud.cloud().origin() : QStringLiteral("https://app.example.com");
        // An empty folder stands in as the place to look for Chrome, so the result does not depend
        // on whether the machine running the test has it installed.
        const QTemporaryDir noChrome;
        // The code and intent are the same for both rows; the origin alone decides between window
        // and browser. intent=register is checked further down through registrationMode().
        WindowsWebViewLoginModel panel(cloud.context->services(), host + "/desktop-login?code=ABCDEFGH&intent=register",
                                       {noChrome.path()});
        QCOMPARE(cloud.webHost->windows().size(), size_t(webAppAddress ? 1 : 0));
        QCOMPARE(panel.chromeMissing(), !webAppAddress);
        QCOMPARE(panel.errorText(), webAppAddress ? QString() : WindowsWebViewLoginModel::chromeMissingText);
        if (webAppAddress) {
            Bridge* bridge = nullptr;
            QVERIFY(cloud.waitFor([&] { return (bridge = cloud.modelIn<Bridge>(cloud.lastWindow(), "desktopLoginBridgeScreen")); }));
            QVERIFY(bridge->registrationMode());
            // What follows concerns the row without a window, where the default browser is tried.
            return;
        }
        panel.openInDefaultBrowser();
        QVERIFY(cloud.waitFor([&] { return panel.status() == ScreenModel::Status::Failed; }));
        QCOMPARE(panel.errorText(), WindowsWebViewLoginModel::openFailedText);
        QCOMPARE(cloud.webHost->windows().size(), size_t(0));
    }

    void linkCodes_data()
    {
        // A QVariant can tell an empty code from an absent one: QVariant("") is valid, QVariant()
        // is not.
        QTest::addColumn<QVariant>("code");
        QTest::addColumn<QString>("refusal");   // empty: accepted, the confirmation shows
        const QString invalid = QString::fromLatin1(Bridge::invalidCodeText);
        // Accepted codes have eight characters. Blanks at the ends are dropped and lower case is
        // taken, so "  abcdefgh " counts as ABCDEFGH.
        QTest::newRow("lower case with blanks") << QVariant("  abcdefgh ") << QString();
        QTest::newRow("upper case") << QVariant("HJKMNPQR") << QString();
        QTest::newRow("digits 2 to 9") << QVariant("23456789") << QString();
        // I, O, 0 and 1 are refused even at the right length; this and the next three rows change
        // the last character alone.
        QTest::newRow("with I") << QVariant("ABCDEFGI") << invalid;
        QTest::newRow("with O") << QVariant("ABCDEFGO") << invalid;
        QTest::newRow("with 0") << QVariant("ABCDEFG0") << invalid;
        QTest::newRow("with 1") << QVariant("ABCDEFG1") << invalid;
        QTest::newRow("seven") << QVariant("ABCDEFG") << invalid;
        QTest::newRow("nine") << QVariant("ABCDEFGHJ") << invalid;
        // Blanks inside a code are not removed, unlike those around it, so two groups of four are
        // refused.
        QTest::newRow("inner blank") << QVariant("ABCD EFGH") << invalid;
        QTest::newRow("empty") << QVariant("") << QString::fromLatin1(Bridge::noCodeText);
        QTest::newRow("absent") << QVariant() << QString::fromLatin1(Bridge::noCodeText);
    }
    void linkCodes()
    {
        QFETCH(QVariant, code);
        QFETCH(QString, refusal);
        WebAppCloud cloud;
        cloud.startBoth();
        signedInOnWeb(cloud, "codes@example.com");
        Bridge::Query query;
        // An invalid variant leaves the field unset. Assigning its toString() would turn the
        // absent code into an empty one and the two rows would test the same thing.
        if (code.isValid())
            query.code = code.toString();
        auto bridge = bridgeOn(cloud, query);
        QVERIFY(bridge->signedIn());
        bridge->continueToDesktop();
        // The wait ends on either outcome, confirmation or error, so a wrong outcome fails in the
        // comparisons below and not by running out of time.
        QVERIFY(cloud.waitFor([&] { return bridge->page() == Bridge::Page::Main && (bridge->confirmingCode() || !bridge->pageError().isEmpty()); }));
        QCOMPARE(bridge->pageError(), refusal);
        QCOMPARE(bridge->confirmingCode(), refusal.isEmpty());
        // Nothing reaches the server before the user confirmed a well-formed code.
        QCOMPARE(cloud.webHttp.callsTo(CloudFunctions::generateDesktopToken.name), 0);
    }

    void accountChecks_data()
    {
        QTest::addColumn<bool>("withNonce");
        QTest::addColumn<QString>("uid");   // "self": the web account's own; "": absent
        QTest::addColumn<QString>("refusal");
        const QString same = QString::fromLatin1(Bridge::sameAccountText);
        // With a nonce the uid is required: leaving it out is refused with the same text as a
        // foreign one.
        QTest::newRow("nonce without uid") << true << "" << same;
        QTest::newRow("nonce, another uid") << true << "someone-else" << same;
        // Without a nonce a uid is still compared when it is given.
        QTest::newRow("code, another uid") << false << "someone-else" << same;
    }
    void accountChecks()
    {
        QFETCH(bool, withNonce);
        QFETCH(QString, uid);
        QFETCH(QString, refusal);
        WebAppCloud cloud;
        cloud.startBoth();
        signedInOnWeb(cloud, "checks@example.com");
        Bridge::Query query;
        // The code is well formed, so the refusal can come from the account check and not from the
        // code's format.
        query.code = QStringLiteral("ABCDEFGH");
        if (withNonce)
            query.nonce = QStringLiteral("nonce-1");
        if (!uid.isEmpty())
            query.uid = uid;
        auto bridge = bridgeOn(cloud, query);
        QSignalSpy moved(bridge.get(), &Bridge::navigateRequested);
        bridge->continueToDesktop();
        QVERIFY(cloud.waitFor([&] { return !bridge->pageError().isEmpty(); }));
        QCOMPARE(bridge->pageError(), refusal);
        // A refused nonce must not move the window on, even though the page would otherwise leave
        // for the phone page.
        QCOMPARE(moved.count(), 0);
        QCOMPARE(cloud.webHttp.callsTo(CloudFunctions::generateDesktopToken.name), 0);
        QVERIFY(!bridge->confirmingCode());
    }

    void theNonceMovesTheWindowToThePhonePage()
    {
        WebAppCloud cloud;
        cloud.startBoth();
        const AccountsCloud::Account account = signedInOnWeb(cloud, "nonce@example.com");
        Bridge::Query query;
        // The blank and the ampersand would break the address if they were copied as they are.
        // Encoded, "n 1&x" becomes n%201%26x and stays one parameter.
        query.nonce = QStringLiteral("n 1&x");
        query.uid = account.uid;
        // The leading plus has to arrive as %2B, because form decoding reads a bare plus as a
        // blank.
        query.phone = QStringLiteral("+919876543210");
        auto bridge = bridgeOn(cloud, query);
        QCOMPARE(bridge->continueLabel(), QStringLiteral("Continue to Phone Verification"));
        QSignalSpy moved(bridge.get(), &Bridge::navigateRequested);
        bridge->continueToDesktop();
        QVERIFY(cloud.waitFor([&] { return moved.count() == 1; }));
        // The first emission's first argument is the address the page asks for.
        QCOMPARE(moved.first().first().toString(),
                 "/src/pages/verify-phone.html?nonce=n%201%26x&uid=" + account.uid + "&phone=%2B919876543210");
        QVERIFY(bridge->pageError().isEmpty());
    }

    void mappedMessages_data()
    {
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("message");
        // The known phrase is found inside a longer text and in other letter case: the error says
        // "Invalid link code.", while a later row has it in lower case.
        QTest::newRow("invalid link code") << "CloudFunctionsException(cloud-function-error): Cloud Function generateDesktopToken returned 400: {\"error\":{\"message\":\"Sign-in failed: Invalid link code.\"}}"
                                           << Bridge::invalidCodeText;
        QTest::newRow("not found") << "x: Desktop sign-in Session NOT found." << "Session not found. Please restart sign-in from the desktop app.";
        QTest::newRow("used") << "This sign-in code has already been used." << "This sign-in code was already used. Please start again.";
        QTest::newRow("expired") << "The desktop sign-in session expired." << "Sign-in session expired. Please restart sign-in from the desktop app.";
        QTest::newRow("deadline") << "deadline-exceeded" << "Sign-in session expired. Please restart sign-in from the desktop app.";
        QTest::newRow("unauthenticated") << "returned 401: UNAUTHENTICATED" << "Please complete login first, then retry linking your desktop app.";
        QTest::newRow("must be authenticated") << "The caller must be authenticated." << "Please complete login first, then retry linking your desktop app.";
        // An error without a known phrase gets the general text, so the server's wording does not
        // reach the user.
        QTest::newRow("anything else") << "returned 500: Internal error" << Bridge::linkFailedText;
        // This error holds two known phrases, and the invalid code is matched before the expired
        // session. Reordering the table would change the message.
        QTest::newRow("first row wins") << "invalid link code; session expired" << Bridge::invalidCodeText;
    }
    void mappedMessages()
    {
        QFETCH(QString, error);
        QFETCH(QString, message);
        QCOMPARE(Bridge::mapDesktopTokenError(error), message);
    }

    // Against the server's hand-offs: a used code, an expired one, a declined confirmation and a
    // second "Continue" while the first runs.
    void serverRefusals()
    {
        WebAppCloud cloud;
        cloud.startBoth();
        const AccountsCloud::Account account = signedInOnWeb(cloud, "refusals@example.com");
        // One pending hand-off supplies the code for the declined, the linked and the repeated
        // attempt, so their order matters: declining must leave the code usable.
        QCoro::Task<bool> first = cloud.auth().signInDesktop();
        QVERIFY(cloud.waitFor([&] { return cloud.state().desktopLinkCode.has_value(); }));
        const QString code = *cloud.state().desktopLinkCode;

        // Declined: nothing is sent.
        auto declined = bridgeOn(cloud, {.code = code});
        declined->continueToDesktop();
        QVERIFY(cloud.waitFor([&] { return declined->confirmingCode(); }));
        declined->confirmCode(false);
        QCOMPARE(declined->pageError(), QString::fromLatin1(Bridge::notConfirmedText));
        QCOMPARE(cloud.webHttp.callsTo(CloudFunctions::generateDesktopToken.name), 0);

        // Confirmed, then "Continue" pressed again while it runs: one call, linked.
        auto linked = bridgeOn(cloud, {.code = code.toLower()});
        // The code was passed in lower case, so this also shows that it still finds the desktop's
        // hand-off.
        linked->continueToDesktop();
        QVERIFY(cloud.waitFor([&] { return linked->confirmingCode(); }));
        linked->confirmCode(true);
        // No wait stands between these calls, so the confirmed call is still running when
        // "Continue" and checksDone() come in. Neither may start a second one.
        linked->continueToDesktop();
        linked->checksDone();
        QVERIFY(cloud.waitFor([&] { return linked->linked(); }));
        cloud.settle();
        // linked() turns true after the first call, so the count is taken after settling to notice
        // another sent behind it.
        QCOMPARE(cloud.webHttp.callsTo(CloudFunctions::generateDesktopToken.name), 1);

        // The same code once more: already used.
        auto again = bridgeOn(cloud, {.code = code});
        again->continueToDesktop();
        QVERIFY(cloud.waitFor([&] { return again->confirmingCode(); }));
        again->confirmCode(true);
        QVERIFY(cloud.waitFor([&] { return !again->pageError().isEmpty(); }));
        QCOMPARE(again->pageError(), QStringLiteral("This sign-in code was already used. Please start again."));
        QVERIFY(!again->linked());
        Q_UNUSED(account);
        cloud.auth().cancelDesktopAuth();
        // The code has been linked by now, so the result of the task is left open; awaiting it
        // just brings it to an end before the next hand-off.
        awaitTask(std::move(first));

        // A hand-off past its ten minutes.
        QCoro::Task<bool> second = cloud.auth().signInDesktop();
        // The state may still hold the first code. Waiting for a different one keeps the expiry
        // check from running into "already used".
        QVERIFY(cloud.waitFor([&] { return cloud.state().desktopLinkCode && *cloud.state().desktopLinkCode != code; }));
        const QString stale = *cloud.state().desktopLinkCode;
        auto expired = bridgeOn(cloud, {.code = stale});
        expired->continueToDesktop();
        QVERIFY(cloud.waitFor([&] { return expired->confirmingCode(); }));
        // Eleven minutes pass the limit of ten. The clock moves after the confirmation is showing,
        // so the expiry is met by the confirmed call.
        cloud.clock.advance(std::chrono::minutes(11));
        expired->confirmCode(true);
        QVERIFY(cloud.waitFor([&] { return !expired->pageError().isEmpty(); }));
        QCOMPARE(expired->pageError(), QStringLiteral("Sign-in session expired. Please restart sign-in from the desktop app."));
        cloud.auth().cancelDesktopAuth();
        awaitTask(std::move(second));
    }

    void googleHasNoHandlerInTheWebApp()
    {
        WebAppCloud cloud;
        cloud.startBoth();
        cloud.startWeb();
        auto bridge = bridgeOn(cloud, {.code = QStringLiteral("ABCDEFGH")});
        bridge->googleLogin();
        QVERIFY(cloud.waitFor([&] { return !bridge->pageError().isEmpty(); }));
        QCOMPARE(bridge->pageError(), QStringLiteral("Google sign-in failed. Please try again."));
        // The attempt fails on the web side, before a desktop login session is requested from the
        // server.
        QCOMPARE(cloud.webHttp.callsTo("createDesktopLoginSession"), 0);
    }

    // On a joined machine the serving machine's stored links name its loopback address; a web
    // app window's images load from the address the program's HTTP client reads them as.
    void aJoinedMachinesWindowLoadsImagesByTheServingMachinesLinks()
    {
        ServingImageHost serving;
        JoinedCloud joined;
        joined.origin = serving.origin();
        joined.fingerprint = QByteArray(32, '\x5a');
        // Stored links name this closed address, so an image can load here just when the window
        // translates it to the serving machine's origin.
        joined.loopbackOrigin = unansweredLoopbackOrigin();
        WebAppCloud cloud;
        // The web app's store client has to know the joined cloud before startBoth() brings up the
        // host that opens windows.
        joined.trustIn(cloud.webStoreHttp.access());
        cloud.startBoth();
        QVERIFY(cloud.webHost->open(QUrl(cloud.cloud().origin() + QStringLiteral("/app/#/forgot-password"))));
        QQuickView* window = cloud.lastWindow();
        QVERIFY(window);

        // The component uses the window's own engine, so its image takes the same network path as
        // the pages in that window.
        QQmlComponent component(window->engine());
        const QString link = joined.loopbackOrigin.toString() + QStringLiteral("/v0/b/bucket/o/menu%2Fdal.png?alt=media");
        // The link contains "%2F", which looks like a place marker. A single arg() call is fine,
        // as inserted text is not scanned again; a second one would replace the %2 inside the
        // link.
        component.setData(QStringLiteral("import QtQuick\nImage { source: \"%1\" }").arg(link).toUtf8(), QUrl());
        // The created object has no parent and belongs to the pointer, which is declared after the
        // component and so is destroyed before it.
        std::unique_ptr<QObject> image(component.create());
        QVERIFY2(image, qPrintable(component.errorString()));
        // 1 is Image.Ready; 3 is Image.Error, what the closed loopback address gives unread.
        QTRY_COMPARE(image->property("status").toInt(), 1);
        QCOMPARE(image->property("sourceSize").toSize(), QSize(3, 2));
        // A single request proves that the picture came from the serving machine and was fetched
        // once.
        QCOMPARE(serving.requests, 1);
    }

    void webAppAddressesAndRoutes_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("route");
        // For a plain page the route is the path with its query; the origin and its port are
        // dropped.
        QTest::newRow("bridge") << "http://127.0.0.1:5/desktop-login?code=AB&intent=login" << "/desktop-login?code=AB&intent=login";
        // When the address has a fragment, that fragment is the route and the /app/ before it
        // disappears.
        QTest::newRow("hash route") << "http://127.0.0.1:5/app/#/forgot-password" << "/forgot-password";
        // Percent encoding survives: a%20b is not decoded to a blank, so the route can be parsed
        // again later.
        QTest::newRow("phone page") << "http://127.0.0.1:5/src/pages/verify-phone.html?nonce=a%20b" << "/src/pages/verify-phone.html?nonce=a%20b";
        // An address with no path at all still gives "/" and not an empty route.
        QTest::newRow("root") << "http://127.0.0.1:5" << "/";
    }
    void webAppAddressesAndRoutes()
    {
        QFETCH(QString, address);
        QFETCH(QString, route);
        QCOMPARE(LocalWebApp::routeOf(QUrl(address)), route);
    }
};

// Qt Test runs the private slots and feeds a slot from the one of the same name ending in _data.
// The class is declared in a source file, so its generated moc code has to be included below or
// linking fails.
QTEST_MAIN(TestWebApp)

#include "tst_web_app.moc"
