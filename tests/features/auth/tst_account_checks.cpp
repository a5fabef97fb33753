/*
 * Drives the sign-in state holder through scripted HTTP replies, scripted cloud functions and a
 * fake clock, then checks the returned result together with the error text and flags left in the
 * state. A session-based test first scripts its replies, stored document or signed-in user, then
 * calls start(), which builds the context. The functions transport has to be set before that
 * point, because build() copies it into the context's parts; replies that change later do so
 * through variables the lambdas capture by reference. Time limits are reached by advancing the
 * session's clock, so no test waits in real time for them.
 */
#include "auth_session.h"

#include "core/async/delay.h"
#include "features/auth/providers/phone_auth_notifier.h"
#include "support/task_probe.h"

#include <QTest>

namespace {

using namespace std::chrono_literals;

// Has to agree with the "users/u1" path that tests write out, or the signed-in user would have no
// stored document.
const QString uid = QStringLiteral("u1");

// The REST operation a table row names, started.
QCoro::Task<bool> restOperation(AuthSession& s, const QString& call)
{
    if (call == "signIn")
        return s.auth().signIn("a@b.in", "secret1");
    if (call == "register")
        return s.auth().registerAccount("a@b.in", "Asha", "secret1");
    // Any other name lands here, so a misspelt row would run the password reset instead of
    // failing.
    return s.auth().sendPasswordResetEmail("a@b.in");
}

// The shop owner's record, put in the store before start() by tests that begin with a user already
// signed in.
QVariantMap ownerDocument()
{
    return {{"shopName", "Spice Route"}, {"ownerUid", uid}, {"isShopSetupComplete", true}};
}

}

// What the sign-in state holder makes of the identity service's and the functions' replies,
// the limits that keep "Signing in..." from hanging, and the phone checks.
class TestAccountChecks : public QObject
{
    Q_OBJECT
private slots:
    // Known codes map to a fixed sentence, and the same code can read differently per operation:
    // EMAIL_NOT_FOUND gives "Invalid email or password." at sign-in but "No account found with
    // this email." at reset. Unknown codes are appended to the operation's own prefix.
    void refusalTables_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("error");
        QTest::newRow("sign-in EMAIL_NOT_FOUND") << "signIn" << "EMAIL_NOT_FOUND" << "Invalid email or password.";
        QTest::newRow("sign-in INVALID_PASSWORD") << "signIn" << "INVALID_PASSWORD" << "Invalid email or password.";
        QTest::newRow("sign-in USER_DISABLED") << "signIn" << "USER_DISABLED" << "This account has been disabled.";
        QTest::newRow("sign-in other") << "signIn" << "OPERATION_NOT_ALLOWED" << "Login failed: OPERATION_NOT_ALLOWED";
        QTest::newRow("sign-up exact weak password") << "register" << "WEAK_PASSWORD : Password should be at least 6 characters"
                                                     << "Password is too weak. Use at least 6 characters.";
        // Shares the WEAK_PASSWORD prefix with the row above but not the rest of the text, so it
        // must fall through to the general message. This pins the match to the whole message and
        // not to its prefix.
        QTest::newRow("sign-up weak password worded otherwise")
            << "register" << "WEAK_PASSWORD : Password must be longer"
            << "Registration failed: WEAK_PASSWORD : Password must be longer";
        QTest::newRow("sign-up other") << "register" << "QUOTA_EXCEEDED" << "Registration failed: QUOTA_EXCEEDED";
        QTest::newRow("reset EMAIL_NOT_FOUND") << "reset" << "EMAIL_NOT_FOUND" << "No account found with this email.";
        QTest::newRow("reset INVALID_EMAIL") << "reset" << "INVALID_EMAIL" << "Invalid email format.";
        QTest::newRow("reset other") << "reset" << "RESET_PASSWORD_EXCEED_LIMIT"
                                     << "Failed to send reset email: RESET_PASSWORD_EXCEED_LIMIT";
    }

    void refusalTables()
    {
        QFETCH(QString, call);
        QFETCH(QString, message);
        QFETCH(QString, error);
        AuthSession s;
        s.refuseRest(message);
        s.start();
        QVERIFY(!awaitTask(restOperation(s, call)));
        QCOMPARE(s.state().error, error);
        // A refusal must also end the loading state, or the screen would stay busy after the error
        // is shown.
        QVERIFY(!s.state().isLoading);
    }

    void aRefusalWithoutAnErrorObject_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("error");
        QTest::newRow("sign-in") << "signIn" << "Login failed: Unknown error";
        QTest::newRow("sign-up") << "register" << "Registration failed: Unknown error";
        QTest::newRow("reset") << "reset" << "Failed to send reset email: Unknown error";
    }

    void aRefusalWithoutAnErrorObject()
    {
        QFETCH(QString, call);
        QFETCH(QString, error);
        AuthSession s;
        // The body is valid JSON but has no "error" object, so there is no message to read and
        // "Unknown error" takes its place after the operation's prefix.
        s.http.answer = [](const HttpRequest&) { return ScriptedHttpClient::json(400, {{"reason", "bad"}}); };
        s.start();
        QVERIFY(!awaitTask(restOperation(s, call)));
        QCOMPARE(s.state().error, error);
    }

    void aSilentIdentityServiceGivesUpAfterThirtySeconds_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("error");
        QTest::newRow("sign-in") << "signIn" << "Login failed. Please check your internet connection.";
        QTest::newRow("sign-up") << "register" << "Registration failed. Please check your internet connection.";
        QTest::newRow("reset") << "reset" << "Failed to send reset email. Please check your internet.";
    }

    void aSilentIdentityServiceGivesUpAfterThirtySeconds()
    {
        QFETCH(QString, call);
        QFETCH(QString, error);
        AuthSession s;
        s.http.silent = true;
        s.start();
        // Moves past the checks that follow a start, so that they cannot end the sign-in under
        // test before its own limit does.
        s.advance(FirebaseAuthNotifier::lastCheck);
        TaskProbe<bool> probe(restOperation(s, call));
        // The two steps bracket the limit: still waiting and loading at 29 s, finished with false
        // at 30 s.
        s.advance(29s);
        QVERIFY(!probe.isDone());
        QVERIFY(s.state().isLoading);
        s.advance(1s);
        QVERIFY(probe.isDone());
        QCOMPARE(probe.value(), false);
        QCOMPARE(s.state().error, error);
        QVERIFY(!s.state().isLoading);
        // Giving up must also cancel the waiting request, exactly once, and not merely stop
        // listening to it.
        QCOMPARE(s.http.cancelled, 1);
    }

    void aSilentFunctionEndsAtTheHelpersLimit()
    {
        AuthSession s;
        // The password step succeeds and yields an ID token, so the sign-in gets as far as the
        // function call, which is the part that hangs.
        s.http.answer = [](const HttpRequest&) { return ScriptedHttpClient::json(200, {{"idToken", "id-1"}}); };
        s.functions = [&s](const QString&, const QVariantMap&) -> QCoro::Task<QVariantMap> {
            co_await delay(1h, s.clock);
            co_return QVariantMap();
        };
        s.start();
        s.advance(FirebaseAuthNotifier::lastCheck);
        TaskProbe<bool> signIn(s.auth().signIn("a@b.in", "secret1"));
        // Checks both sides of the function limit: pending at 59 s, over at 60 s, long before the
        // function's own hour has passed.
        s.advance(59s);
        QVERIFY(!signIn.isDone());
        // The exchange gives up; the direct sign-in has no account either.
        s.advance(1s);
        QVERIFY(signIn.isDone());
        QCOMPARE(s.state().error,
                 QStringLiteral("Credentials verified but session could not be created. Please try Google Sign-In."));
        QVERIFY(!s.state().isLoggedIn);
        s.advance(1h);   // the function given up on ends too, before its session goes
    }

    void matchedCodeWithoutAProofClearsTheOldOne()
    {
        AuthSession s;
        QVariantMap reply{{"success", true}, {"verificationProof", "proof-1"}};
        s.functions = [&reply](const QString&, const QVariantMap&) -> QCoro::Task<QVariantMap> { co_return reply; };
        s.start();
        QVERIFY(awaitTask(s.auth().verifyRegistrationOTP("A@B.in ", "123456")));
        QVERIFY(s.auth().holdsEmailVerificationProof());
        // The lambda holds reply by reference, so this changes what the running context gets next:
        // success, but with no proof in it.
        reply = {{"success", true}};
        // Success alone is not enough. The call fails, and the proof from the first call is
        // dropped, so it cannot stand in for the later code.
        QVERIFY(!awaitTask(s.auth().verifyRegistrationOTP("a@b.in", "123456")));
        QCOMPARE(s.state().error, QStringLiteral("Verification could not be confirmed. Please request a new code."));
        QVERIFY(!s.auth().holdsEmailVerificationProof());
    }

    void codeOperationsLeaveTheServersText()
    {
        AuthSession s;
        QVariantMap sent;
        s.functions = [&sent](const QString& name, const QVariantMap& data) -> QCoro::Task<QVariantMap> {
            sent = data;
            // The function's name is stored beside its arguments, so the single comparison below
            // covers both and also fails on an unexpected extra argument.
            sent.insert("function", name);
            co_return QVariantMap{{"success", false}, {"error", "Too many codes"}};
        };
        s.start();
        QVERIFY(!awaitTask(s.auth().sendRegistrationOTP("  Asha@Spice.IN ")));
        QCOMPARE(sent, (QVariantMap{{"function", "sendRegistrationOTP"}, {"email", "asha@spice.in"}}));
        QCOMPARE(s.state().error, QStringLiteral("Too many codes"));
        QVERIFY(!s.state().isLoading);
    }

    void markEmailVerifiedWithoutAProofStillAsksTheServer()
    {
        AuthSession s;
        s.put("users/u1", ownerDocument());
        s.identity.setCurrentUser(identityUser(uid, "asha@spice.in"));
        QStringList calls;
        s.functions = [&calls](const QString& name, const QVariantMap&) -> QCoro::Task<QVariantMap> {
            calls << name;
            co_return QVariantMap{{"emailVerified", true}, {"phoneVerified", false}, {"phone", ""}};
        };
        s.start();
        // Drops whatever start() itself called, so the list below holds only the calls made by
        // markEmailVerified().
        calls.clear();
        QVERIFY(awaitTask(s.auth().markEmailVerified()));
        QCOMPARE(calls, QStringList{"syncAccountVerification"});
        QVERIFY(s.state().isEmailVerified);
    }

    void normalisation_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("normalised");
        QTest::newRow("ten digits with a blank") << "98765 43210" << "+919876543210";
        QTest::newRow("+91 and two groups") << "+91 98765 43210" << "+919876543210";
        QTest::newRow("0, 91 and ten digits") << "0919876543210" << "+919876543210";
        // The digits are 442079460958; the last ten, 2079460958, are kept and put behind +91, so
        // the 44 is lost.
        QTest::newRow("another country") << "+44 20 7946 0958" << "+912079460958";
        // With fewer than ten digits and a leading plus, only the outer blanks go; the inner one
        // stays.
        QTest::newRow("short with plus") << " +1 234 " << "+1 234";
        // Too short to be cut but without a plus, so +91 is simply put in front.
        QTest::newRow("five digits") << "12345" << "+9112345";
        QTest::newRow("only spaces") << "   " << "";
        QTest::newRow("letters") << "abc" << "abc";
    }

    void normalisation()
    {
        QFETCH(QString, typed);
        QFETCH(QString, normalised);
        QCOMPARE(FirebaseAuthNotifier::normalizePhoneE164(typed), normalised);
    }

    // The server reports the phone as verified in both rows, so only the spelling of its number
    // decides. The typed "+91 98765-43210" normalises to "+919876543210", which equals the first
    // row's text but not the second's, although the digits are the same.
    void phoneIsConfirmedOnlyAsTheServerWroteIt_data()
    {
        QTest::addColumn<QString>("serverPhone");
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("same digits") << "+919876543210" << true;
        QTest::newRow("written with blanks") << "+91 98765 43210" << false;
    }

    void phoneIsConfirmedOnlyAsTheServerWroteIt()
    {
        QFETCH(QString, serverPhone);
        QFETCH(bool, confirmed);
        AuthSession s;
        s.put("users/u1", ownerDocument());
        s.identity.setCurrentUser(identityUser(uid, "asha@spice.in"));
        s.functions = [serverPhone](const QString&, const QVariantMap&) -> QCoro::Task<QVariantMap> {
            co_return QVariantMap{{"emailVerified", true}, {"phoneVerified", true}, {"phone", serverPhone}};
        };
        s.start();
        QCOMPARE(awaitTask(s.auth().updatePhoneVerified("+91 98765-43210")), confirmed);
        if (confirmed) {
            QCOMPARE(s.state().user->phone, QStringLiteral("+919876543210"));
            QVERIFY(s.state().user->phoneVerified);
            // Exact equality can be asked for because the timestamp comes from the session's fake
            // clock.
            QCOMPARE(s.state().user->phoneVerifiedAt, s.clock.now());
            QVERIFY(!s.state().error);
        } else {
            QCOMPARE(s.state().error,
                     QStringLiteral("Phone verification is not linked to this account. Please verify again in Settings."));
        }
    }

    void phoneCodesAreNotSupported()
    {
        AuthSession s;
        s.start();
        ProviderHandle<PhoneAuthNotifier> phone = s.context->providers().watch<PhoneAuthNotifier>();
        // The answer comes back directly, with no task to await, and the refusal is left in the
        // notifier's value until reset() restores the default state.
        QVERIFY(!phone->verifyAndLinkPhone("123456"));
        QCOMPARE(phone->value().status, PhoneAuthStatus::error);
        QCOMPARE(phone->value().error, PhoneAuthNotifier::unsupported);
        phone->reset();
        QCOMPARE(phone->value(), PhoneAuthState());
    }

    void noPendingLinkChangesNothingAndCancelClearsTheError()
    {
        AuthSession s;
        s.start();
        // Gives the state an error to lose, so that the comparison below shows the failed link
        // attempt neither clears nor replaces it.
        s.auth().setError("Sign-in failed. Please try again.");
        const AuthState before = s.state();
        QVERIFY(!awaitTask(s.auth().completeLinkWithPassword("secret1")));
        QCOMPARE(s.state(), before);
        // Cancelling clears the error even though no link was pending.
        s.auth().cancelPendingLink();
        QVERIFY(!s.state().error);
        QVERIFY(!s.state().pendingAccountLink);
    }
};

// Runs with a core application and no GUI, which is enough for the event processing in settle().
// The moc file is included below because the Q_OBJECT class is defined in this source file and not
// in a header.
QTEST_GUILESS_MAIN(TestAccountChecks)
#include "tst_account_checks.moc"
