/*
 * Calls registered functions through CloudFunctionHelper over HTTP and checks what the caller gets
 * back: a result map, a refusal with its status and body, a timeout or a transport error.
 * initTestCase registers the handlers, starts the cloud and opens the database; helper() then
 * joins these with the shared client, identity and clock. The handlers leave what they received in
 * members, which tests read once the reply is in. init and cleanup put back the identity, the
 * request count and demo mode, but m_nextResult and the handlers' call counts carry over between
 * tests.
 */
#include "core/async/completion.h"
#include "core/async/timeout_error.h"
#include "core/data/app_database.h"
#include "core/services/cloud_function_helper.h"
#include "functions/function_error.h"
#include "support/cloud_function_test_setup.h"
#include "support/database_test_support.h"
#include "support/fake_clock.h"
#include "support/fake_identity.h"
#include "support/task_probe.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <atomic>

namespace {

// Awaits the task and returns a copy of its error, so a test can inspect it after the catch. A
// call that succeeds ends in std::logic_error and an exception of another type passes straight
// through, so neither can be taken for the expected failure.
template <typename Error>
Error failureOf(QCoro::Task<QVariantMap> task)
{
    try {
        awaitTask(std::move(task));
    } catch (const Error& error) {
        return error;
    }
    throw std::logic_error("the call did not fail as expected");
}

}

// The callable functions through CloudFunctionHelper, against the local cloud on loopback.
class TestCloudFunctions : public QObject
{
    Q_OBJECT

    FakeClock m_clock;
    std::unique_ptr<LocalCloudFixture> m_fixture;
    std::unique_ptr<AppDatabase> m_database;
    CountingHttpClient m_http;
    FakeIdentity m_identity;
    // Counts runs of the quotePayment handler, so the demo test can show that nothing arrived
    // there.
    int m_paymentLinkCalls = 0;
    QJsonValue m_echoed;
    FunctionCaller m_lastCaller;
    // What the echo handler answers with. A test that cares about its reply sets this before the
    // call, since the value of an earlier test stays.
    QJsonValue m_nextResult;
    // What a "stuck" call waits for, on the local cloud's thread where it runs: let go there once
    // its caller gave up, so no call outlives the test.
    Completion m_release;
    QObject* m_cloudSide = nullptr;   // lives on the local cloud's thread
    // Atomic because the handler raises it on the cloud's thread while the test polls it from its
    // own.
    std::atomic<int> m_stuckCalls = 0;

    // Builds a new helper for each use, so a timeout set on one does not reach another test. It
    // needs the database and the started cloud, so it works only after initTestCase.
    CloudFunctionHelper helper()
    {
        return CloudFunctionHelper(*m_database, CloudFunctionHelper::overHttp(m_http, &m_identity,
                                                                              m_fixture->functionsBaseUrl()),
                                   m_clock);
    }

private slots:
    void initTestCase()
    {
        m_fixture = std::make_unique<LocalCloudFixture>(m_clock);
        FunctionRegistry& functions = m_fixture->cloud.functions();
        functions.add({"quotePayment", {}, {}}, [this](FunctionCall, FunctionAuthority&) -> QCoro::Task<QJsonValue> {
            ++m_paymentLinkCalls;
            co_return QJsonObject{{"url", "https://pay.example/1"}};
        });
        functions.add({"echo", {}, {}}, [this](FunctionCall call, FunctionAuthority&) -> QCoro::Task<QJsonValue> {
            m_echoed = call.data;
            m_lastCaller = call.caller;
            co_return QJsonValue(m_nextResult);
        });
        functions.add({"ownersOnly", {}, {}}, [](FunctionCall, FunctionAuthority&) -> QCoro::Task<QJsonValue> {
            // The co_return after the throw is not reached, but it makes the lambda a coroutine:
            // the exception then ends up in the task instead of leaving the handler's call
            // directly.
            throw FunctionError(QStringLiteral("PERMISSION_DENIED"), QStringLiteral("Only owners may do this"));
            co_return QJsonValue();
        });
        functions.add({"broken", {}, {}}, [](FunctionCall, FunctionAuthority&) -> QCoro::Task<QJsonValue> {
            // Not a FunctionError, and its text holds a path that failuresOfTheServer expects to
            // stay out of the reply.
            throw std::runtime_error("disk path /secret/place failed");
            co_return QJsonValue();
        });
        functions.add({"stuck", {}, {}}, [this](FunctionCall, FunctionAuthority&) -> QCoro::Task<QJsonValue> {
            if (!m_cloudSide)
                m_cloudSide = new QObject;
            // Raised after m_cloudSide is set, because callsEndAtTheLimit waits for this count and
            // then posts to that object.
            ++m_stuckCalls;
            // The copy shares its state with m_release: finishing another copy ends this wait, and
            // the test can later give m_release a new Completion without touching this call.
            const Completion release = m_release;
            co_await release.wait();
            co_return QJsonValue();
        });
        m_fixture->cloud.start();
        m_database = std::make_unique<AppDatabase>(m_clock, nullptr);
    }

    void init()
    {
        m_identity.setCurrentUser(std::nullopt);
        m_http.sent = 0;
    }

    void cleanupTestCase()
    {
        // The object lives on the cloud's thread, so it is handed to that thread for deletion
        // instead of being deleted from here.
        if (m_cloudSide)
            m_cloudSide->deleteLater();
    }

    void cleanup()
    {
        // Runs after a failed check too, so demo mode does not leak into the next test when
        // demoRefusesBeforeSending returns early.
        if (m_database->isDemo())
            m_database->endDemo();
    }

    void demoRefusesBeforeSending()
    {
        m_database->beginDemo();
        TaskProbe<QVariantMap> refused(helper().call({"quotePayment", {"amount"}, {}}, {{"amount", 120}}));
        // Done as soon as the call returns: the refusal comes without waiting for anything.
        QVERIFY(refused.isDone());
        QCOMPARE(refused.errorText(),
                 QStringLiteral("Cloud action \"quotePayment\" is unavailable in the local demo. "
                                "No external request was sent."));
        QCOMPARE(m_http.sent, 0);
        QCOMPARE(m_paymentLinkCalls, 0);
    }

    void resultIsTheMapOrTheWholeReply_data()
    {
        QTest::addColumn<QJsonValue>("result");
        QTest::addColumn<QVariantMap>("expected");
        // An object becomes the reply map itself. Other values are wrapped, so 5 arrives as
        // {"result": 5}.
        QTest::newRow("object") << QJsonValue(QJsonObject{{"success", true}}) << QVariantMap{{"success", true}};
        QTest::newRow("number") << QJsonValue(5) << QVariantMap{{"result", 5}};
        QTest::newRow("list") << QJsonValue(QJsonArray{1, "two"}) << QVariantMap{{"result", QVariantList{1, "two"}}};
        QTest::newRow("null") << QJsonValue() << QVariantMap{{"result", QVariant::fromValue(nullptr)}};
    }

    void resultIsTheMapOrTheWholeReply()
    {
        QFETCH(QJsonValue, result);
        QFETCH(QVariantMap, expected);
        m_nextResult = result;
        const QVariantMap reply = awaitTask(helper().call({"echo", {"table"}, {}}, {{"table", 4}}));
        // Both sides are turned into JSON first, so the number type held inside the reply's
        // variants does not decide the comparison.
        QCOMPARE(QJsonValue::fromVariant(reply), QJsonValue::fromVariant(expected));
        QCOMPARE(m_echoed, QJsonValue(QJsonObject{{"table", 4}}));
    }

    void callWithoutDataSendsAnEmptyMap()
    {
        m_nextResult = QJsonObject{};
        awaitTask(helper().call({"echo", {}, {}}));
        QCOMPARE(m_http.lastRequest.body, QByteArray(R"({"data":{}})"));
        QCOMPARE(m_echoed, QJsonValue(QJsonObject{}));
        QVERIFY(m_http.lastRequest.url.toString().endsWith("/functions/asia-south1/echo"));
    }

    void anonymousCallerWithoutSignIn()
    {
        awaitTask(helper().call({"echo", {}, {}}));
        QVERIFY(m_http.lastRequest.headers.isEmpty() || m_http.lastRequest.headers.size() == 1);
        QVERIFY(m_lastCaller.isAnonymous());
    }

    void refusalCarriesStatusAndBody()
    {
        const auto error = failureOf<FirebaseFunctionsException>(helper().call({"ownersOnly", {}, {}}));
        const QString body = R"({"error":{"message":"Only owners may do this","status":"PERMISSION_DENIED"}})";
        QCOMPARE(error.code(), QStringLiteral("cloud-function-error"));
        QCOMPARE(error.message(), QStringLiteral("Cloud Function ownersOnly returned 403: ") + body);
        QCOMPARE(error.toString(),
                 QStringLiteral("FirebaseFunctionsException(cloud-function-error): Cloud Function ownersOnly returned 403: ")
                     + body);
        QCOMPARE(QString::fromUtf8(error.what()), error.toString());
    }

    void failuresOfTheServer_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("expected");
        QTest::newRow("handler throws") << "broken" << false
                                        << R"(returned 500: {"error":{"message":"INTERNAL","status":"INTERNAL"}})";
        QTest::newRow("unknown name") << "nothingHere" << false
                                      << R"(returned 404: {"error":{"message":"No such function","status":"NOT_FOUND"}})";
        // The token is checked before the name: a bad one is refused whatever the function.
        QTest::newRow("bad token, unknown name")
            << "nothingHere" << true
            << R"(returned 401: {"error":{"message":"The ID token is not valid","status":"UNAUTHENTICATED"}})";
    }

    void failuresOfTheServer()
    {
        QFETCH(QString, name);
        QFETCH(bool, signedIn);
        QFETCH(QString, expected);
        if (signedIn)
            m_identity.setCurrentUser(identityUser("u1", "owner@example.com"));
        const auto error = failureOf<FirebaseFunctionsException>(helper().call({name, {}, {}}));
        QCOMPARE(error.message(), QStringLiteral("Cloud Function %1 %2").arg(name, expected));
        QVERIFY(!error.message().contains("secret"));
    }

    void signedInCallCarriesTheToken()
    {
        m_identity.setCurrentUser(identityUser("u1", "owner@example.com"));
        // The cloud answers this token with 401, so the failure is taken here and the test looks
        // at the request that was sent.
        failureOf<FirebaseFunctionsException>(helper().call({"echo", {}, {}}));
        bool found = false;
        for (const auto& [key, value] : m_http.lastRequest.headers)
            found = found || (key == "Authorization" && value == "Bearer token-u1");
        QVERIFY(found);
    }

    void callsEndAtTheLimit_data()
    {
        QTest::addColumn<int>("limitSeconds");
        // Zero leaves setTimeout uncalled, so the default limit applies.
        QTest::newRow("default") << 0;
        QTest::newRow("changed by the caller") << 5;
    }

    void callsEndAtTheLimit()
    {
        QFETCH(int, limitSeconds);
        CloudFunctionHelper functions = helper();
        if (limitSeconds)
            functions.setTimeout(std::chrono::seconds(limitSeconds));
        const auto limit = limitSeconds ? std::chrono::milliseconds(limitSeconds * 1000) : CloudFunctionHelper::defaultTimeout;
        QCOMPARE(CloudFunctionHelper::defaultTimeout, std::chrono::milliseconds(60000));
        const int stuckBefore = m_stuckCalls;
        TaskProbe<QVariantMap> probe(functions.call({"stuck", {}, {}}));
        // The handler must be waiting before the clock moves; it also has to have created
        // m_cloudSide for the release below.
        QTRY_COMPARE(m_stuckCalls.load(), stuckBefore + 1);
        QCOMPARE(m_http.sent, 1);
        // One millisecond short of the limit, 59999 of 60000 or 4999 of 5000, the call is still
        // open; the next millisecond ends it.
        m_clock.advance(limit - std::chrono::milliseconds(1));
        QVERIFY(!probe.isDone());
        m_clock.advance(std::chrono::milliseconds(1));
        QVERIFY(probe.failedWith<TimeoutError>());

        const int answered = m_http.answered;
        // finish() runs on the cloud's thread, where the handler waits. The lambda is mutable
        // because finish() is called on its own captured copy.
        QMetaObject::invokeMethod(m_cloudSide, [release = m_release]() mutable { release.finish(); });
        QTRY_COMPARE(m_http.answered, answered + 1);
        // Replaced only after the late answer is in. A finished Completion would let the next
        // row's stuck call return at once.
        m_release = Completion();
    }

    void networkFailureReachesTheCaller()
    {
        QString deadUrl;
        {
            // The cloud starts to obtain a real address and is destroyed at the end of the block,
            // so deadUrl points to a port where it no longer listens.
            LocalCloudFixture gone(m_clock);
            gone.cloud.start();
            deadUrl = gone.functionsBaseUrl();
        }
        CloudFunctionHelper functions(*m_database, CloudFunctionHelper::overHttp(m_http, &m_identity, deadUrl), m_clock);
        const auto error = failureOf<HttpTransportError>(functions.call({"echo", {}, {}}));
        QCOMPARE(error.kind(), HttpTransportError::Kind::Network);
    }
};

QTEST_MAIN(TestCloudFunctions)
#include "tst_cloud_functions.moc"
