/*
 * Sends raw requests from several loopback addresses to a local cloud and checks how it limits
 * wrong codes, repeated sends and failed sign-ins. Requests go through post(), while call() and
 * identity() choose the path and unpack the reply. One cloud and one clock serve the whole class,
 * so counts made by one test are still there in the next; the tests therefore use fresh e-mail
 * addresses and client addresses of their own. Waiting is done by advancing the fake clock.
 */
#include "support/cloud_function_test_setup.h"
#include "support/fake_clock.h"
#include "support/outbox_texts.h"
#include "support/raw_http_client.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTest>

namespace {

using namespace std::chrono_literals;

// The answer both to too many wrong codes and to too many sends.
const QString tooManyAttempts = QStringLiteral("Too many attempts. Please try again later.");

}  // namespace

// Codes and passwords cannot be guessed through the local cloud: wrong tries count across
// resends, sends are limited, and password tries from one address are slowed while others go on.
class TestCloudGuesses : public QObject
{
    Q_OBJECT

    FakeClock m_clock;
    std::unique_ptr<LocalCloudFixture> m_fixture;
    // Raised before each use and not reset, so freshEmail() gives guess1, guess2 and so on without
    // repeats.
    int m_counter = 0;

    LocalCloud& cloud() { return m_fixture->cloud; }

    QString freshEmail() { return QStringLiteral("guess%1@example.com").arg(++m_counter); }

    // A JSON POST from `from` (one of 127.0.0.0/8, each another client to the cloud).
    QJsonObject post(const QString& from, const QByteArray& path, const QJsonObject& body, int* status = nullptr,
                     const QByteArray& extra = {})
    {
        RawHttpClient client(QHostAddress(from), QHostAddress::LocalHost, cloud().port());
        const bool answered = client.exchange(rawPost(cloud().port(), path, "application/json",
                                                      QJsonDocument(body).toJson(QJsonDocument::Compact), extra));
        // Zero stands for no answer, which no HTTP status can be confused with.
        if (status)
            *status = answered ? client.status() : 0;
        return client.json();
    }

    QJsonObject call(const QString& from, const QString& name, const QJsonObject& data, const QByteArray& extra = {})
    {
        // The HTTP status is dropped here: these functions report a refusal inside the result, as
        // "success" and "error". A reply without a result gives an empty object, so the callers'
        // comparisons fail.
        return post(from, "/functions/asia-south1/" + name.toLatin1(), QJsonObject{{"data", data}}, nullptr, extra)
            .value("result").toObject();
    }

    QJsonObject identity(const QString& from, const QString& method, const QJsonObject& body, int* status)
    {
        return post(from, "/v1/accounts:" + method.toLatin1() + "?key=" + cloud().webApiKey().toLatin1(), body, status);
    }

    // The code of the newest e-mail to the address.
    QString mailedCode(const QString& email) { return ::mailedCode(cloud().outboxFolder(), email); }

    QString signInError(const QString& from, const QString& email, const QString& password)
    {
        // Reduces a sign-in to one text, either "signed in" or the error's message, so a test can
        // compare outcomes directly.
        int status = 0;
        const QJsonObject reply = identity(from, "signInWithPassword", {{"email", email}, {"password", password}}, &status);
        return status == 200 ? QStringLiteral("signed in")
                             : reply.value("error").toObject().value("message").toString();
    }

private slots:
    void initTestCase()
    {
        m_fixture = std::make_unique<LocalCloudFixture>(m_clock);
        cloud().start();
    }

    void sixthWrongCodeRefusedEvenAfterAResend()
    {
        const QString from = QStringLiteral("127.0.0.3");
        const QString email = freshEmail();
        QCOMPARE(call(from, "sendRegistrationOTP", {{"email", email}}).value("success"), true);
        const QString first = mailedCode(email);
        // Picks a code that cannot happen to be the right one: if 000000 was mailed, 111111 is
        // tried.
        const QString wrong = first == "000000" ? "111111" : "000000";
        for (int i = 0; i < 3; ++i)
            QCOMPARE(call(from, "verifyRegistrationOTP", {{"email", email}, {"otp", wrong}}).value("error").toString(),
                     QStringLiteral("Invalid code"));
        // A new code does not bring new guesses.
        m_clock.advance(1s);
        QCOMPARE(call(from, "sendRegistrationOTP", {{"email", email}}).value("success"), true);
        const QString fresh = mailedCode(email);
        const QString wrongAgain = fresh == "000000" ? "111111" : "000000";
        // Three wrong tries before the resend and two after it make five, so the next one is the
        // sixth.
        for (int i = 0; i < 2; ++i)
            QCOMPARE(call(from, "verifyRegistrationOTP", {{"email", email}, {"otp", wrongAgain}}).value("error").toString(),
                     QStringLiteral("Invalid code"));
        // The sixth try carries the right code, so its refusal can only come from the count of
        // earlier tries.
        const QJsonObject sixth = call(from, "verifyRegistrationOTP", {{"email", email}, {"otp", fresh}});
        QCOMPARE(sixth.value("success"), false);
        QCOMPARE(sixth.value("error").toString(), tooManyAttempts);
        QVERIFY(!sixth.contains("verificationProof"));

        // Locked for the hour, then codes match again.
        m_clock.advance(1h);
        QCOMPARE(call(from, "sendRegistrationOTP", {{"email", email}}).value("success"), true);
        QCOMPARE(call(from, "verifyRegistrationOTP", {{"email", email}, {"otp", mailedCode(email)}}).value("success"), true);
    }

    void sixthSendWithinTheHourRefused()
    {
        const QString email = freshEmail();
        for (int i = 0; i < 5; ++i)
            QCOMPARE(call(QStringLiteral("127.0.0.%1").arg(10 + i), "sendRegistrationOTP", {{"email", email}}).value("success"),
                     true);
        const QJsonObject sixth = call(QStringLiteral("127.0.0.20"), "sendRegistrationOTP", {{"email", email}});
        QCOMPARE(sixth.value("success"), false);
        QCOMPARE(sixth.value("error").toString(), tooManyAttempts);

        // One client address asking for many addresses is held at its own share.
        const QString asker = QStringLiteral("127.0.0.21");
        // Ten sends to ten new e-mail addresses use up the client's share. The eleventh is refused
        // although its address has had no code yet, and another client can still send.
        for (int i = 0; i < 10; ++i)
            QCOMPARE(call(asker, "sendRegistrationOTP", {{"email", freshEmail()}}).value("success"), true);
        QCOMPARE(call(asker, "sendRegistrationOTP", {{"email", freshEmail()}}).value("error").toString(), tooManyAttempts);
        QCOMPARE(call(QStringLiteral("127.0.0.22"), "sendRegistrationOTP", {{"email", freshEmail()}}).value("success"), true);

        m_clock.advance(1h);
        QCOMPARE(call(QStringLiteral("127.0.0.20"), "sendRegistrationOTP", {{"email", email}}).value("success"), true);
    }

    void passwordTriesFromOneAddressSlowed()
    {
        const QString email = freshEmail();
        int status = 0;
        // Signed up from an address other than the stranger's, so the failures counted below are
        // the stranger's own.
        identity(QStringLiteral("127.0.0.30"), "signUp", {{"email", email}, {"password", "secret-1"}}, &status);
        QCOMPARE(status, 200);
        const QString stranger = QStringLiteral("127.0.0.31");
        // All five failures still get the ordinary answer; the wait begins after the fifth.
        for (int i = 0; i < 5; ++i)
            QCOMPARE(signInError(stranger, email, "guess-" + QString::number(i)), QStringLiteral("INVALID_LOGIN_CREDENTIALS"));
        // The failing address waits, even with the right password...
        QCOMPARE(signInError(stranger, email, "secret-1"), QStringLiteral("TOO_MANY_ATTEMPTS_TRY_LATER"));
        // ...while the owner, elsewhere, is not locked out.
        QCOMPARE(signInError(QStringLiteral("127.0.0.32"), email, "secret-1"), QStringLiteral("signed in"));

        // Each further failure doubles the wait: one second, then two.
        m_clock.advance(1s);
        // The one-second wait is over, so this password is really checked. Being the sixth
        // failure, it starts a wait of two seconds.
        QCOMPARE(signInError(stranger, email, "guess-5"), QStringLiteral("INVALID_LOGIN_CREDENTIALS"));
        // Tries made during the wait do not lengthen it: with the failure at second 1, those at
        // seconds 1 and 2 are refused and the one at second 3 signs in.
        QCOMPARE(signInError(stranger, email, "secret-1"), QStringLiteral("TOO_MANY_ATTEMPTS_TRY_LATER"));
        m_clock.advance(1s);
        QCOMPARE(signInError(stranger, email, "secret-1"), QStringLiteral("TOO_MANY_ATTEMPTS_TRY_LATER"));
        m_clock.advance(1s);
        QCOMPARE(signInError(stranger, email, "secret-1"), QStringLiteral("signed in"));
    }
};

// A QCoreApplication is enough here, as the test shows no windows.
QTEST_GUILESS_MAIN(TestCloudGuesses)
#include "tst_cloud_guesses.moc"
