/*
 * Walks one running program through an owner's first account, watching the router's location, the
 * auth state and the texts on screen. The hand-off and the password sign-ins go through the
 * buttons, while registration, the mailed code and sign-out are called on the auth notifier
 * directly. The steps build on one another in a single session: the code comes from the local
 * cloud's outbox, and the later sign-in needs the account and password made earlier. Since the
 * program answers through its event loop, page changes are waited for with a limit instead of
 * being compared at once.
 */
#include "account_steps.h"
#include "new_user_machine.h"

#include "network_http_client.h"
#include "server/local_cloud.h"
#include "web_app/local_web_app_host.h"

#include "router/router.h"
#include "support/database_test_support.h"
#include "features/auth/providers/firebase_auth_notifier.h"

#include <QDir>
#include <QQuickItem>
#include <QTest>

using namespace AccountSteps;

// A new owner's road through the real program and its local cloud: registration, the e-mail
// code from the outbox, sign-out, e-mail sign-in on the sign-in screen, a first restaurant made
// on the store selector and opened on the till.
class TestAccountRoad : public QObject
{
    Q_OBJECT
private slots:
    void registerVerifySignInAndOpenTheFirstRestaurant()
    {
        RunningApp app;
        QVERIFY(app.start());
        // The cloud runs as a service of the program's own platform; it is kept here because its
        // outbox folder is where the mailed code is read later.
        auto* cloud = app.platform().findService<LocalCloud>();
        QVERIFY(cloud && cloud->isRunning());
        Router& router = app.router();
        FirebaseAuthNotifier& auth = app.context()->auth();
        // The start only waits for the router to exist, so the first page it settles on has to be
        // waited for separately.
        QTRY_COMPARE_WITH_TIMEOUT(router.location(), QStringLiteral("/login"), 10000);

        // "Register" opens the browser hand-off with its link code, in this machine's web app.
        QVERIFY(click(app.view(), QStringLiteral("registerButton")));
        QTRY_VERIFY_WITH_TIMEOUT(findItem(app.view(), QStringLiteral("handoffPanel")), 20000);
        QQuickItem* linkCode = findItem(app.view(), QStringLiteral("linkCodeText"));
        QVERIFY(linkCode);
        // The optional is tested before it is dereferenced, so the wait can begin while the state
        // holds no code yet.
        QTRY_VERIFY_WITH_TIMEOUT(auth.state().desktopLinkCode
                                     && linkCode->property("text").toString() == *auth.state().desktopLinkCode, 10000);
        QVERIFY(QRegularExpression("^[A-HJ-NP-Z2-9]{8}$").match(linkCode->property("text").toString()).hasMatch());
        // The windows are read from the host class, so the service is cast to it; a missing
        // service or another kind gives null and ends the test here.
        auto* webApp = qobject_cast<LocalWebAppHost*>(app.platform().findService<LocalWebApp>());
        QVERIFY(webApp);
        QTRY_COMPARE_WITH_TIMEOUT(webApp->windows().size(), size_t(1), 10000);
        QCOMPARE(findItem(app.view(), QStringLiteral("handoffTitle"))->property("text").toString(),
                 QStringLiteral("Complete sign-in in your browser"));
        // A registration is no sign-in with a Google account.
        QCOMPARE(findItem(app.view(), QStringLiteral("handoffText"))->property("text").toString(),
                 QStringLiteral("A sign-in window has been opened.\nCreate your account there — this screen will update "
                                "automatically."));
        savePicture(app.view(), "ACCOUNT_PICTURES", "account_register_handoff.png");
        // The pictures' run takes the panel again half a minute into the hand-off.
        if (qEnvironmentVariableIsSet("ACCOUNT_PICTURES")) {
            // The wait keeps the event loop turning, so the hand-off goes on running while the
            // time passes.
            QTest::qWait(30000);
            savePicture(app.view(), "ACCOUNT_PICTURES", "account_register_handoff_30s.png");
        }
        lingerForPicture("registerHandoff");
        // However long the picture steps took, the panel must still be up and its code must still
        // be the one in the state.
        QVERIFY(findItem(app.view(), QStringLiteral("handoffPanel")));
        QCOMPARE(linkCode->property("text").toString(), *auth.state().desktopLinkCode);

        // The window shows the bridge page for a registration; a sign-in there with an address
        // that has no account is refused on the page.
        QQuickView* web = webApp->windows().front();
        // Both windows have items named "emailField" and "errorText", so the view passed to the
        // lookup decides which one is meant: here the web window, not the program's.
        QTRY_VERIFY_WITH_TIMEOUT(findItem(web, QStringLiteral("registerWithEmailButton")), 10000);
        QVERIFY(click(web, QStringLiteral("signInWithEmailButton")));
        QTRY_VERIFY_WITH_TIMEOUT(findItem(web, QStringLiteral("emailField"))->isVisible(), 10000);
        findItem(web, QStringLiteral("emailField"))->setProperty("text", QStringLiteral("nobody@example.com"));
        findItem(web, QStringLiteral("passwordField"))->setProperty("text", QStringLiteral("wrong-pass-1"));
        QVERIFY(click(web, QStringLiteral("submitEmailButton")));
        QTRY_VERIFY_WITH_TIMEOUT(findItem(web, QStringLiteral("errorText"))
                                     && findItem(web, QStringLiteral("errorText"))->isVisible(), 20000);
        QCOMPARE(findItem(web, QStringLiteral("errorText"))->property("text").toString(),
                 QStringLiteral("Invalid email or password."));
        savePicture(web, "ACCOUNT_PICTURES", "account_register_web_app_refused.png");
        QVERIFY(clickWhenReady(app.view(), QStringLiteral("cancelSignInButton")));
        QTRY_VERIFY_WITH_TIMEOUT(findItem(app.view(), QStringLiteral("signInButton")), 10000);
        // Cancelling has to clear the link code as well as bring the sign-in button back, so the
        // registration below starts with no hand-off pending.
        QVERIFY(!auth.state().desktopLinkCode);

        const QString email = QStringLiteral("road.owner@example.com");
        // The account is made through the notifier, not on the web page. Nothing here navigates:
        // the router has to reach the verification page from the changed auth state alone.
        QVERIFY(awaitTask(auth.registerAccount(email, "Asha Rao", "first-pass-1")));
        QTRY_COMPARE_WITH_TIMEOUT(router.location(), QStringLiteral("/verify-email"), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(findItem(app.view(), QStringLiteral("continueInChromeButton")), 10000);
        savePicture(app.view(), "ACCOUNT_PICTURES", "account_verify_email.png");

        QVERIFY(awaitTask(auth.sendRegistrationOTP(email)));
        const QString code = mailedCode(cloud->outboxFolder(), email);
        QCOMPARE(code.size(), 6);
        // The wrong code is chosen so that it cannot equal the mailed one: for "482913" it is
        // "000000", and for "000000" it is "111111". The refusal must leave the address
        // unverified, and the right code must still be accepted after it.
        QVERIFY(!awaitTask(auth.verifyRegistrationOTP(email, code == "000000" ? "111111" : "000000")));
        QVERIFY(!auth.state().isEmailVerified);
        QVERIFY(awaitTask(auth.verifyRegistrationOTP(email, code)));
        // Accepting the code and marking the address verified are two calls; the state is checked
        // after the second, and the router then moves on to the shop setup.
        QVERIFY(awaitTask(auth.markEmailVerified()));
        QVERIFY(auth.state().isEmailVerified);
        QTRY_COMPARE_WITH_TIMEOUT(router.location(), QStringLiteral("/shop-setup"), 20000);

        awaitTask(auth.signOut());
        QTRY_COMPARE_WITH_TIMEOUT(router.location(), QStringLiteral("/login"), 20000);
        // Looked up only now that the sign-in page is back.
        QQuickItem* emailField = findItem(app.view(), QStringLiteral("emailField"));
        QQuickItem* passwordField = findItem(app.view(), QStringLiteral("passwordField"));
        QVERIFY(emailField && passwordField);
        emailField->setProperty("text", email);
        // A wrong password shows its message on the sign-in screen.
        passwordField->setProperty("text", QStringLiteral("wrong-pass-1"));
        QVERIFY(click(app.view(), QStringLiteral("signInButton")));
        QTRY_VERIFY_WITH_TIMEOUT(auth.state().error == QStringLiteral("Invalid email or password.")
                                     && findItem(app.view(), QStringLiteral("errorText")), 20000);
        // The text item can exist before it carries the message, so its text gets a wait of its
        // own.
        QTRY_COMPARE_WITH_TIMEOUT(findItem(app.view(), QStringLiteral("errorText"))->property("text").toString(),
                                  QStringLiteral("Invalid email or password."), 10000);
        savePicture(app.view(), "ACCOUNT_PICTURES", "account_wrong_password.png");

        // The spaces around the address are deliberate: the sign-in must succeed in spite of them,
        // and the signed-in user's address is compared without them below. Both fields are looked
        // up again instead of relying on the pointers from before the failed attempt.
        findItem(app.view(), QStringLiteral("emailField"))->setProperty("text", "  " + email + " ");
        findItem(app.view(), QStringLiteral("passwordField"))->setProperty("text", QStringLiteral("first-pass-1"));
        QVERIFY(click(app.view(), QStringLiteral("signInButton")));
        // Only the start of the location is compared, so anything that follows "/hotels" is
        // accepted.
        QTRY_VERIFY_WITH_TIMEOUT(router.location().startsWith(QStringLiteral("/hotels")), 20000);
        QCOMPARE(auth.state().firebaseUser->email, email);

        QVERIFY(openFirstRestaurant(app, QStringLiteral("Grand Palace")));
        savePicture(app.view(), "ACCOUNT_PICTURES", "account_first_restaurant_till.png");
    }
};

int main(int argc, char* argv[])
{
    // The helper takes the place of QTEST_MAIN, and what it returns becomes the exit code of the
    // test.
    return runOnNewUserMachine<TestAccountRoad>(argc, argv);
}

#include "tst_account_road.moc"
