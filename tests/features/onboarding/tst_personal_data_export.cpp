// The personal data export: everything under the signed-in user's own profile document, and
// under each store of their list that they own, as one JSON text, in a fixed key order, with
// timestamps as local ISO text and empty parts left out.
#include "features/khata/ledger_store.h"
#include "support/task_probe.h"
#include "support/test_paths.h"
#include "core/modules/service_set.h"
#include "features/onboarding/services/privacy_consent_service.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {
// Takes microseconds since the epoch in UTC: 1767225600000000 is midnight on 1 January 2026.
QVariant at(qint64 micros)
{
    return QVariant::fromValue(Timestamp::fromMicroseconds(micros));
}
}

// Each test seeds documents by path, runs the export as owner1 and inspects the resulting text.
// Text is compared where order and number format matter, and parsed JSON where only the content
// does.
class TestPersonalDataExport : public QObject
{
    Q_OBJECT

    std::unique_ptr<LedgerStore> m_store;

    PrivacyConsentService& service() { return m_store->context->services().get<PrivacyConsentService>(); }

private slots:
    void init()
    {
        m_store = std::make_unique<LedgerStore>();
        m_store->start();
    }
    void cleanup() { m_store.reset(); }

    void theExportMatchesItsGoldenText()
    {
        // store1 is not in owner1's store list here: the export holds owner1's own documents only.
        m_store->seed("users/owner1", {{"shopName", "Spice Route"},
                                       {"consentVersion", "1.0"},
                                       {"createdAt", at(1767225600000000)}});
        // Has an "id" field of its own that differs from the document's id p1, so the golden text
        // pins down how the two are reconciled.
        m_store->seed("users/owner1/products/p1", {{"name", "Masala Dosa"}, {"price", 80.5}, {"stock", qint64(12)},
                                                   {"id", "kept-id"}});
        m_store->seed("users/owner1/products/p2", {{"name", "Filter Coffee"}, {"price", 30.0}, {"isAvailable", true}});
        // Holds the awkward values: a time with a fraction finer than milliseconds (123456
        // microseconds), a timestamp inside a map inside a list, and a null list entry.
        m_store->seed("users/owner1/bills/b1",
                      {{"billNumber", qint64(1001)},
                       {"createdAt", at(1767312000123456)},
                       {"payment", QVariantMap{{"method", "cash"},
                                               {"history", QVariantList{QVariantMap{{"at", at(1767312000000000)}},
                                                                        QVariant()}}}}});
        // The quotes in the name need escaping, and the balance is a negative whole number held as
        // a double.
        m_store->seed("users/owner1/customers/c1", {{"name", "Meena \"Akka\""}, {"balance", -250.0}});
        m_store->seed("users/owner1/counters/billing", {{"value", qint64(1001)}});
        m_store->seed("users/store1/bills/other", {{"billNumber", qint64(7)}});

        const QString text = awaitTask(service().exportAllUserData());
        QFile golden(testPath(ONBOARDING_GOLDEN_DIR) + QStringLiteral("/personal_data_export.json"));
        QVERIFY(golden.open(QIODevice::ReadOnly));
        // Only the golden text is trimmed, for a line break at the end of the file. Everything
        // else has to match to the character, key order and indentation included.
        QCOMPARE(text, QString::fromUtf8(golden.readAll()).trimmed());
    }

    void aGuestsLedgerGoesUnderTheirId()
    {
        // Transactions sit in a collection below each customer, so the export has to go through
        // the customers to find them.
        m_store->seed("users/owner1/customers/c1", {{"name", "Meena"}});
        m_store->seed("users/owner1/customers/c2", {{"name", "Ravi"}});
        m_store->seed("users/owner1/customers/c1/transactions/t1", {{"amount", 50.0}, {"createdAt", at(1767225600000000)}});
        const QString text = awaitTask(service().exportAllUserData());
        // The id comes before the stored fields, and 50.0 keeps its decimal. Midnight UTC appears
        // as 05:30, so the expected text holds only in a local zone of UTC+5:30.
        QVERIFY2(text.contains("\"customerTransactions\": {\n    \"c1\": [\n      {\n        \"id\": \"t1\",\n"
                               "        \"amount\": 50.0,\n        \"createdAt\": \"2026-01-01T05:30:00.000\"\n"),
                 qPrintable(text));
        // Ravi has no transactions, so his id gets no empty list.
        QVERIFY(!text.contains("\"c2\": ["));
        QVERIFY(!text.contains("\"profile\""));
    }

    void anOwnersStoresAreExportedAndNoOtherStore()
    {
        // The user's store list decides which stores are looked at; here it names store1 and,
        // further down, store9.
        m_store->seed("user_hotels/owner1/hotels/store1", {{"role", "owner"}, {"status", "active"}});
        m_store->seed("users/store1/bills/b1", {{"billNumber", qint64(1001)}, {"total", 250.0}});
        m_store->seed("users/store1/bills/b2", {{"billNumber", qint64(1002)}, {"total", 90.0}});
        m_store->seed("users/store1/products/p1", {{"name", "Masala Dosa"}});
        // Listed with the role the user could write, but owned by someone else: not exported.
        m_store->seed("user_hotels/owner1/hotels/store9", {{"role", "owner"}, {"status", "active"}});
        // The ownerUid on the store's own profile contradicts the role in the list, and it is the
        // profile that has to win.
        m_store->seed("users/store9", {{"shopName", "Other Dhaba"}, {"ownerUid", "owner9"}});
        m_store->seed("users/store9/bills/x1", {{"billNumber", qint64(7)}, {"total", 40.0}});
        // Lies under another user's own path, which is neither owner1's nor that of a listed
        // store.
        m_store->seed("users/owner9/bills/y1", {{"billNumber", qint64(8)}});

        const QString text = awaitTask(service().exportAllUserData());
        const QJsonObject exported = QJsonDocument::fromJson(text.toUtf8()).object();
        const QJsonObject stores = exported.value("stores").toObject();
        QCOMPARE(stores.keys(), QStringList{"store1"});
        const QJsonObject store = stores.value("store1").toObject();
        // This test seeds no profile for store1; the name comes from the store that init() set up.
        QCOMPARE(store.value("profile").toObject().value("shopName").toString(), QString("Spice Route"));
        QStringList bills;
        // Joins id and number, as in "b1=1001", so that one list comparison checks both and the
        // order as well.
        for (const QJsonValue bill : store.value("bills").toArray())
            bills << bill.toObject().value("id").toString() + '=' + QString::number(bill.toObject().value("billNumber").toInt());
        QCOMPARE(bills, (QStringList{"b1=1001", "b2=1002"}));
        QCOMPARE(store.value("products").toArray().size(), 1);
        QVERIFY(!text.contains("Other Dhaba"));
        QVERIFY(!text.contains("x1"));
        QVERIFY(!text.contains("y1"));
        QStringList keys;
        // Top-level keys are the lines with exactly two spaces before the quote; nested ones are
        // indented further. They are taken from the text because QJsonObject sorts its keys and
        // would lose the order written.
        for (const QString& key : text.split('\n'))
            if (key.startsWith("  \""))
                keys << key.section('"', 1, 1);
        QCOMPARE(keys, (QStringList{"stores", "exportMetadata"}));
    }

    void nobodySignedInIsNotAuthenticated()
    {
        m_store->user.uid.reset();
        // A probe and not awaitTask, because the task is expected to fail and its error text is
        // what gets checked.
        TaskProbe<QString> exported(service().exportAllUserData());
        QTRY_VERIFY(exported.isDone());
        QCOMPARE(exported.errorText(), QString("Not authenticated"));
    }

    void aFailedReadIsPassedOn()
    {
        // Fails only the queries for bills. One failed part has to fail the whole export, so the
        // user never receives a file that silently lacks data.
        m_store->cloud->failQuery = [](const QString& path) { return path.endsWith("/bills"); };
        TaskProbe<QString> exported(service().exportAllUserData());
        QTRY_VERIFY(exported.isDone());
        QVERIFY(exported.hasError());
    }
};

QTEST_GUILESS_MAIN(TestPersonalDataExport)
#include "tst_personal_data_export.moc"
