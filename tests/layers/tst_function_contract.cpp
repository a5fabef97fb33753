// The function contract holds: every function it says the local cloud serves has a handler in
// the running cloud, the cloud serves nothing it does not name, and the client's calls no
// handler serves yet are named apart and reported.
#include "domain/functions/function_contract.h"
#include "support/cloud_call_client.h"
#include "support/cloud_function_test_setup.h"
#include "support/fake_clock.h"

#include <QSet>
#include <QTest>

class TestFunctionContract : public QObject
{
    Q_OBJECT

    FakeClock m_clock;
    std::unique_ptr<LocalCloudFixture> m_fixture;

    static QStringList namesOf(const QList<const CallableFunction*>& functions)
    {
        QStringList names;
        for (const CallableFunction* function : functions)
            names.append(function->name);
        return names;
    }

private slots:
    void initTestCase()
    {
        m_fixture = std::make_unique<LocalCloudFixture>(m_clock);
        m_fixture->cloud.start();
    }

    void eachNameOnceWithItsFields()
    {
        const QList<const CallableFunction*> all = CloudFunctions::served() + CloudFunctions::unserved();
        QSet<QString> seen;
        for (const CallableFunction* function : all) {
            QVERIFY2(!function->name.isEmpty(), "a function without a name");
            QVERIFY2(!seen.contains(function->name), qPrintable(function->name + " is named twice"));
            seen.insert(function->name);
            QVERIFY2(QSet<QString>(function->input.cbegin(), function->input.cend()).size() == function->input.size(),
                     qPrintable(function->name + " names an input field twice"));
        }
    }

    void everyServedFunctionHasAHandler()
    {
        QStringList unhandled;
        for (const CallableFunction* function : CloudFunctions::served()) {
            if (!m_fixture->cloud.functions().find(function->name))
                unhandled.append(function->name);
        }
        QVERIFY2(unhandled.isEmpty(), qPrintable("no handler in the local cloud for: " + unhandled.join(", ")));
    }

    void theCloudServesOnlyWhatTheContractNames()
    {
        const QStringList served = namesOf(CloudFunctions::served());
        QStringList unnamed;
        for (const QString& name : m_fixture->cloud.functions().names()) {
            if (!served.contains(name))
                unnamed.append(name);
        }
        QVERIFY2(unnamed.isEmpty(), qPrintable("handlers the contract does not name as served: " + unnamed.join(", ")));
    }

    // Called by the client, served by nothing yet: the cloud answers NOT_FOUND, and the list is
    // printed so that it is seen shrinking.
    void unservedFunctionsAreReportedAndAnswerNotFound()
    {
        CloudCallClient caller(m_fixture->cloud);
        for (const CallableFunction* function : CloudFunctions::unserved()) {
            qInfo().noquote() << "unserved:" << function->name;
            QVERIFY2(!m_fixture->cloud.functions().find(function->name),
                     qPrintable(function->name + " has a handler: move it to the served functions"));
            const CloudCallClient::Reply reply = caller.call(function->name, {});
            QCOMPARE(reply.status, 404);
            QCOMPARE(reply.errorStatus(), QStringLiteral("NOT_FOUND"));
        }
    }
};

QTEST_MAIN(TestFunctionContract)
#include "tst_function_contract.moc"
