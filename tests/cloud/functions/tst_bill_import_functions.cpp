/*
 * Sends batches of bills to the import function of a local cloud and checks the reply against what
 * the store then holds. One store, its owner and a waiter without billing rights are set up once;
 * the bills are cleared before each test or data row, so every count starts at zero. Refusal tests
 * expect that count to stay zero, even when only one bill of a batch is at fault.
 */
#include "domain/functions/function_contract.h"
#include "store/document_store_thread.h"
#include "support/cloud_call_client.h"
#include "support/cloud_function_test_setup.h"
#include "support/database_test_support.h"
#include "support/fake_clock.h"

#include <QJsonArray>
#include <QTest>

namespace {
using ImportReply = CloudCallClient::Reply;
using ImportUser = CloudCallClient::SignedIn;

const QString importStore = QStringLiteral("hotel_import");

// An imported sale in the form the till sends: one line, the amount as its total.
QJsonObject importedBill(const QString& id, double amount, qint64 number)
{
    // Price, total, subtotal and received amount all carry the same figure, so a bill of 1200 is
    // one line of 1 x 1200 and adds up. A test can then spoil one value and know what caused the
    // refusal.
    return QJsonObject{{"id", id},
                       {"billNumber", number},
                       {"items", QJsonArray{QJsonObject{{"productId", "csv_import"}, {"name", "Imported bill"},
                                                        {"price", amount}, {"quantity", 1}, {"unit", "service"}}}},
                       {"total", amount},
                       {"subtotal", amount},
                       {"paymentMethod", "cash"},
                       {"customerId", QJsonValue::Null},
                       {"customerName", QJsonValue::Null},
                       {"receivedAmount", amount},
                       {"createdAt", "2024-03-05T14:30:00.000"},
                       {"date", "2024-03-05"}};
}
}  // namespace

// "importHistoricalBills" over loopback: the caller's token, then the create right on "/billing"
// in the named store; every bill checked before any is stored; each stored once, marked as
// imported; a bill already there kept as it is.
class TestBillImportFunctions : public QObject
{
    Q_OBJECT

    FakeClock m_clock;
    std::unique_ptr<LocalCloudFixture> m_fixture;
    std::unique_ptr<CloudCallClient> m_caller;
    ImportUser m_owner;
    ImportUser m_waiter;   // "/tables" only

    LocalCloud& cloud() { return m_fixture->cloud; }

    std::optional<QVariantMap> stored(const QString& id)
    {
        const std::optional<StoredDocument> document =
            awaitTask(cloud().store()->getDocument("users/" + importStore + "/bills/" + id));
        return document ? std::optional<QVariantMap>(document->data) : std::nullopt;
    }
    // Counts the store's bills whatever their ids, so it also catches one stored under an id the
    // test did not expect.
    qint64 storedBills()
    {
        QuerySpec bills;
        bills.path = "users/" + importStore + "/bills";
        return awaitTask(cloud().store()->count(bills));
    }
    void put(const QString& path, const QVariantMap& data)
    {
        CommitRequest request;
        request.writes = {WriteOperation::set(path, data, {})};
        awaitTask(cloud().store()->commit(request));
    }
    // The function's name comes from the shared contract rather than from a literal here.
    ImportReply send(const QJsonArray& bills, const std::optional<QString>& token, const QString& store = importStore)
    {
        return m_caller->call(CloudFunctions::importHistoricalBills.name, {{"storeId", store}, {"bills", bills}}, token);
    }

private slots:
    void initTestCase()
    {
        m_fixture = std::make_unique<LocalCloudFixture>(m_clock);
        cloud().start();
        m_caller = std::make_unique<CloudCallClient>(cloud());
        m_owner = m_caller->signUp("owner@import.example");
        // The store is written directly instead of through a function call; its ownerUid is what
        // ties the owner's token to it.
        put("users/" + importStore, {{"shopName", "Import Kitchen"}, {"ownerUid", m_owner.uid}, {"status", "active"}});
        m_waiter = m_caller->signUp("waiter@import.example");
        // A member in good standing whose custom permissions cover "/tables" alone, so a refusal
        // can only come from the missing billing right.
        put(QStringLiteral("users/%1/members/%2").arg(importStore, m_waiter.uid),
            {{"email", "waiter@import.example"}, {"displayName", "waiter"}, {"role", "custom"}, {"status", "active"},
             {"permissionMode", "custom_only"}, {"customPermissions", QVariantMap{{"/tables", QStringList{"view", "update"}}}}});
    }

    // Qt Test calls this before every test function and every data row. The cloud lives on between
    // them, so bills left by one test would upset the counts of the next.
    void init()
    {
        QuerySpec bills;
        bills.path = "users/" + importStore + "/bills";
        CommitRequest clear;
        for (const StoredDocument& bill : awaitTask(cloud().store()->runQuery(bills)))
            clear.writes.append(WriteOperation::remove(bill.path));
        // There is nothing to remove on the first run or after a refused import, and then no
        // commit is sent.
        if (!clear.writes.isEmpty())
            awaitTask(cloud().store()->commit(clear));
    }

    void refusedCallsStoreNothing_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("store");
        // Only the second bill's amount varies. The first is valid in every row, so a server that
        // stored bills as it checked them would leave one behind and fail the count.
        QTest::addColumn<double>("secondAmount");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        QTest::newRow("no token") << "" << importStore << 300.0 << 401 << "UNAUTHENTICATED";
        QTest::newRow("no billing right") << "waiter" << importStore << 300.0 << 403 << "PERMISSION_DENIED";
        // No store with this id is set up, yet the answer is 403 and not "not found".
        QTest::newRow("another store's id") << "owner" << "hotel_other" << 300.0 << 403 << "PERMISSION_DENIED";
        QTest::newRow("an amount of 0") << "owner" << importStore << 0.0 << 400 << "INVALID_ARGUMENT";
        QTest::newRow("a negative amount") << "owner" << importStore << -50.0 << 400 << "INVALID_ARGUMENT";
    }
    void refusedCallsStoreNothing()
    {
        QFETCH(QString, who);
        QFETCH(QString, store);
        QFETCH(double, secondAmount);
        QFETCH(int, status);
        QFETCH(QString, error);
        // Any name other than "owner" or "waiter", such as the empty one in the first row, means
        // no token at all.
        const std::optional<QString> token = who == "owner" ? std::optional<QString>(m_owner.idToken)
                                             : who == "waiter" ? std::optional<QString>(m_waiter.idToken)
                                                               : std::nullopt;
        const ImportReply reply =
            send({importedBill("bill_1", 1200, 1), importedBill("bill_2", secondAmount, 2)}, token, store);
        QCOMPARE(reply.status, status);
        QCOMPARE(reply.errorStatus(), error);
        // The message names the faulty bill by its position counted from 0, so the second bill is
        // bills[1].
        if (error == "INVALID_ARGUMENT")
            QVERIFY2(reply.errorMessage().contains("bills[1]"), qPrintable(reply.errorMessage()));
        QCOMPARE(storedBills(), qint64(0));
    }

    void malformedRequestsAreRefused_data()
    {
        QTest::addColumn<QJsonObject>("data");
        QTest::newRow("no bills") << QJsonObject{{"storeId", importStore}};
        QTest::newRow("bills of text") << QJsonObject{{"storeId", importStore}, {"bills", "bills"}};
        QTest::newRow("a bill of text") << QJsonObject{{"storeId", importStore}, {"bills", QJsonArray{"bill"}}};
        QTest::newRow("a path for an id")
            << QJsonObject{{"storeId", importStore}, {"bills", QJsonArray{importedBill("a/b", 10, 1)}}};
        QTest::newRow("a number of 0")
            << QJsonObject{{"storeId", importStore}, {"bills", QJsonArray{importedBill("bill_1", 10, 0)}}};
        // An id repeated inside one call is refused, unlike an id that is already in the store,
        // which is skipped.
        QTest::newRow("one id twice")
            << QJsonObject{{"storeId", importStore},
                           {"bills", QJsonArray{importedBill("bill_1", 10, 1), importedBill("bill_1", 20, 2)}}};
        QJsonArray tooMany;
        // Makes 2001 bills, one over the limit, with ids bill_0 to bill_2000. Their numbers start
        // at 1 because 0 is refused itself, so only the length of the list is wrong.
        for (int i = 0; i < 2001; ++i)
            tooMany.append(importedBill(QStringLiteral("bill_%1").arg(i), 10, i + 1));
        QTest::newRow("more than 2000") << QJsonObject{{"storeId", importStore}, {"bills", tooMany}};
    }
    void malformedRequestsAreRefused()
    {
        QFETCH(QJsonObject, data);
        // Calls the client directly because send() takes a bill array and could not express a
        // missing or mistyped "bills".
        const ImportReply reply = m_caller->call(CloudFunctions::importHistoricalBills.name, data, m_owner.idToken);
        QCOMPARE(reply.status, 400);
        QCOMPARE(reply.errorStatus(), QString("INVALID_ARGUMENT"));
        QCOMPARE(storedBills(), qint64(0));
    }

    void billsAreStoredOnceAndMarked()
    {
        // Planted without the import mark and with a different total from the one sent below, so
        // overwriting or merging would show.
        put("users/" + importStore + "/bills/bill_old", {{"billNumber", qint64(7)}, {"total", 99.0}});
        const ImportReply reply =
            send({importedBill("bill_1", 1200, 8), importedBill("bill_old", 500, 9)}, m_owner.idToken);
        QCOMPARE(reply.status, 200);
        // Counts the bills newly stored, not those sent: two were sent and one was already there.
        QCOMPARE(reply.result().value("imported").toInt(), 1);
        const std::optional<QVariantMap> first = stored("bill_1");
        QVERIFY(first);
        QCOMPARE(first->value("importSource").toString(), QString("csv"));
        QCOMPARE(first->value("total").toDouble(), 1200.0);
        QCOMPARE(first->value("billNumber").toLongLong(), qint64(8));
        // The bill already stored is kept as it was.
        QCOMPARE(stored("bill_old")->value("total").toDouble(), 99.0);
        QVERIFY(!stored("bill_old")->contains("importSource"));

        // The same call again stores nothing more.
        const ImportReply again = send({importedBill("bill_1", 1200, 8)}, m_owner.idToken);
        QCOMPARE(again.result().value("imported").toInt(), 0);
        // The planted bill and the one import make two; the repeated call added none.
        QCOMPARE(storedBills(), qint64(2));
    }
};

QTEST_MAIN(TestBillImportFunctions)
#include "tst_bill_import_functions.moc"
