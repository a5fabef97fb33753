/*
 * Tests sign-up, sign-in, token and e-mail-link behaviour by sending real HTTP requests to one
 * running local cloud. The requests go through post(), callWhoAmI() or send() and come back as a
 * Reply, which the tests check by status, error message or raw text. Accounts and clock advances
 * carry over from one test to the next, so a test signs up its own account or names one that may
 * already exist. Tests of refused requests compare state() before and after to show that nothing
 * was stored. The functions ending in _data supply the rows for the tests they are named after.
 */
#include "cloud_database.h"
#include "core/data/db/database.h"
#include "core/data/db/values.h"
#include "functions/function_error.h"
#include "identity/local_identity.h"
#include "store/document_store_thread.h"
#include "store/remote_store.h"
#include "store/sqlite_connection.h"
#include "support/cloud_function_test_setup.h"
#include "support/database_test_support.h"
#include "support/fake_clock.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTest>
#include <QUrlQuery>
#include <sodium.h>

namespace {

// One answer in three views: raw keeps the bytes because the link pages are HTML, for which body
// is just an empty object.
struct Reply
{
    int status = 0;
    QJsonObject body;
    QByteArray raw;
    // Missing keys read as empty values, so a reply without an error gives an empty string here
    // rather than failing.
    QString error() const { return body.value("error").toObject().value("message").toString(); }
};

}

// The identity service of the local cloud through its REST surface on loopback, with the
// server's clock in the test's hand.
class TestLocalIdentity : public QObject
{
    Q_OBJECT

    FakeClock m_clock;
    // Declared after m_clock, so it is destroyed first and the server never outlives the clock it
    // was given.
    std::unique_ptr<LocalCloudFixture> m_fixture;
    NetworkHttpClient m_http;
    int m_counter = 0;

    // Valid only once initTestCase() has filled m_fixture; before that it would dereference a null
    // pointer.
    LocalCloud& cloud() { return m_fixture->cloud; }

    // Waits for the response before returning, so a test can look at the server's files straight
    // afterwards. Form posts must pass their own headers, as the default announces JSON.
    Reply send(const QByteArray& method, const QString& pathAndQuery, const QByteArray& body,
               const HttpHeaders& headers = {{"Content-Type", "application/json"}})
    {
        const HttpRequest request{QUrl(cloud().origin() + pathAndQuery), headers, body};
        const HttpResponse response = awaitTask(m_http.send(method, request, {}));
        // A body that is not a JSON object parses to an empty object without an error, so tests of
        // HTML pages must look at raw.
        return {response.status, QJsonDocument::fromJson(response.body).object(), response.body};
    }

    // A name such as "signUp" becomes /v1/accounts:signUp, while one starting with a slash, such
    // as "/v1/token", is used as the path itself. An empty key stands for the cloud's own key, so
    // a request without any key has to go through send().
    Reply post(const QString& operation, const QJsonObject& body, const QString& key = {})
    {
        const QString path = operation.startsWith('/') ? operation : QStringLiteral("/v1/accounts:") + operation;
        return send("POST", path + "?key=" + (key.isEmpty() ? cloud().webApiKey() : key),
                    QJsonDocument(body).toJson(QJsonDocument::Compact));
    }

    // No value means that no Authorization header is sent at all, which differs from an empty
    // token, where the header would still be there.
    Reply callWhoAmI(const std::optional<QString>& token)
    {
        HttpHeaders headers{{"Content-Type", "application/json"}};
        if (token)
            headers.append({"Authorization", "Bearer " + token->toUtf8()});
        return send("POST", "/functions/asia-south1/whoAmI", R"({"data":{}})", headers);
    }

    // Accounts stay on the server between tests and a taken address is refused, so a test that
    // needs an untouched account must take its address from here. The address is all lower case,
    // which lets a test compare it with the normalised one.
    QString freshEmail() { return QStringLiteral("owner%1@example.com").arg(++m_counter); }

    // A second call for the same address is refused with EMAIL_EXISTS. Tests that only need the
    // account to exist ignore the reply for that reason.
    Reply signUp(const QString& email, const QString& password = QStringLiteral("secret-1"))
    {
        return post("signUp", {{"email", email}, {"password", password}, {"returnSecureToken", true}});
    }

    // Everything the identity service and the outbox hold, to see that a refused request left
    // it as it was.
    QByteArray state()
    {
        // This is a separate connection to the service's database file, so it sees what has been
        // committed there.
        SqliteConnection db(QDir(cloud().folder()).filePath("identity.sqlite"));
        QByteArray all;
        // Each row is folded into one string, so a changed value shows as well as a changed count.
        // In SQL a null makes a whole concatenation null: without ifnull an account with no e-mail
        // would drop out of the list, and an empty table would lose even its count. Failed
        // sign-ins are only counted, so a change inside such a row would not show.
        for (const char* sql :
             {"SELECT count(*) || group_concat(uid || ifnull(email, '') || password_hash || display_name || "
              "email_verified || disabled || custom_claims || token_generation, ';') FROM accounts",
              "SELECT count(*) || ifnull(group_concat(hex(digest) || uid || generation, ';'), '') FROM refresh_tokens",
              "SELECT count(*) || ifnull(group_concat(hex(digest), ';'), '') FROM used_custom_tokens",
              "SELECT count(*) || ifnull(group_concat(hex(digest) || kind, ';'), '') FROM oob_codes",
              "SELECT count(*) FROM sign_in_failures"}) {
            auto statement = db.prepare(sql);
            statement->step();
            all += statement->text(0).toUtf8() + '\n';
        }
        // Only the number of outbox files goes in, enough to notice a mail that a refused request
        // should not have sent.
        all += QByteArray::number(QDir(cloud().outboxFolder()).entryList(QDir::Files).size());
        return all;
    }

    // Gives an empty string when the outbox holds no mail or the newest one has no matching link.
    // Call it right after the request that sends the mail, since a later mail takes its place.
    QString lastOutboxLink()
    {
        QDir outbox(cloud().outboxFolder());
        // QDir::Time sorts by the files' modification time with the newest first, so first() is
        // the latest mail.
        const QStringList files = outbox.entryList({"*.eml"}, QDir::Files, QDir::Time);
        if (files.isEmpty())
            return {};
        QFile file(outbox.filePath(files.first()));
        file.open(QIODevice::ReadOnly);
        const QString text = QString::fromUtf8(file.readAll());
        // The port is left open, and the link ends at the first white space, so it has to stand
        // unbroken in the mail.
        static const QRegularExpression link(QStringLiteral("http://127\\.0\\.0\\.1:\\d+/__/auth/action\\?\\S+"));
        return link.match(text).captured(0);
    }

private slots:
    // Qt Test runs this once before the other test functions. The three handlers are added before
    // start(), and tests reach them by name under /functions/asia-south1/.
    void initTestCase()
    {
        m_fixture = std::make_unique<LocalCloudFixture>(m_clock);
        // Refuses an anonymous caller itself, so a 200 shows that the token was accepted, and the
        // returned uid shows whose it was.
        cloud().functions().add({"whoAmI", {}, {}}, [](FunctionCall call, FunctionAuthority&) -> QCoro::Task<QJsonValue> {
            if (call.caller.isAnonymous())
                throw FunctionError(QStringLiteral("UNAUTHENTICATED"), QStringLiteral("Sign in first"));
            co_return QJsonObject{{"uid", call.caller.uid}, {"email", call.caller.claims.value("email").toString()}};
        });
        // Custom tokens are made through the authority passed to a handler, so this lets a test
        // get one over HTTP for a uid it chooses.
        cloud().functions().add({"mintToken", {}, {}}, [](FunctionCall call, FunctionAuthority& authority) -> QCoro::Task<QJsonValue> {
            co_return QJsonObject{{"token", authority.identity.createCustomToken(call.data.toObject().value("uid").toString())}};
        });
        // The document path comes from the caller's uid, not from the request data, so the test
        // can work out where to read the note from the localId of its sign-up.
        cloud().functions().add({"saveNote", {}, {}}, [](FunctionCall call, FunctionAuthority& authority) -> QCoro::Task<QJsonValue> {
            if (call.caller.isAnonymous())
                throw FunctionError(QStringLiteral("UNAUTHENTICATED"), QStringLiteral("Sign in first"));
            CommitRequest request;
            request.writes.append(WriteOperation::set(QStringLiteral("notes/") + call.caller.uid,
                                                      call.data.toObject().toVariantMap(), {}));
            // The reply is sent only after the commit has finished, so a reader may look for the
            // note as soon as the call returns.
            co_await authority.store.commit(request);
            co_return QJsonObject{{"saved", true}};
        });
        cloud().start();
    }

    void signUpSignInLookupAndRefresh()
    {
        const QString email = freshEmail();
        const Reply made = signUp(QStringLiteral("  ") + email.toUpper());
        QCOMPARE(made.status, 200);
        // A missing key or a value that is not a string also reads as empty here, so this checks
        // presence and type together. The key is the failure message, to show which one was
        // absent.
        for (const char* key : {"idToken", "refreshToken", "expiresIn", "localId"})
            QVERIFY2(!made.body.value(key).toString().isEmpty(), key);
        QCOMPARE(made.body.value("expiresIn").toString(), QStringLiteral("3600"));
        QCOMPARE(made.body.value("email").toString(), email);

        const Reply signedIn = post("signInWithPassword", {{"email", email}, {"password", "secret-1"}});
        QCOMPARE(signedIn.status, 200);
        QCOMPARE(signedIn.body.value("localId"), made.body.value("localId"));

        const Reply lookup = post("lookup", {{"idToken", signedIn.body.value("idToken")}});
        QCOMPARE(lookup.status, 200);
        const QJsonObject user = lookup.body.value("users").toArray().first().toObject();
        QCOMPARE(user.value("email").toString(), email);
        QCOMPARE(user.value("emailVerified").toBool(), false);

        const QString idToken = signedIn.body.value("idToken").toString();
        QCOMPARE(callWhoAmI(idToken).body.value("result").toObject().value("uid"), made.body.value("localId"));

        // An hour later the ID token has expired; the refresh token gives a new one.
        m_clock.advance(std::chrono::seconds(3600));
        // The clock moved by exactly the 3600 seconds given in expiresIn, so the token must
        // already be refused at that moment, not one second later.
        QCOMPARE(callWhoAmI(idToken).status, 401);
        // The token endpoint uses names with underscores, such as refresh_token and user_id, where
        // the account operations use refreshToken and localId.
        const Reply refreshed = post("/v1/token", {{"grant_type", "refresh_token"},
                                                  {"refresh_token", signedIn.body.value("refreshToken")}});
        QCOMPARE(refreshed.status, 200);
        QCOMPARE(refreshed.body.value("user_id"), made.body.value("localId"));
        QCOMPARE(callWhoAmI(refreshed.body.value("id_token").toString()).status, 200);
    }

    // Changing the password ends both the ID token and the refresh token issued before it, while
    // the token returned by the change itself works.
    void passwordChangeRevokesTokens()
    {
        const Reply made = signUp(freshEmail());
        const QString oldToken = made.body.value("idToken").toString();
        const Reply changed = post("update", {{"idToken", oldToken}, {"password", "another-2"}, {"returnSecureToken", true}});
        QCOMPARE(changed.status, 200);
        QCOMPARE(callWhoAmI(oldToken).status, 401);
        const Reply oldRefresh = post("/v1/token", {{"grant_type", "refresh_token"},
                                                   {"refresh_token", made.body.value("refreshToken")}});
        QCOMPARE(oldRefresh.status, 400);
        // A revoked refresh token is still recognised: it gives TOKEN_EXPIRED, whereas an unknown
        // one gives INVALID_REFRESH_TOKEN.
        QCOMPARE(oldRefresh.error(), QStringLiteral("TOKEN_EXPIRED"));
        QCOMPARE(callWhoAmI(changed.body.value("idToken").toString()).status, 200);
        // Signing in shows that the new password was stored, which the revoked tokens alone would
        // not prove.
        QCOMPARE(post("signInWithPassword", {{"email", made.body.value("email")}, {"password", "another-2"}}).status, 200);
    }

    void customTokenWorksOnce()
    {
        const Reply minted = send("POST", "/functions/asia-south1/mintToken", R"({"data":{"uid":"till-7"}})");
        const QString token = minted.body.value("result").toObject().value("token").toString();
        QVERIFY(!token.isEmpty());
        const Reply first = post("signInWithCustomToken", {{"token", token}, {"returnSecureToken", true}});
        QCOMPARE(first.status, 200);
        QCOMPARE(first.body.value("localId").toString(), QStringLiteral("till-7"));
        // Taken after the first sign-in, which has changed the stored data, so the comparison
        // covers the second attempt alone.
        const QByteArray before = state();
        const Reply second = post("signInWithCustomToken", {{"token", token}, {"returnSecureToken", true}});
        QCOMPARE(second.status, 400);
        QCOMPARE(second.error(), QStringLiteral("INVALID_CUSTOM_TOKEN"));
        QCOMPARE(state(), before);

        const Reply late = send("POST", "/functions/asia-south1/mintToken", R"({"data":{"uid":"till-8"}})");
        // This token was never used, so only its age can get it refused. At exactly 600 seconds it
        // is already too old, and the message is the same as for a used one.
        m_clock.advance(std::chrono::seconds(600));
        QCOMPARE(post("signInWithCustomToken", {{"token", late.body.value("result").toObject().value("token")}}).error(),
                 QStringLiteral("INVALID_CUSTOM_TOKEN"));
    }

    void refusalMessages_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("taken e-mail") << "signUp" << QJsonObject{{"email", "taken@example.com"}, {"password", "secret-1"}}
                                      << "EMAIL_EXISTS";
        // Five characters, one short of the minimum of six, so this row tests the boundary.
        QTest::newRow("short password") << "signUp" << QJsonObject{{"email", "new@example.com"}, {"password", "12345"}}
                                        << "WEAK_PASSWORD : Password should be at least 6 characters";
        QTest::newRow("bad e-mail") << "signUp" << QJsonObject{{"email", "no-at-sign"}, {"password", "secret-1"}}
                                    << "INVALID_EMAIL";
        // An unknown address and a wrong password must give the same message, so the answer does
        // not tell which of the two was wrong.
        QTest::newRow("unknown e-mail") << "signInWithPassword"
                                        << QJsonObject{{"email", "nobody@example.com"}, {"password", "secret-1"}}
                                        << "INVALID_LOGIN_CREDENTIALS";
        QTest::newRow("wrong password") << "signInWithPassword"
                                        << QJsonObject{{"email", "taken@example.com"}, {"password", "wrong-1"}}
                                        << "INVALID_LOGIN_CREDENTIALS";
        QTest::newRow("reset for nobody") << "sendOobCode"
                                          << QJsonObject{{"requestType", "PASSWORD_RESET"}, {"email", "nobody@example.com"}}
                                          << "EMAIL_NOT_FOUND";
    }

    void refusalMessages()
    {
        QFETCH(QString, operation);
        QFETCH(QJsonObject, body);
        QFETCH(QString, message);
        // The first row creates the account and later rows are refused as duplicates; either way
        // it exists with the password secret-1. This must come before the snapshot, or creating
        // the account would look like a change made by the refused request.
        signUp("taken@example.com");
        const QByteArray before = state();
        const Reply reply = post(operation, body);
        QCOMPARE(reply.status, 400);
        QCOMPARE(reply.error(), message);
        QCOMPARE(reply.body.value("error").toObject().value("code").toInt(), 400);
        // A refused sign-in may leave a failure record, which state() counts, so the sign-in rows
        // are left out of this comparison.
        if (!operation.startsWith("signIn"))
            QCOMPARE(state(), before);
    }

    void attemptLimitPerAccount()
    {
        // A new address starts with no failed attempts, so wrong passwords tried in other tests
        // cannot bring the limit forward.
        const QString email = freshEmail();
        signUp(email);
        for (int attempt = 0; attempt < 5; ++attempt)
            QCOMPARE(post("signInWithPassword", {{"email", email}, {"password", "wrong-1"}}).error(),
                     QStringLiteral("INVALID_LOGIN_CREDENTIALS"));
        // Even the right password waits now.
        QCOMPARE(post("signInWithPassword", {{"email", email}, {"password", "secret-1"}}).error(),
                 QStringLiteral("TOO_MANY_ATTEMPTS_TRY_LATER"));
        // After exactly 15 minutes the account must be open again. The clock is not moved during
        // the loop, so the five failures share one time and lapse together.
        m_clock.advance(std::chrono::minutes(15));
        QCOMPARE(post("signInWithPassword", {{"email", email}, {"password", "secret-1"}}).status, 200);
    }

    void verificationLinkFromTheOutbox()
    {
        const QString email = freshEmail();
        const Reply made = signUp(email);
        // Verification is asked for with the ID token, while a password reset names the e-mail
        // address.
        QCOMPARE(post("sendOobCode", {{"requestType", "VERIFY_EMAIL"}, {"idToken", made.body.value("idToken")}}).status, 200);
        const QUrl link(lastOutboxLink());
        QVERIFY(link.isValid());
        // The query stays fully encoded, so escaped characters in the code reach the server as
        // they stood in the mail. Opening the page only shows a form; the later POST succeeds, so
        // the GET has not used up the code.
        const Reply page = send("GET", link.path() + "?" + link.query(QUrl::FullyEncoded), {});
        QCOMPARE(page.status, 200);
        QVERIFY(page.raw.contains("<form method=\"post\""));
        const QUrlQuery query(link);
        // The code is decoded from the link and encoded again for the form body, since a bare plus
        // sign there would be read as a space.
        const QByteArray form = "mode=verifyEmail&oobCode=" +
                                QUrl::toPercentEncoding(query.queryItemValue("oobCode", QUrl::FullyDecoded));
        const Reply done = send("POST", "/__/auth/action", form, {{"Content-Type", "application/x-www-form-urlencoded"}});
        QCOMPARE(done.status, 200);
        QVERIFY(done.raw.contains("Your email is verified"));
        // The ID token from before the verification is still accepted, so verifying an address
        // does not revoke tokens as a password change does.
        const Reply lookup = post("lookup", {{"idToken", made.body.value("idToken")}});
        QCOMPARE(lookup.body.value("users").toArray().first().toObject().value("emailVerified").toBool(), true);
        // The link works once.
        QCOMPARE(send("POST", "/__/auth/action", form, {{"Content-Type", "application/x-www-form-urlencoded"}}).status, 400);
    }

    void resetLinkFromTheOutbox()
    {
        const QString email = freshEmail();
        const Reply made = signUp(email);
        QCOMPARE(post("sendOobCode", {{"requestType", "PASSWORD_RESET"}, {"email", email}}).status, 200);
        const QUrlQuery query{QUrl(lastOutboxLink())};
        const QString code = query.queryItemValue("oobCode", QUrl::FullyDecoded);
        QCOMPARE(query.queryItemValue("mode"), QStringLiteral("resetPassword"));
        // In form encoding a plus sign means a space and %2B means a plus, so the password sent is
        // "new pass+1". The sign-in below succeeds only if the server decodes both.
        const QByteArray form = "mode=resetPassword&oobCode=" + QUrl::toPercentEncoding(code) + "&newPassword=new+pass%2B1";
        const Reply done = send("POST", "/__/auth/action", form, {{"Content-Type", "application/x-www-form-urlencoded"}});
        QCOMPARE(done.status, 200);
        QCOMPARE(post("signInWithPassword", {{"email", email}, {"password", "new pass+1"}}).status, 200);
        // A reset through the link revokes earlier tokens, just as a password change by the
        // signed-in user does.
        QCOMPARE(callWhoAmI(made.body.value("idToken").toString()).status, 401);
        // The code was spent through the web form and is now tried through the JSON operation, so
        // using it in one place must end it in the other.
        QCOMPARE(post("resetPassword", {{"oobCode", code}, {"newPassword", "again-123"}}).error(),
                 QStringLiteral("INVALID_OOB_CODE"));
        // An hour-old link no longer works.
        QCOMPARE(post("sendOobCode", {{"requestType", "PASSWORD_RESET"}, {"email", email}}).status, 200);
        // Read from the second mail, whose code has not been used, so age is the only reason for
        // the refusal that follows.
        const QString late = QUrlQuery(QUrl(lastOutboxLink())).queryItemValue("oobCode", QUrl::FullyDecoded);
        m_clock.advance(std::chrono::hours(1));
        QCOMPARE(post("resetPassword", {{"oobCode", late}, {"newPassword", "again-123"}}).error(),
                 QStringLiteral("INVALID_OOB_CODE"));
    }

    void tokensAtAHandlerThatNeedsAUser_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("status");
        QTest::newRow("none") << "none" << 401;
        QTest::newRow("malformed") << "malformed" << 401;
        QTest::newRow("foreign key") << "foreign" << 401;
        QTest::newRow("expired") << "expired" << 401;
        QTest::newRow("revoked") << "revoked" << 401;
        QTest::newRow("valid") << "valid" << 200;
    }

    // Each row signs up its own account and then spoils the token, or its standing on the server,
    // in one way. The "valid" row changes nothing and shows that the 401 answers come from the
    // spoiling.
    void tokensAtAHandlerThatNeedsAUser()
    {
        QFETCH(QString, kind);
        QFETCH(int, status);
        const Reply made = signUp(freshEmail());
        QString token = made.body.value("idToken").toString();
        std::optional<QString> sent = token;
        if (kind == "none") {
            sent.reset();
        } else if (kind == "malformed") {
            // Two parts separated by a dot, where a signed token has three.
            sent = QStringLiteral("not.a-token");
        } else if (kind == "foreign") {
            // A signer whose key path lies in a new empty folder cannot share the server's key. It
            // signs the claims copied from the middle part of a good token, so the refusal has to
            // come from the signature and not from the content.
            QTemporaryDir elsewhere;
            TokenSigner foreign(elsewhere.filePath("key"));
            const QStringList parts = token.split('.');
            const QByteArray claims = QByteArray::fromBase64(parts[1].toLatin1(), QByteArray::Base64UrlEncoding);
            sent = foreign.sign(QJsonDocument::fromJson(claims).object());
        } else if (kind == "expired") {
            // One second past the lifetime of 3600 seconds.
            m_clock.advance(std::chrono::seconds(3601));
        } else if (kind == "revoked") {
            // The password change makes the token stale on the server, while the token string that
            // is sent stays as it was issued.
            post("update", {{"idToken", token}, {"password", "changed-9"}});
        }
        const Reply reply = callWhoAmI(sent);
        QCOMPARE(reply.status, status);
        if (status == 401)
            QVERIFY(reply.raw.contains("UNAUTHENTICATED"));
    }

    void badInputChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        // %KEY% is a placeholder that the test replaces with the running cloud's key. The two rows
        // about keys leave it out, so they are sent as written.
        const QString key = "?key=%KEY%";
        QTest::newRow("malformed JSON") << QByteArray("POST") << "/v1/accounts:signUp" + key
                                        << QByteArray(R"({"email":)") << 400 << "INVALID_JSON_PAYLOAD";
        // This is valid JSON, but an array at the top level is refused with the same message as
        // broken JSON.
        QTest::newRow("not an object") << QByteArray("POST") << "/v1/accounts:signUp" + key << QByteArray("[1]") << 400
                                       << "INVALID_JSON_PAYLOAD";
        // A value of the wrong type gives INVALID_ARGUMENT, which is kept apart from the MISSING_
        // messages for absent fields.
        QTest::newRow("e-mail of the wrong type") << QByteArray("POST") << "/v1/accounts:signUp" + key
                                                  << QByteArray(R"({"email":5,"password":"secret-1"})") << 400
                                                  << "INVALID_ARGUMENT";
        QTest::newRow("password missing") << QByteArray("POST") << "/v1/accounts:signUp" + key
                                          << QByteArray(R"({"email":"a@example.com"})") << 400 << "MISSING_PASSWORD";
        QTest::newRow("e-mail missing") << QByteArray("POST") << "/v1/accounts:signInWithPassword" + key
                                        << QByteArray(R"({"password":"secret-1"})") << 400 << "MISSING_EMAIL";
        QTest::newRow("wrong key") << QByteArray("POST") << "/v1/accounts:signUp?key=wrong"
                                   << QByteArray(R"({"email":"b@example.com","password":"secret-1"})") << 400
                                   << "API key not valid";
        QTest::newRow("no key") << QByteArray("POST") << "/v1/accounts:signUp"
                                << QByteArray(R"({"email":"b@example.com","password":"secret-1"})") << 400
                                << "API key not valid";
        QTest::newRow("wrong ID token") << QByteArray("POST") << "/v1/accounts:update" + key
                                        << QByteArray(R"({"idToken":"x.y.z","password":"secret-9"})") << 400
                                        << "INVALID_ID_TOKEN";
        QTest::newRow("ID token of the wrong type") << QByteArray("POST") << "/v1/accounts:delete" + key
                                                    << QByteArray(R"({"idToken":["a"]})") << 400 << "INVALID_ARGUMENT";
        QTest::newRow("wrong refresh token") << QByteArray("POST") << "/v1/token" + key
                                             << QByteArray(R"({"grant_type":"refresh_token","refresh_token":"nope"})")
                                             << 400 << "INVALID_REFRESH_TOKEN";
        QTest::newRow("wrong grant") << QByteArray("POST") << "/v1/token" + key
                                     << QByteArray(R"({"grant_type":"password","refresh_token":"nope"})") << 400
                                     << "INVALID_GRANT_TYPE";
        QTest::newRow("wrong code") << QByteArray("POST") << "/v1/accounts:resetPassword" + key
                                    << QByteArray(R"({"oobCode":"nope","newPassword":"secret-9"})") << 400
                                    << "INVALID_OOB_CODE";
        QTest::newRow("unknown request type") << QByteArray("POST") << "/v1/accounts:sendOobCode" + key
                                              << QByteArray(R"({"requestType":"EVERYTHING"})") << 400
                                              << "INVALID_REQ_TYPE";
        // An unknown operation under a known path answers NOT_FOUND, while an unknown path answers
        // "Not found". The comparison is case-sensitive, so the rows tell the two apart.
        QTest::newRow("unknown operation") << QByteArray("POST") << "/v1/accounts:becomeAdmin" + key << QByteArray("{}")
                                           << 404 << "NOT_FOUND";
        QTest::newRow("unknown method") << QByteArray("GET") << "/v1/accounts:signUp" + key << QByteArray() << 405
                                        << "METHOD_NOT_ALLOWED";
        QTest::newRow("unknown path") << QByteArray("POST") << "/v2/accounts" + key << QByteArray("{}") << 404
                                      << "Not found";
    }

    void badInputChangesNothing()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, message);
        // Puts at least one account in the database before the snapshot, so damage to existing
        // data would show as well as added rows.
        signUp("present@example.com");
        const QByteArray before = state();
        const Reply reply = send(method, path.replace("%KEY%", cloud().webApiKey()), body);
        QCOMPARE(reply.status, status);
        // Only the start of the message is compared, so the server may add detail after it. On
        // failure the raw reply is printed.
        QVERIFY2(reply.error().startsWith(message), qPrintable(reply.raw));
        QCOMPARE(state(), before);
    }

    void handlersDocumentReadsBackThroughTheAppsClient()
    {
        const Reply made = signUp(freshEmail());
        const Reply saved = send("POST", "/functions/asia-south1/saveNote", R"({"data":{"text":"Dal makhani"}})",
                                 {{"Content-Type", "application/json"},
                                  {"Authorization", "Bearer " + made.body.value("idToken").toString().toUtf8()}});
        QCOMPARE(saved.status, 200);
        // The client starts with a cache in a new folder, so the note can only come from the
        // cloud's store. The folder is declared before the client, so it is removed after this
        // function has let go of the client.
        QTemporaryDir device;
        const std::shared_ptr<CloudDatabase> client =
            CloudDatabase::open(device.filePath("cache.sqlite"), cloud().store(), m_clock);
        const auto note = awaitTask(Database(client).doc("notes/" + made.body.value("localId").toString()).get());
        QCOMPARE(Values::toText(note.get("text")), QStringLiteral("Dal makhani"));
    }

    void signingKeyIsOwnerOnly()
    {
        const QFile::Permissions permissions = QFile::permissions(QDir(cloud().folder()).filePath("identity_signing.key"));
        // Clears the owner's read and write bits and expects nothing to remain. Mode 0600 passes,
        // while 0640 would leave the group's read bit and fail. Qt reports the current user and
        // the file's owner separately, so both pairs are masked.
        QCOMPARE(permissions & ~(QFile::ReadUser | QFile::WriteUser | QFile::ReadOwner | QFile::WriteOwner),
                 QFile::Permissions());
    }
};

QTEST_MAIN(TestLocalIdentity)
#include "tst_local_identity.moc"
