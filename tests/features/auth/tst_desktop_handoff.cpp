/*
 * Runs the desktop half of a browser sign-in from start to end: signInDesktop() runs as a probed
 * task, puts an address and a link code into the state, then polls until it is completed,
 * cancelled, expired or timed out. The tests play the browser by calling generateDesktopToken with
 * that code and an ID token of their own. Time moves when a test advances the clock, so the order
 * matters: wait for the address, advance, let the calls settle, then look at the probe. The
 * secret, the address format and the panel's guidance are checked without a cloud.
 */
#include "accounts_cloud.h"

#include "support/task_probe.h"
#include "features/auth/screens/login_screen_model.h"
#include "features/auth/widgets/windows_web_view_login_model.h"

#include <QTest>
#include <QUrlQuery>

namespace {

using namespace std::chrono_literals;

QString queryValue(const QString& address, const QString& key)
{
    // Undoes the percent escapes, so the result can be compared with the plain code or uid from
    // the state. A missing key gives an empty string, so the absence of a key is tested on the raw
    // address instead.
    return QUrlQuery(QUrl(address)).queryItemValue(key, QUrl::FullyDecoded);
}

}

// The desktop side of the browser sign-in against the local cloud: the session with its
// secret, the bridge page's address, and the 3-second poll on the fake clock, completed by a
// browser simulated with an account signed in over REST.
class TestDesktopHandoff : public QObject
{
    Q_OBJECT

    int m_counter = 0;
    // One test object serves the whole run, so the counter keeps rising: browser1, then browser2,
    // and no address is handed out twice.
    QString freshEmail() { return QStringLiteral("browser%1@example.com").arg(++m_counter); }

    // Waits until the hand-off's address is in the state.
    static bool waitForAddress(AccountsCloud& s)
    {
        // signInDesktop() hands back its task before the address exists. The tests dereference the
        // optional address, code and expiry, so this wait has to come first.
        return s.waitFor([&] { return s.state().desktopLoginUrl.has_value(); });
    }

private slots:
    void secretIsSixtyFourLowerCaseHexDigits()
    {
        // The set drops duplicates, so its size reaches 20 only if the secrets all differ. A
        // constant secret would pass the pattern and fail at the size.
        QSet<QString> seen;
        for (int i = 0; i < 20; ++i) {
            const QString secret = FirebaseAuthNotifier::newDesktopSessionSecret();
            QVERIFY(QRegularExpression("^[0-9a-f]{64}$").match(secret).hasMatch());
            seen.insert(secret);
        }
        QCOMPARE(seen.size(), 20);
    }

    void addressValuesAreEncoded_data()
    {
        QTest::addColumn<bool>("registration");
        QTest::addColumn<QVariant>("uid");
        QTest::addColumn<QString>("address");
        QTest::newRow("login") << false << QVariant() << "https://app.example.com/desktop-login?code=ABCD2345&intent=login";
        QTest::newRow("register") << true << QVariant() << "https://app.example.com/desktop-login?code=ABCD2345&intent=register";
        // Unescaped, the ampersand would end uid early and turn x into a key of its own. The blank
        // becomes %20, the ampersand %26 and the equals sign %3D, which gives u%201%26x%3Dy.
        QTest::newRow("onboarding") << false << QVariant("u 1&x=y")
                                    << "https://app.example.com/desktop-login?code=ABCD2345&intent=login&uid=u%201%26x%3Dy";
    }

    void addressValuesAreEncoded()
    {
        QFETCH(bool, registration);
        QFETCH(QVariant, uid);
        QFETCH(QString, address);
        // An invalid QVariant stands for no account, which leaves the uid key out of the address
        // altogether.
        const std::optional<QString> onboarding = uid.isValid() ? std::optional<QString>(uid.toString()) : std::nullopt;
        QCOMPARE(FirebaseAuthNotifier::desktopLoginAddress("https://app.example.com", "ABCD2345", registration, onboarding),
                 address);
    }

    void browserCompletesTheHandoffAndTheNextTickSignsIn()
    {
        AccountsCloud s;
        const AccountsCloud::Account browser = s.signUp(freshEmail());
        s.start();
        TaskProbe<bool> handoff(s.auth().signInDesktop());
        QVERIFY(waitForAddress(s));
        const QString address = *s.state().desktopLoginUrl;
        const QString code = *s.state().desktopLinkCode;
        // The code leaves out I, O, 0 and 1, which are easily confused when read off a screen.
        // That leaves 24 letters and 8 digits, so 32 symbols for each of the 8 places.
        QVERIFY(QRegularExpression("^[A-HJ-NP-Z2-9]{8}$").match(code).hasMatch());
        QCOMPARE(queryValue(address, "code"), code);
        QCOMPARE(queryValue(address, "intent"), QStringLiteral("login"));
        // Nobody is signed in on this desktop, so there is no uid to pass on; the onboarding test
        // covers the other case.
        QVERIFY(!address.contains("uid="));
        QVERIFY(s.state().isLoading);
        // An empty optional compares as less than a value, so this also fails when no expiry was
        // set.
        QVERIFY(s.state().desktopLinkExpiresAt > s.clock.now());

        // A tick before the browser is done only waits.
        const int sent = s.http.sent;
        s.advance(3s);
        QVERIFY(s.settleCalls());
        // One 3-second step sends exactly one poll. The calls are settled first, so the pending
        // answer has been read by the time the probe is checked.
        QCOMPARE(s.http.sent, sent + 1);
        QVERIFY(!handoff.isDone());

        int status = 0;
        s.callAs(s.signInOverRest(browser.email, browser.password).idToken, "generateDesktopToken", {{"linkCode", code}}, &status);
        QCOMPARE(status, 200);
        // The browser's success reaches the desktop through a poll, so the clock has to move once
        // more; without this step no request would fetch the token.
        s.advance(3s);
        QVERIFY(s.waitFor([&] { return handoff.isDone(); }));
        QCOMPARE(handoff.value(), true);
        QVERIFY(s.state().isLoggedIn);
        QCOMPARE(s.state().firebaseUser->uid, browser.uid);
        QVERIFY(!s.state().desktopLoginUrl);
        QVERIFY(!s.state().isLoading);
        QVERIFY(!s.state().error);

        // The code is spent: the bridge page is told so.
        const QJsonObject again = s.callAs(browser.idToken, "generateDesktopToken", {{"linkCode", code}});
        QVERIFY(again.value("error").toObject().value("message").toString().contains("already been used"));
    }

    void onboardingSendsTheDesktopsAccountAndTheRegistrationIntent()
    {
        AccountsCloud s;
        s.start();
        QVERIFY(awaitTask(s.auth().registerAccount(freshEmail(), "Asha", "secret-1")));
        // The account has to be in the state before the hand-off starts, since its uid goes into
        // the address.
        QVERIFY(s.waitFor([&] { return s.state().isLoggedIn && s.state().requiresShopSetup; }));
        const QString uid = s.state().firebaseUser->uid;
        // The argument switches the intent from login to register.
        TaskProbe<bool> handoff(s.auth().signInDesktop(true));
        QVERIFY(waitForAddress(s));
        const QString address = *s.state().desktopLoginUrl;
        QCOMPARE(queryValue(address, "intent"), QStringLiteral("register"));
        QCOMPARE(queryValue(address, "uid"), uid);
        // Cancelling resolves the waiting task with false and clears both address and code,
        // whereas expiry leaves the code in place.
        s.auth().cancelDesktopAuth();
        QVERIFY(s.waitFor([&] { return handoff.isDone(); }));
        QCOMPARE(handoff.value(), false);
        QVERIFY(!s.state().desktopLoginUrl);
        QVERIFY(!s.state().desktopLinkCode);
    }

    void expiryEndsItAtTheFirstTickPastAndKeepsTheCode()
    {
        AccountsCloud s;
        s.start();
        TaskProbe<bool> handoff(s.auth().signInDesktop());
        QVERIFY(waitForAddress(s));
        const QString code = *s.state().desktopLinkCode;
        const Timestamp expiry = *s.state().desktopLinkExpiresAt;
        // Ticks are answered "pending" up to the expiry itself.
        for (int tick = 0; tick < 200; ++tick) {
            s.advance(3s);
            // Settling inside the loop gets each poll answered before the clock moves on.
            // Otherwise a poll left open over several steps would run into its own fifteen-second
            // limit and end the hand-off early.
            QVERIFY(s.settleCalls());
        }
        // 200 ticks of 3 s make 600 s, the session's whole ten minutes. The limit is exclusive: at
        // the expiry itself the hand-off still waits, and tick 201 ends it.
        QCOMPARE(s.clock.now(), expiry);
        QVERIFY(!handoff.isDone());
        QVERIFY(s.state().desktopLoginUrl);
        s.advance(3s);
        QVERIFY(s.waitFor([&] { return handoff.isDone(); }));
        QCOMPARE(handoff.value(), false);
        QCOMPARE(s.state().error, QStringLiteral("Sign-in expired. Please try again."));
        QVERIFY(!s.state().desktopLoginUrl);
        QCOMPARE(s.state().desktopLinkCode, code);
        QVERIFY(!s.state().isLoading);
    }

    // "Register" pressed as soon as the sign-in page shows, before the start's resolution checks
    // have run: they leave the waiting hand-off be, and the panel keeps its code and its guidance
    // for a registration through a minute of polls.
    void aHandoffStartedAtOnceKeepsItsCodeThroughAMinute()
    {
        AccountsCloud s;
        // Starts the app directly, where the other tests use s.start(), so that the hand-off can
        // begin while start-up work is still open.
        s.app.start(s.cloud(), s.clock, s.fixture.functionsBaseUrl());
        s.settle();
        LoginScreenModel login(s.context->services(), false);
        login.registerAccount();
        QVERIFY(waitForAddress(s));
        const QString code = *s.state().desktopLinkCode;
        QCOMPARE(login.page(), LoginScreenModel::Page::Handoff);
        WindowsWebViewLoginModel panel;
        panel.setAddress(login.handoffAddress());
        QVERIFY(!panel.guidance().contains("Google"));
        QCOMPARE(panel.guidance(), QStringLiteral("A sign-in window has been opened.\nCreate your account there — this "
                                                  "screen will update automatically."));
        // 20 ticks of 3 s make the minute. The page, code and flags are checked after each one, so
        // a brief reset in between would show too.
        for (int tick = 0; tick < 20; ++tick) {
            s.advance(3s);
            QVERIFY(s.settleCalls());
            QCOMPARE(login.page(), LoginScreenModel::Page::Handoff);
            QCOMPARE(login.handoffLinkCode(), code);
            QVERIFY(s.state().isLoading);
            QVERIFY(!s.state().error);
        }
    }

    void theGuidanceFollowsTheWayIn_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("guidance");
        const QString opened = QStringLiteral("A sign-in window has been opened.\n");
        QTest::newRow("Google sign-in") << "https://app.example.com/desktop-login?code=ABCD2345&intent=login"
                                        << opened + "Complete the login there with your existing Google accounts — "
                                                    "this screen will update automatically.";
        QTest::newRow("registration") << "https://app.example.com/desktop-login?code=ABCD2345&intent=register"
                                      << opened + "Create your account there — this screen will update automatically.";
        // The intent is the same as in the row above; the uid alone changes the text, so it takes
        // precedence over the intent.
        QTest::newRow("finishing set-up") << "https://app.example.com/desktop-login?code=ABCD2345&intent=register&uid=u1"
                                          << opened + "Finish setting up your account there — this screen will update "
                                                      "automatically.";
    }

    void theGuidanceFollowsTheWayIn()
    {
        QFETCH(QString, address);
        QFETCH(QString, guidance);
        WindowsWebViewLoginModel panel;
        panel.setAddress(address);
        QCOMPARE(panel.guidance(), guidance);
    }

    void aPollOverFifteenSecondsEndsIt()
    {
        AccountsCloud s;
        s.start();
        TaskProbe<bool> handoff(s.auth().signInDesktop());
        QVERIFY(waitForAddress(s));
        // The tick's call is on its way; the clock runs past its limit before any answer is read.
        s.clock.advance(3s);
        // Goes one millisecond past the limit. Nothing is awaited between the two steps, because
        // settling here would let the answer in and the poll would end in time.
        s.clock.advance(15s + 1ms);
        QVERIFY(s.waitFor([&] { return handoff.isDone(); }));
        QCOMPARE(handoff.value(), false);
        QCOMPARE(s.state().error, QStringLiteral("Could not complete browser sign-in. Please try again."));
        QVERIFY(!s.state().desktopLoginUrl);
    }

    void aSecondHandoffCancelsTheFirstOnTheServer()
    {
        AccountsCloud s;
        const AccountsCloud::Account browser = s.signUp(freshEmail());
        s.start();
        TaskProbe<bool> first(s.auth().signInDesktop());
        QVERIFY(waitForAddress(s));
        const QString firstCode = *s.state().desktopLinkCode;
        TaskProbe<bool> second(s.auth().signInDesktop());
        // The first hand-off has to be over before the next wait, which could otherwise be met by
        // the first one's address and read the old code.
        QVERIFY(s.waitFor([&] { return first.isDone(); }));
        QCOMPARE(first.value(), false);
        QVERIFY(waitForAddress(s));
        const QString secondCode = *s.state().desktopLinkCode;
        QVERIFY(secondCode != firstCode);
        const QString token = s.signInOverRest(browser.email, browser.password).idToken;
        // The cancellation reaches the server in its own time, so the browser's call is repeated
        // until the first code is unknown there.
        QVERIFY(s.waitFor([&] {
            return s.callAs(token, "generateDesktopToken", {{"linkCode", firstCode}})
                .value("error").toObject().value("message").toString().contains("session not found");
        }));
        // Cancelling the first session must not touch the one that replaced it.
        QVERIFY(!second.isDone());
        s.auth().cancelDesktopAuth();
        QVERIFY(s.waitFor([&] { return second.isDone(); }));
        QCOMPARE(second.value(), false);
    }

    void cancelWithNoHandoffKeepsTheError()
    {
        AccountsCloud s;
        s.start();
        s.auth().setError(QStringLiteral("Sign-in expired. Please try again."));
        // With nothing to cancel, the call must leave the state alone, or it would wipe the
        // message that explains why the last attempt ended.
        s.auth().cancelDesktopAuth();
        QCOMPARE(s.state().error, QStringLiteral("Sign-in expired. Please try again."));
        QVERIFY(!s.state().isLoading);
        QVERIFY(!s.state().desktopLinkCode);
    }
};

// The models are tested without a window, so a core application is enough. The moc output is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestDesktopHandoff)
#include "tst_desktop_handoff.moc"
