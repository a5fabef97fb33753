/*
 * Takes sign-in, registration, e-mail verification and password reset through the client, then
 * checks both sides: the state the client shows and the accounts, documents and mails the local
 * cloud holds. Each test builds its own AccountsCloud, signs up the accounts it needs and calls
 * start() before it uses auth(). An operation's task yields true or false, and a refusal leaves
 * its text in state().error. After a successful sign-in or registration the logged-in flag is
 * awaited separately. Codes and links are read from the mails, and the fake clock takes them past
 * their lifetime.
 */
#include "accounts_cloud.h"

#include "support/task_probe.h"

#include <QTest>
#include <QUrlQuery>

namespace {

using namespace std::chrono_literals;

// The form the identity service's action page posts.
int postResetForm(const QString& link, const QString& newPassword)
{
    const QUrl url(link);
    const QUrlQuery query(url);
    QUrlQuery form;
    // The mode and the one-time code are passed on as the link carries them; the new password is
    // the one value the user adds.
    form.addQueryItem("mode", query.queryItemValue("mode"));
    form.addQueryItem("oobCode", query.queryItemValue("oobCode"));
    form.addQueryItem("newPassword", newPassword);
    // A client of its own keeps this request apart from the app's traffic, as a browser's would
    // be. It is a local, so the post has to be awaited before the function returns.
    NetworkHttpClient raw;
    QUrl action = url;
    // A null string removes the query together with its question mark, so the fields travel in the
    // body alone.
    action.setQuery(QString());
    const HttpRequest request{action, {{"Content-Type", "application/x-www-form-urlencoded"}},
                              form.toString(QUrl::FullyEncoded).toUtf8()};
    return awaitTask(raw.post(request)).status;
}

QString resetLinkIn(const QString& mail)
{
    // The port differs between runs, hence the digits pattern, and the link ends at the first
    // white space. Without a match captured(0) is empty, which the reset test checks before it
    // posts.
    return QRegularExpression(QStringLiteral("http://127\\.0\\.0\\.1:\\d+/__/auth/action\\?\\S+")).match(mail).captured(0);
}

}

// E-mail sign-in, registration and the account checks of the sign-in state holder against the
// local cloud: the identity REST calls, the token exchange, the registration document, the
// e-mail code with its proof, and the password reset through the outbox.
class TestEmailAccounts : public QObject
{
    Q_OBJECT

    int m_counter = 0;
    // Tests that need two accounts call this twice and get two addresses, so neither sign-up is
    // refused as already taken.
    QString freshEmail() { return QStringLiteral("owner%1@example.com").arg(++m_counter); }

private slots:
    void signInRefusals_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("error");
        QTest::newRow("wrong password") << "wrong password" << "Invalid email or password.";
        // The text is the same as for a wrong password, so the message does not say which of the
        // two was wrong.
        QTest::newRow("unknown e-mail") << "unknown" << "Invalid email or password.";
        QTest::newRow("disabled") << "disabled" << "This account has been disabled.";
        QTest::newRow("too many tries") << "too many" << "Too many attempts. Please try again later.";
    }

    void signInRefusals()
    {
        QFETCH(QString, kind);
        QFETCH(QString, error);
        AccountsCloud s;
        const QString email = freshEmail();
        const AccountsCloud::Account account = s.signUp(email);
        s.start();
        QString tried = email;
        // The starting values make up the wrong-password case; the other kinds change just what
        // they need.
        QString password = QStringLiteral("wrong-pass");
        if (kind == "unknown")
            tried = QStringLiteral("nobody@example.com");
        if (kind == "disabled") {
            // The right password is used here, so the refusal can come from the disabled account
            // alone.
            password = account.password;
            s.callAs({}, "testDisableAccount", {{"uid", account.uid}});
        }
        // The five failures go straight to the service, past the client. The sign-in below is then
        // the sixth wrong try and meets the limit instead of the password check.
        if (kind == "too many")
            for (int i = 0; i < 5; ++i)
                s.rest("signInWithPassword", {{"email", email}, {"password", "wrong-pass"}, {"returnSecureToken", true}});

        QVERIFY(!awaitTask(s.auth().signIn(tried, password)));
        QCOMPARE(s.state().error, error);
        QVERIFY(!s.state().isLoading);
        QVERIFY(!s.state().isLoggedIn);
        // A refusal must leave no half-finished session: no user in the identity client and no
        // profile document in the cloud.
        QVERIFY(!s.identity->currentUser());
        QVERIFY(!s.stored("users/" + account.uid));
    }

    void signInExchangesTheTokenAndLoadsTheProfile()
    {
        AccountsCloud s;
        const QString email = freshEmail();
        const AccountsCloud::Account account = s.signUp(email);
        s.start();
        // The address is trimmed before it is sent, or the padded one would match no account. An
        // account signed up without naming a password has "secret-1".
        QVERIFY(awaitTask(s.auth().signIn("  " + email + " ", "secret-1")));
        QVERIFY(s.waitFor([&] { return s.state().isLoggedIn; }));
        QCOMPARE(s.state().firebaseUser->uid, account.uid);
        QCOMPARE(s.identity->currentUser()->uid, account.uid);
        QVERIFY(!s.state().error);
        // A password with spaces is sent as typed: trimmed, it is another one.
        awaitTask(s.auth().signOut());
        QVERIFY(!awaitTask(s.auth().signIn(email, " secret-1")));
        QCOMPARE(s.state().error, QStringLiteral("Invalid email or password."));
    }

    void failedExchangeFallsBackToTheDirectSignIn()
    {
        AccountsCloud s;
        // This account supplies just the session left over in the client. The sign-in under test
        // uses the second account, so the uid at the end tells which one got in.
        const AccountsCloud::Account stale = s.signUp(freshEmail());
        const QString email = freshEmail();
        const AccountsCloud::Account account = s.signUp(email);
        s.start();
        // The client still holds a session whose tokens a password change elsewhere revoked:
        // the exchange goes out with that token and is refused.
        awaitTask(s.identity->signInWithEmailAndPassword(stale.email, stale.password));
        // The order matters: after the change the old password would be refused, and the client
        // would hold no session to send along.
        s.rest("update", {{"idToken", stale.idToken}, {"password", "changed-1"}, {"returnSecureToken", true}});
        QVERIFY(awaitTask(s.auth().signIn(email, "secret-1")));
        QVERIFY(s.waitFor([&] { return s.state().isLoggedIn; }));
        QCOMPARE(s.state().firebaseUser->uid, account.uid);
        // The failed exchange stays invisible to the user, since the direct sign-in made up for
        // it.
        QVERIFY(!s.state().error);
    }

    void registrationRefusals_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("error");
        // The row names carry the service's codes where it has one; the last column is the
        // sentence the user reads in its place.
        QTest::newRow("EMAIL_EXISTS") << "taken@example.com" << "secret-1"
                                      << "An account already exists with this email. Please login.";
        QTest::newRow("weak password") << "weak@example.com" << "abc" << "Password is too weak. Use at least 6 characters.";
        QTest::newRow("INVALID_EMAIL") << "not-an-email" << "secret-1" << "Invalid email format.";
    }

    void registrationRefusals()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, error);
        AccountsCloud s;
        // Signed up for all rows, though the first one alone runs into it.
        s.signUp(QStringLiteral("taken@example.com"));
        s.start();
        QVERIFY(!awaitTask(s.auth().registerAccount(email, "Asha", password)));
        QCOMPARE(s.state().error, error);
        QVERIFY(!s.state().isLoading);
        QVERIFY(!s.state().isLoggedIn);
        QVERIFY(!s.identity->currentUser());
    }

    void registrationWritesTheOwnerDocument()
    {
        AccountsCloud s;
        s.start();
        // The address is trimmed and put into lower case and the name is trimmed, while the
        // password is passed on untouched. The expected values below follow from that.
        QVERIFY(awaitTask(s.auth().registerAccount("  New.Owner@Example.com ", " Asha Rao ", " secret-1",
                                                   {.phone = QStringLiteral("98765 43210")})));
        QVERIFY(s.waitFor([&] { return s.state().isLoggedIn; }));
        const QString uid = s.state().firebaseUser->uid;
        const std::optional<QVariantMap> document = s.stored("users/" + uid);
        QVERIFY(document);
        QCOMPARE(document->value("email").toString(), QStringLiteral("new.owner@example.com"));
        QCOMPARE(document->value("ownerName").toString(), QStringLiteral("Asha Rao"));
        QCOMPARE(document->value("phone").toString(), QStringLiteral("98765 43210"));
        // A missing entry also converts to an empty string, so an absent and an empty photo
        // address pass alike.
        QCOMPARE(document->value("photoUrl").toString(), QString());
        // Compared as QVariant and not through toBool(), which would read a missing field as false
        // and let it pass.
        QCOMPARE(document->value("isShopSetupComplete"), QVariant(false));
        QCOMPARE(document->value("emailVerified"), QVariant(false));
        QCOMPARE(document->value("phoneVerified"), QVariant(false));
        QCOMPARE(document->value("ownerUid").toString(), uid);
        QCOMPARE(document->value("authProvider").toString(), QStringLiteral("email"));
        // Checks the type, since the moment itself is not the point: a date stored as text or as a
        // number would fail.
        QCOMPARE(document->value("createdAt").metaType(), QMetaType::fromType<Timestamp>());
        QVERIFY(!document->contains("appType"));
        QVERIFY(s.state().requiresShopSetup);
        // The password went as typed, its leading space included.
        QVERIFY(s.signInOverRest("new.owner@example.com", " secret-1").uid == uid);
    }

    void verifiedRegistrationWithoutAProofSendsNothing()
    {
        AccountsCloud s;
        s.start();
        // Counted after start(), so start-up requests do not blur the comparison. An equal count
        // shows that the refusal was decided in the client.
        const int before = s.http.sent;
        QVERIFY(!awaitTask(s.auth().registerAccount(freshEmail(), "Asha", "secret-1", {.emailVerified = true})));
        QCOMPARE(s.state().error, QStringLiteral("Please verify your email again before creating the account."));
        QCOMPARE(s.http.sent, before);
        QVERIFY(!s.state().isLoading);
    }

    // Verification takes three steps: a mailed code, a proof the client receives in exchange for
    // it, and the redeeming of that proof for the signed-in account. The test fails the second
    // step with a wrong code and the third with a foreign proof before it goes through properly.
    void emailCodeVerifiesTheAccount()
    {
        AccountsCloud s;
        const QString other = freshEmail();
        const AccountsCloud::Account stranger = s.signUp(other);
        s.start();
        const QString email = freshEmail();
        QVERIFY(awaitTask(s.auth().registerAccount(email, "Asha", "secret-1")));
        QVERIFY(s.waitFor([&] { return s.state().isLoggedIn; }));
        QVERIFY(!s.state().isEmailVerified);

        // A wrong code keeps no proof and verifies nothing.
        QVERIFY(awaitTask(s.auth().sendRegistrationOTP(" " + email.toUpper())));
        // The code was requested for a padded, upper-case address, yet the mail is found under the
        // plain one, so the address was normalised on the way.
        const QString code = QRegularExpression("code is (\\d{6})").match(s.lastMailTo(email)).captured(1);
        QCOMPARE(code.size(), 6);
        // Picks a code that is sure to be wrong: 000000, or 111111 should the real one happen to
        // be 000000.
        QVERIFY(!awaitTask(s.auth().verifyRegistrationOTP(email, code == "000000" ? "111111" : "000000")));
        QCOMPARE(s.state().error, QStringLiteral("Invalid code"));
        QVERIFY(!s.auth().holdsEmailVerificationProof());

        // Another account's proof verifies nothing for it.
        QVERIFY(awaitTask(s.auth().sendRegistrationOTP(other)));
        const QString otherCode = QRegularExpression("code is (\\d{6})").match(s.lastMailTo(other)).captured(1);
        // Called directly and not through auth(), so the proof ends up in the test and the client
        // still holds none.
        const QJsonObject proofReply = s.callAs({}, "verifyRegistrationOTP", {{"email", other}, {"otp", otherCode}});
        const QString othersProof = proofReply.value("result").toObject().value("verificationProof").toString();
        int status = 0;
        // The token belongs to one account and the proof to another. The server has to refuse the
        // pair and leave both accounts unverified.
        s.callAs(s.signInOverRest(email, "secret-1").idToken, "redeemEmailVerificationProof", {{"proof", othersProof}}, &status);
        QCOMPARE(status, 403);
        QVERIFY(!s.emailVerifiedOnServer(stranger));

        // The first code still works after one wrong try and after a code sent to another address.
        QVERIFY(awaitTask(s.auth().verifyRegistrationOTP(email, code)));
        QVERIFY(s.auth().holdsEmailVerificationProof());
        QVERIFY(awaitTask(s.auth().markEmailVerified()));
        QVERIFY(s.state().isEmailVerified);
        // A proof serves once; redeeming it also drops it from the client.
        QVERIFY(!s.auth().holdsEmailVerificationProof());
        QCOMPARE(s.stored("users/" + s.state().firebaseUser->uid)->value("emailVerified"), QVariant(true));
    }

    void expiredCodeIsRefused()
    {
        AccountsCloud s;
        s.start();
        const QString email = freshEmail();
        QVERIFY(awaitTask(s.auth().sendRegistrationOTP(email)));
        const QString code = QRegularExpression("code is (\\d{6})").match(s.lastMailTo(email)).captured(1);
        // One second past the ten minutes. The code itself is right, so its age is the sole ground
        // for refusal.
        s.clock.advance(10min + 1s);
        QVERIFY(!awaitTask(s.auth().verifyRegistrationOTP(email, code)));
        QCOMPARE(s.state().error, QStringLiteral("This code has expired. Please request a new code."));
        QVERIFY(!s.auth().holdsEmailVerificationProof());
    }

    void passwordResetThroughTheOutbox()
    {
        AccountsCloud s;
        const QString email = freshEmail();
        s.signUp(email, "old-pass-1");
        s.start();
        QVERIFY(awaitTask(s.auth().sendPasswordResetEmail(" " + email + " ")));
        QVERIFY(!s.state().isLoading);
        QVERIFY(!s.state().error);
        const QString link = resetLinkIn(s.lastMailTo(email));
        QVERIFY(!link.isEmpty());
        QCOMPARE(postResetForm(link, "new-pass-1"), 200);

        QVERIFY(!awaitTask(s.auth().signIn(email, "old-pass-1")));
        QCOMPARE(s.state().error, QStringLiteral("Invalid email or password."));
        QVERIFY(awaitTask(s.auth().signIn(email, "new-pass-1")));
        QVERIFY(s.waitFor([&] { return s.state().isLoggedIn; }));
        awaitTask(s.auth().signOut());

        // A link past its hour changes nothing.
        QVERIFY(awaitTask(s.auth().sendPasswordResetEmail(email)));
        const QString late = resetLinkIn(s.lastMailTo(email));
        // Makes sure the second mail was read. With the first link the 400 below would come from a
        // spent code and prove nothing about the hour.
        QVERIFY(late != link);
        s.clock.advance(1h + 1s);
        QCOMPARE(postResetForm(late, "third-pass-1"), 400);
        // The password from the first reset still works, so the late form changed nothing.
        QVERIFY(awaitTask(s.auth().signIn(email, "new-pass-1")));
    }

    void passwordResetForAnUnknownAddress()
    {
        AccountsCloud s;
        s.start();
        // Here the client does say that the account is missing, unlike sign-in, which answers both
        // cases with one text.
        QVERIFY(!awaitTask(s.auth().sendPasswordResetEmail("nobody@example.com")));
        QCOMPARE(s.state().error, QStringLiteral("No account found with this email."));
        QVERIFY(!s.state().isLoading);
    }
};

QTEST_GUILESS_MAIN(TestEmailAccounts)
#include "tst_email_accounts.moc"
