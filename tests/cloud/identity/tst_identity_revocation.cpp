#include "support/cloud_call_client.h"
#include "support/cloud_function_test_setup.h"
#include "support/fake_clock.h"

#include <QTest>

// A change of an account's e-mail ends the tokens issued before it: they carry the old address
// and whether it was verified, which the rules and functions would go on trusting.
class TestIdentityRevocation : public QObject
{
    Q_OBJECT

private slots:
    void emailChangeRevokesTheOldTokens()
    {
        FakeClock clock;
        LocalCloudFixture fixture(clock);
        fixture.cloud.functions().add({"whoAmI", {}, {}}, [](FunctionCall call, FunctionAuthority&) -> QCoro::Task<QJsonValue> {
            co_return QJsonValue(call.caller.uid);
        });
        fixture.cloud.start();
        CloudCallClient client(fixture.cloud);
        const CloudCallClient::SignedIn made = client.signUp(QStringLiteral("before@example.com"));
        QCOMPARE(client.call("whoAmI", {}, made.idToken).status, 200);

        int status = 0;
        const QJsonObject changed = client.identity(
            "update", {{"idToken", made.idToken}, {"email", "after@example.com"}, {"returnSecureToken", true}}, &status);
        QCOMPARE(status, 200);
        QCOMPARE(changed.value("emailVerified").toBool(), false);

        const CloudCallClient::Reply stale = client.call("whoAmI", {}, made.idToken);
        QCOMPARE(stale.status, 401);
        QCOMPARE(stale.errorStatus(), QStringLiteral("UNAUTHENTICATED"));
        const CloudCallClient::Reply fresh = client.call("whoAmI", {}, changed.value("idToken").toString());
        QCOMPARE(fresh.status, 200);
        QCOMPARE(fresh.body.value("result").toString(), made.uid);

        // A change naming the same address again revokes nothing.
        const QString current = changed.value("idToken").toString();
        client.identity("update", {{"idToken", current}, {"email", "After@Example.com"}, {"returnSecureToken", true}}, &status);
        QCOMPARE(status, 200);
        QCOMPARE(client.call("whoAmI", {}, current).status, 200);
    }
};

QTEST_GUILESS_MAIN(TestIdentityRevocation)
#include "tst_identity_revocation.moc"
