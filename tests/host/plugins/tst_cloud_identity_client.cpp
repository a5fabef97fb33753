/*
 * Drives the identity client over HTTP against a local cloud that is started once and shared by
 * the tests. Accounts therefore last from test to test, while the session file on the pretend
 * device is removed after each one. Clients built by client() share that file, so making a new one
 * stands for restarting the app. The fake clock moves token expiry without waiting, and failures
 * are compared by the code and text of the IdentityError they raise.
 */
#include "plugins/authentication/cloud_identity_client.h"
#include "core/data/app_database.h"
#include "core/services/cloud_function_helper.h"
#include "functions/function_error.h"
#include "support/cloud_function_test_setup.h"
#include "support/database_test_support.h"
#include "support/fake_clock.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

// Awaits the task and gives the code of the IdentityError it raised, with the error's text in
// message when a target is passed. Success gives "no error", so a comparison with an expected code
// fails readably. Other exception types pass through to the caller.
QString codeOf(QCoro::Task<IdentityUser> task, QString* message = nullptr)
{
    try {
        awaitTask(std::move(task));
    } catch (const IdentityError& error) {
        if (message)
            *message = QString::fromUtf8(error.what());
        return error.code();
    }
    return QStringLiteral("no error");
}

}

// The app's identity client against the local cloud: sign-up and sign-in, the kept session,
// token refresh and the errors the sign-in screens show.
class TestCloudIdentityClient : public QObject
{
    Q_OBJECT

    FakeClock m_clock;
    std::unique_ptr<LocalCloudFixture> m_fixture;
    NetworkHttpClient m_http;
    QTemporaryDir m_device;
    // Counts up for the whole run, since accounts made by earlier tests are still in the shared
    // cloud.
    int m_counter = 0;

    QString sessionFile() const { return m_device.filePath("identity_session.json"); }

    // Each call builds a new client on the same session file, so a session kept by one is found by
    // the next. An empty host means the local cloud; a test passes another one to reach a server
    // that cannot serve it.
    std::unique_ptr<CloudIdentityClient> client(const QString& host = {})
    {
        return std::make_unique<CloudIdentityClient>(
            CloudIdentityClient::Settings{host.isEmpty() ? m_fixture->cloud.origin() : host,
                                          m_fixture->cloud.webApiKey(), sessionFile()},
            m_http, m_clock);
    }

    QString freshEmail() { return QStringLiteral("cook%1@example.com").arg(++m_counter); }

private slots:
    void initTestCase()
    {
        m_fixture = std::make_unique<LocalCloudFixture>(m_clock);
        // Echoes the uid the cloud derived from the call, so a test can see who the function
        // believes is calling. Callers without a session get an error instead.
        m_fixture->cloud.functions().add({"whoAmI", {}, {}}, [](FunctionCall call, FunctionAuthority&) -> QCoro::Task<QJsonValue> {
            if (call.caller.isAnonymous())
                throw FunctionError(QStringLiteral("UNAUTHENTICATED"), QStringLiteral("Sign in first"));
            co_return QJsonObject{{"uid", call.caller.uid}};
        });
        m_fixture->cloud.start();
    }

    // Qt Test runs this after every test function and every data row, so the next client starts
    // signed out.
    void cleanup() { QFile::remove(sessionFile()); }

    void signUpKeepsTheSessionForTheNextStart()
    {
        auto identity = client();
        QList<IdentityService::MaybeUser> events;
        QObject listener;
        const auto subscription = identity->authStateChanges().listen(&listener, [&](const IdentityService::MaybeUser& user) {
            events.append(user);
        });
        const QString email = freshEmail();
        // The spaces around the address must be dropped: the account comes back with the bare
        // e-mail.
        const IdentityUser user = awaitTask(identity->createUserWithEmailAndPassword(" " + email + " ", "tandoor-1"));
        QCOMPARE(user.email, email);
        QVERIFY(user.hasProvider("password"));
        QVERIFY(!user.emailVerified);
        // Events may arrive through the event loop, so this waits for both: the signed-out state
        // reported to a new listener, then the new user.
        QTRY_COMPARE(events.size(), 2);
        QVERIFY(!events.first().has_value());
        QCOMPARE(events.last()->uid, user.uid);

        // Masks out the owner's and current user's read and write bits. Whatever is left would be
        // an execute bit or access for group or others, and must be zero.
        QCOMPARE(QFile::permissions(sessionFile()) & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
                 QFile::Permissions());
        QFile kept(sessionFile());
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QVERIFY(!kept.readAll().contains("tandoor-1"));

        // Nothing is signed in on this client; its user can only come from the session file.
        auto restarted = client();
        QCOMPARE(restarted->currentUser()->uid, user.uid);
        QCOMPARE(awaitTask(restarted->reload()).email, email);
        awaitTask(restarted->signOut());
        QVERIFY(!restarted->currentUser());
        QVERIFY(!QFile::exists(sessionFile()));
        // A third start after the sign-out must not bring the user back.
        QVERIFY(!client()->currentUser());
    }

    void idTokenIsRefreshedFiveMinutesBeforeItEnds()
    {
        auto identity = client();
        awaitTask(identity->createUserWithEmailAndPassword(freshEmail(), "tandoor-1"));
        const QString first = awaitTask(identity->idToken(false));
        // The token lasts 3600 seconds and is renewed 300 before its end, at 3300. This stops at
        // 3299, where the first token must still be handed out; two more seconds reach 3301, where
        // a new one is due.
        m_clock.advance(std::chrono::seconds(3600 - 300 - 1));
        QCOMPARE(awaitTask(identity->idToken(false)), first);
        m_clock.advance(std::chrono::seconds(2));
        const QString second = awaitTask(identity->idToken(false));
        QVERIFY(second != first);
        // Passing true asks for a refresh even though the token just obtained is still fresh.
        QVERIFY(!awaitTask(identity->idToken(true)).isEmpty());
    }

    void functionCallsCarryTheSignedInUser()
    {
        auto identity = client();
        const IdentityUser user = awaitTask(identity->createUserWithEmailAndPassword(freshEmail(), "tandoor-1"));
        AppDatabase database(m_clock, nullptr);
        // The HTTP caller holds a plain pointer to the identity client, which is declared earlier
        // and so outlives it.
        CloudFunctionHelper functions(database, CloudFunctionHelper::overHttp(m_http, identity.get(),
                                                                              m_fixture->functionsBaseUrl()), m_clock);
        QCOMPARE(awaitTask(functions.call({"whoAmI", {}, {}})).value("uid").toString(), user.uid);
        awaitTask(identity->signOut());
        // After the sign-out the same helper must call anonymously. The function's UNAUTHENTICATED
        // error arrives as HTTP status 401 within the exception's message.
        try {
            awaitTask(functions.call({"whoAmI", {}, {}}));
            QFAIL("an anonymous call passed");
        } catch (const FirebaseFunctionsException& error) {
            QVERIFY(error.message().startsWith("Cloud Function whoAmI returned 401: "));
        }
    }

    void passwordChangeKeepsThisSessionAndEndsOthers()
    {
        const QString email = freshEmail();
        auto here = client();
        awaitTask(here->createUserWithEmailAndPassword(email, "tandoor-1"));
        // A second device needs its own session file; with a shared one both clients would
        // overwrite the same session.
        QTemporaryDir elsewhere;
        CloudIdentityClient other({m_fixture->cloud.origin(), m_fixture->cloud.webApiKey(), elsewhere.filePath("s.json")},
                                  m_http, m_clock);
        awaitTask(other.signInWithEmailAndPassword(email, "tandoor-1"));
        awaitTask(here->updatePassword("masala-22"));
        // A forced refresh has to go to the server, so it shows that the session which changed the
        // password still holds there.
        QVERIFY(!awaitTask(here->idToken(true)).isEmpty());
        // The other session learns of the change at its next server call, which fails and also
        // signs that client out.
        QCOMPARE(codeOf(other.reload()), QStringLiteral("user-token-expired"));
        QVERIFY(!other.currentUser());
        QCOMPARE(awaitTask(client()->signInWithEmailAndPassword(email, "masala-22")).email, email);
    }

    void errorsCarryTheCodesTheScreensMap_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong password") << "signIn" << "taken@example.com" << "wrong-1" << "invalid-credential"
                                        << "Invalid email or password.";
        // Same code and text as for a wrong password, so the screen cannot tell which of the two
        // was wrong.
        QTest::newRow("unknown e-mail") << "signIn" << "nobody@example.com" << "wrong-1" << "invalid-credential"
                                        << "Invalid email or password.";
        QTest::newRow("taken e-mail") << "signUp" << "taken@example.com" << "tandoor-1" << "email-already-in-use"
                                      << "An account already exists with this email. Please login.";
        QTest::newRow("weak password") << "signUp" << "new@example.com" << "123" << "weak-password"
                                       << "Password is too weak. Use at least 6 characters.";
        QTest::newRow("bad e-mail") << "signUp" << "not-an-address" << "tandoor-1" << "invalid-email"
                                    << "Invalid email format.";
        QTest::newRow("no server") << "offline" << "taken@example.com" << "tandoor-1" << "network-request-failed"
                                   << "Network error. Please check your internet connection.";
        QTest::newRow("plain HTTP elsewhere") << "remote" << "taken@example.com" << "tandoor-1"
                                              << "network-request-failed"
                                              << "Network error. Please check your internet connection.";
    }

    void errorsCarryTheCodesTheScreensMap()
    {
        QFETCH(QString, operation);
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, code);
        QFETCH(QString, message);
        {
            // Runs for each data row. The first sign-up creates the account and later ones fail
            // because it exists, which is why that error is swallowed. Signing out clears the
            // session, so the client under test starts without a user.
            auto setup = client();
            try {
                awaitTask(setup->createUserWithEmailAndPassword("taken@example.com", "tandoor-1"));
            } catch (const IdentityError&) {
            }
            awaitTask(setup->signOut());
        }
        QString host;
        if (operation == "offline") {
            // Started only to obtain a real origin. The fixture is destroyed at the end of this
            // block, so the origin then points to a port where its server no longer listens.
            LocalCloudFixture gone(m_clock);
            gone.cloud.start();
            host = gone.cloud.origin();
        } else if (operation == "remote") {
            // A host outside loopback over plain HTTP, expected to end in the same network error
            // as a missing server.
            host = QStringLiteral("http://192.0.2.1:9");
        }
        auto identity = client(host);
        QString text;
        // Only "signUp" takes the first branch; the "offline" and "remote" rows sign in, with the
        // changed host.
        const QString got = codeOf(operation == "signUp" ? identity->createUserWithEmailAndPassword(email, password)
                                                         : identity->signInWithEmailAndPassword(email, password),
                                   &text);
        QCOMPARE(got, code);
        QCOMPARE(text, message);
        QVERIFY(!identity->currentUser());
    }

    void tooManyAttempts()
    {
        const QString email = freshEmail();
        awaitTask(client()->createUserWithEmailAndPassword(email, "tandoor-1"));
        auto identity = client();
        // Five wrong passwords are each answered normally. The sixth attempt is refused although
        // its password is right, so the limit is checked ahead of the password's result.
        for (int attempt = 0; attempt < 5; ++attempt)
            QCOMPARE(codeOf(identity->signInWithEmailAndPassword(email, "wrong-1")), QStringLiteral("invalid-credential"));
        QString text;
        QCOMPARE(codeOf(identity->signInWithEmailAndPassword(email, "tandoor-1"), &text), QStringLiteral("too-many-requests"));
        QCOMPARE(text, QStringLiteral("Too many attempts. Please try again later."));
    }
};

QTEST_MAIN(TestCloudIdentityClient)
#include "tst_cloud_identity_client.moc"
