/*
 * Drives the notification functions through call() and then judges them by looking into the
 * document store directly, past the functions, with stored(), dump() and plain queries. One
 * started world and two sign-ins, made in initTestCase(), serve the whole class, so what one slot
 * writes is still there for the next; Qt Test runs slots in declaration order, and the send to all
 * counts on the send before it. Refusals are judged by two dumps taken around the attempt, which
 * must be equal.
 */
#include "store/document_store_thread.h"

#include "support/operator_cloud.h"

#include <QJsonArray>
#include <QTest>

namespace {
using Reply = CloudCallClient::Reply;
using User = CloudCallClient::SignedIn;
namespace Fixture = OperatorFixture;
}

// The composed notifications over loopback: an operator's sends to chosen accounts and to all
// write a global record and one copy per store account, which the store itself then reads;
// anyone else, and oversize or empty texts, are refused before anything is written.
class TestNotificationFunctions : public QObject
{
    Q_OBJECT

    OperatorCloud m_world;
    User m_operator;
    User m_store;

    LocalCloud& cloud() { return *m_world.cloud; }

    Reply call(const QString& name, const QJsonObject& data, const User& user)
    {
        return m_world.caller->call(name, data, user.idToken);
    }

    // With group set, the query covers collections of this name at whatever depth, so it returns
    // the global records and the per-account copies together.
    QList<StoredDocument> notifications(bool group = true)
    {
        QuerySpec spec;
        spec.path = QStringLiteral("notifications");
        spec.group = group;
        return awaitTask(cloud().store()->runQuery(spec));
    }

    // Keys are full paths, so copies with the same id under two accounts stay apart. A created,
    // removed or rewritten document shows up as a new key, a lost key or a different version.
    QMap<QString, qint64> dump()
    {
        QMap<QString, qint64> documents;
        for (const StoredDocument& document : notifications())
            documents.insert(document.path, document.version);
        return documents;
    }

    std::optional<DatabaseError> readAs(const User& user, const QString& path) { return m_world.readAs(user, path); }

    // A missing document comes back as an empty map, so a later comparison fails on the value
    // instead of dereferencing an empty optional.
    QVariantMap stored(const QString& path)
    {
        return awaitTask(cloud().store()->getDocument(path)).value_or(StoredDocument{}).data;
    }

private slots:
    void initTestCase()
    {
        m_world.start();
        m_operator = m_world.signedIn(Fixture::deploymentOperator);
        m_store = m_world.signedIn(Fixture::storeUser);
    }

    // The four ids asked for come down to two recipients: the unknown account is dropped and the
    // repeated store_01 counts once. The sentBy in the data is a decoy that must lose to the
    // caller's own address.
    void aSendToChosenAccountsCopiesOnlyToStoredOnes()
    {
        const QJsonObject data{{"title", "Hi"},
                               {"body", "<b>Hi</b>"},
                               {"type", "announcement"},
                               {"sentBy", "someone@else.example"},
                               {"userIds", QJsonArray{m_store.uid, "store_01", "no_such_account", "store_01"}}};
        const Reply reply = call("sendNotificationToUsers", data, m_operator);
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.result().value("recipientCount").toInt(), 2);
        const QString globalId = reply.result().value("globalNotificationId").toString();
        const QVariantMap record = stored("notifications/" + globalId);
        QCOMPARE(record.value("targetType").toString(), QString("user"));
        QCOMPARE(record.value("recipientCount").toLongLong(), qint64(2));
        QCOMPARE(record.value("sentBy").toString(), Fixture::deploymentOperator);

        // Exactly one copy is expected below, so no slot placed before this one may send to this
        // account.
        QuerySpec own;
        own.path = "users/" + m_store.uid + "/notifications";
        const QList<StoredDocument> copies = awaitTask(cloud().store()->runQuery(own));
        QCOMPARE(copies.size(), 1);
        QCOMPARE(copies.first().data.value("globalNotificationId").toString(), globalId);
        QCOMPARE(copies.first().data.value("body").toString(), QString("<b>Hi</b>"));
        // Compared as a QVariant rather than through toBool(), because a missing field would also
        // read as false there.
        QCOMPARE(copies.first().data.value("read"), QVariant(false));
        // The store reads its own copy; another's list stays closed to it.
        QVERIFY(!readAs(m_store, copies.first().path));
        // store_01 was a recipient above, so its list has a copy for first() to take; a read of an
        // existing document is what must be refused.
        QuerySpec other;
        other.path = "users/store_01/notifications";
        const QString othersCopy = awaitTask(cloud().store()->runQuery(other)).first().path;
        const std::optional<DatabaseError> refused = readAs(m_store, othersCopy);
        QVERIFY(refused);
        QCOMPARE(refused->kind(), DatabaseError::Kind::PermissionDenied);
    }

    void aSendToAllReachesEveryStoreAccount()
    {
        // Counted from the store instead of written as a number, so the test follows whatever
        // accounts the fixture holds.
        QuerySpec accounts;
        accounts.path = "users";
        const qsizetype expected = awaitTask(cloud().store()->runQuery(accounts)).size();
        // Later than the earlier test's send, so the history's newest is this one.
        m_world.clock.advance(std::chrono::seconds(1));
        // No type is given, and the record below is expected to carry system in its place.
        const Reply reply = call("sendNotificationToAll", {{"title", "Maintenance"}, {"body", "Tonight"}}, m_operator);
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.result().value("recipientCount").toInt(), int(expected));
        const QVariantMap record = stored("notifications/" + reply.result().value("globalNotificationId").toString());
        QCOMPARE(record.value("targetType").toString(), QString("all"));
        QCOMPARE(record.value("type").toString(), QString("system"));
        const Reply history = call("getNotificationHistory", {{"limit", 50}}, m_operator);
        // Newest first, and at least two: this send and the one from the earlier slot.
        const QJsonArray sent = history.result().value("notifications").toArray();
        QVERIFY(sent.size() >= 2);
        QCOMPARE(sent.first().toObject().value("title").toString(), QString("Maintenance"));
    }

    // A store's own client adds to its own list only: another's list and the global records
    // are the operators' functions'.
    void aStoresClientWritesNoOtherList_data()
    {
        QTest::addColumn<WriteOperation>("write");
        const QVariantMap copy{{"title", "Hi"}, {"body", "b"}, {"type", "system"}, {"read", false}};
        QTest::newRow("another's list") << WriteOperation::set("users/store_01/notifications/n_direct", copy, {});
        QTest::newRow("a global record") << WriteOperation::set("notifications/n_direct", copy, {});
    }
    void aStoresClientWritesNoOtherList()
    {
        QFETCH(WriteOperation, write);
        const QMap<QString, qint64> before = dump();
        QVERIFY(m_world.refusesWriteAs(m_store, write));
        QCOMPARE(dump(), before);
    }

    void refusedSendsWriteNothing_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QJsonObject>("data");
        QTest::addColumn<QString>("status");
        const QJsonArray one{"store_01"};
        // One character past the 100 used in the next row, which is refused for its caller and not
        // for its length.
        QTest::newRow("oversize title") << "operator"
                                        << QJsonObject{{"title", QString(101, 'T')}, {"body", "b"}, {"userIds", one}}
                                        << "INVALID_ARGUMENT";
        QTest::newRow("longest title") << "store"
                                       << QJsonObject{{"title", QString(100, 'T')}, {"body", "b"}, {"userIds", one}}
                                       << "PERMISSION_DENIED";
        QTest::newRow("oversize message") << "operator"
                                          << QJsonObject{{"title", "t"}, {"body", QString(2001, 'm')}, {"userIds", one}}
                                          << "INVALID_ARGUMENT";
        QTest::newRow("blank title") << "operator" << QJsonObject{{"title", "   "}, {"body", "b"}, {"userIds", one}}
                                     << "INVALID_ARGUMENT";
        QTest::newRow("unknown kind") << "operator"
                                      << QJsonObject{{"title", "t"}, {"body", "b"}, {"type", "urgent"}, {"userIds", one}}
                                      << "INVALID_ARGUMENT";
        QTest::newRow("a store") << "store" << QJsonObject{{"title", "t"}, {"body", "b"}, {"userIds", one}}
                                 << "PERMISSION_DENIED";
    }
    void refusedSendsWriteNothing()
    {
        QFETCH(QString, who);
        QFETCH(QJsonObject, data);
        QFETCH(QString, status);
        const QMap<QString, qint64> before = dump();
        const User& user = who == QLatin1String("store") ? m_store : m_operator;
        QCOMPARE(call("sendNotificationToUsers", data, user).errorStatus(), status);
        // The same data then goes to the send to all, which picks its own recipients, so a row
        // checks both functions. The dump after them covers both calls.
        data.remove("userIds");
        QCOMPARE(call("sendNotificationToAll", data, user).errorStatus(), status);
        QCOMPARE(dump(), before);
    }
};

// The sockets and awaited tasks need an event loop but no GUI, so the test runs on a
// QCoreApplication.
QTEST_GUILESS_MAIN(TestNotificationFunctions)
#include "tst_notification_functions.moc"
