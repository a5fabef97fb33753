/*
 * Sends one and the same request to a started cloud twice, first without a token and then with a
 * new account's, so the caller is what decides between a refusal and an answer.
 */
#include "domain/functions/function_contract.h"
#include "support/cloud_call_client.h"
#include "support/cloud_function_test_setup.h"
#include "support/fake_clock.h"

#include <QTest>

// "createPaymentLink" over loopback: nobody without a token gets an answer, and a signed-in
// caller learns that this cloud makes no links and where the store's UPI id is set.
class TestPaymentLinkFunctions : public QObject
{
    Q_OBJECT

    FakeClock m_clock;
    // Built in initTestCase() and declared after the clock and before the client, because members
    // are destroyed in reverse and the client was made from this fixture's cloud.
    std::unique_ptr<LocalCloudFixture> m_fixture;
    std::unique_ptr<CloudCallClient> m_caller;

    const QJsonObject request{{"amount", 450.0},        {"customerName", "Asha"},
                              {"customerPhone", "9876543210"}, {"customerEmail", QJsonValue::Null},
                              {"description", "Khata balance payment"}, {"billId", QJsonValue::Null},
                              {"shopName", "Tea Stall"}};

private slots:
    void initTestCase()
    {
        m_fixture = std::make_unique<LocalCloudFixture>(m_clock);
        m_fixture->cloud.start();
        m_caller = std::make_unique<CloudCallClient>(m_fixture->cloud);
    }

    void aCallerWithoutATokenIsRefused()
    {
        const CloudCallClient::Reply reply = m_caller->call(CloudFunctions::createPaymentLink.name, request, std::nullopt);
        QCOMPARE(reply.status, 401);
        QCOMPARE(reply.errorStatus(), QString("UNAUTHENTICATED"));
        QVERIFY(!reply.body.contains("result"));
    }

    void aSignedInCallerIsToldToSetTheUpiId()
    {
        const CloudCallClient::SignedIn owner = m_caller->signUp("owner@links.example");
        const CloudCallClient::Reply reply = m_caller->call(CloudFunctions::createPaymentLink.name, request, owner.idToken);
        // The refusal to make a link travels inside a successful call: status 200 with success
        // false.
        QCOMPARE(reply.status, 200);
        // toBool(true) makes a missing or non-boolean success read as true, so its absence fails
        // the test.
        QCOMPARE(reply.result().value("success").toBool(true), false);
        QCOMPARE(reply.result().value("error").toString(),
                 QString("UPI ID not configured. Go to Settings \u2192 Billing to set up."));
        QVERIFY(!reply.result().contains("paymentLink"));
    }
};

QTEST_MAIN(TestPaymentLinkFunctions)
#include "tst_payment_link_functions.moc"
