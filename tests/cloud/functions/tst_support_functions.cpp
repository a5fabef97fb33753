/*
 * Builds one ticket in initTestCase() and lets the slots work on it in turn as the store that owns
 * it, another account and an operator. Calls go out through call(), and their effect is read back
 * from the document store with stored() and dump(), or through readAs() where the access rules are
 * the question. The slots share that ticket and Qt Test runs them in declaration order, so its
 * counters depend on what came before: the store's repeated send expects two unread messages, and
 * the operator's slot starts from there.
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

// Support over loopback. The store side: a store raises a ticket with its first message in one
// commit and writes to it; another account is refused by the handlers and by the store's rules,
// as are oversize texts and the store's own client's writes; a repeated send writes one
// message. The operators' side: every function refuses a store's caller and writes nothing; an
// operator's reply, status, priority and tag changes land as the ticket's counters and notices
// say.
class TestSupportFunctions : public QObject
{
    Q_OBJECT

    OperatorCloud m_world;
    User m_store;
    User m_other;
    User m_operator;
    // The id the function answered with. Many data rows spell it out as t_cook_1, so they hold as
    // long as the function keeps the id it is asked to use.
    QString m_ticket;

    Reply call(const QString& name, const QJsonObject& data, const User& user)
    {
        return m_world.caller->call(name, data, user.idToken);
    }
    // Tickets are read at the root, messages as a group so that threads under whichever ticket are
    // covered. The first pair is spelled out to fix the element type of the list.
    QMap<QString, qint64> dump()
    {
        QMap<QString, qint64> documents;
        for (const auto& [path, group] : {std::pair{"support_tickets", false}, {"messages", true}}) {
            QuerySpec spec;
            spec.path = QString::fromLatin1(path);
            spec.group = group;
            for (const StoredDocument& document : awaitTask(m_world.cloud->store()->runQuery(spec)))
                documents.insert(document.path, document.version);
        }
        return documents;
    }
    // A missing document reads as an empty map here, so absence has to be checked with
    // getDocument() itself.
    QVariantMap stored(const QString& path)
    {
        return awaitTask(m_world.cloud->store()->getDocument(path)).value_or(StoredDocument{}).data;
    }

private slots:
    // The ticket is made here because the slots below need it, and a failed check in
    // initTestCase() keeps Qt Test from running them at all.
    void initTestCase()
    {
        m_world.start();
        m_store = m_world.signedIn(Fixture::storeUser);
        m_other = m_world.signedIn(Fixture::newcomer);
        m_operator = m_world.signedIn(Fixture::storedOperator);
        const Reply created = call("createSupportTicket",
                                   {{"ticketId", "t_cook_1"}, {"messageId", "m1"}, {"subject", "Printer"},
                                    {"description", "The KOT printer stopped"}, {"tags", QJsonArray{"printing"}}},
                                   m_store);
        QCOMPARE(created.status, 200);
        m_ticket = created.result().value("ticketId").toString();
    }

    void theTicketAndItsFirstMessageAreTheStoresOwn()
    {
        const QVariantMap ticket = stored("support_tickets/" + m_ticket);
        // The request named no store: its id, name and address must have been filled in on the
        // cloud's side.
        QCOMPARE(ticket.value("storeId").toString(), m_store.uid);
        QCOMPARE(ticket.value("storeName").toString(), QString("Cook's Corner"));
        QCOMPARE(ticket.value("storeEmail").toString(), Fixture::storeUser);
        // The ticket's description becomes the text of the thread's first message, under the
        // messageId the caller chose.
        QCOMPARE(stored("support_tickets/" + m_ticket + "/messages/m1").value("text").toString(),
                 QString("The KOT printer stopped"));
        // Reading as the owner first shows that both documents exist and can be reached, so the
        // refusals for the other account below say something.
        QVERIFY(!m_world.readAs(m_store, "support_tickets/" + m_ticket));
        QVERIFY(!m_world.readAs(m_store, "support_tickets/" + m_ticket + "/messages/m1"));
        for (const QString& path : {"support_tickets/" + m_ticket, "support_tickets/" + m_ticket + "/messages/m1"}) {
            const std::optional<DatabaseError> refused = m_world.readAs(m_other, path);
            QVERIFY2(refused && refused->kind() == DatabaseError::Kind::PermissionDenied, qPrintable(path));
        }
    }

    // The store's own client writes no ticket and no message, its own included: the handlers do.
    void theStoresClientWritesNoTicket_data()
    {
        QTest::addColumn<WriteOperation>("write");
        // Qt Test calls a data function after initTestCase(), so m_ticket is already filled in
        // here.
        const QString ticket = "support_tickets/" + m_ticket;
        QTest::newRow("its ticket resolved") << WriteOperation::update(ticket, {{"status", "resolved"}});
        // The sender named is the caller itself, in the right role, so the write is not refused
        // for a false name.
        QTest::newRow("a message in its thread")
            << WriteOperation::set(ticket + "/messages/x9",
                                   {{"senderId", m_store.uid}, {"senderRole", "store"}, {"text", "hi"}}, {});
        QTest::newRow("a ticket of its own")
            << WriteOperation::set("support_tickets/t_direct", {{"storeId", m_store.uid}, {"subject", "s"}}, {});
        QTest::newRow("its ticket removed") << WriteOperation::remove(ticket);
    }
    void theStoresClientWritesNoTicket()
    {
        QFETCH(WriteOperation, write);
        const QMap<QString, qint64> before = dump();
        QVERIFY(m_world.refusesWriteAs(m_store, write));
        QCOMPARE(dump(), before);
    }

    void aRepeatedSendWritesOneMessage()
    {
        const QJsonObject data{{"ticketId", m_ticket}, {"messageId", "m2"}, {"text", "Still offline"}};
        QCOMPARE(call("sendSupportMessage", data, m_store).status, 200);
        QCOMPARE(call("sendSupportMessage", data, m_store).status, 200);
        // One from the ticket's first message and one from m2; a second count for the repeat would
        // give three. A client may thus send again after a lost reply, provided it keeps the
        // messageId.
        QCOMPARE(stored("support_tickets/" + m_ticket).value("unreadAdmin").toLongLong(), qint64(2));
    }

    void refusalsWriteNothing_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<bool>("asOther");
        QTest::addColumn<QJsonObject>("data");
        QTest::addColumn<QString>("status");
        // The message ids in these rows are used nowhere else, so a write that slipped through
        // would add a path to the dump.
        QTest::newRow("another's message") << "sendSupportMessage" << true
                                           << QJsonObject{{"ticketId", "t_cook_1"}, {"messageId", "x1"}, {"text", "hi"}}
                                           << "PERMISSION_DENIED";
        QTest::newRow("another's close") << "closeSupportTicket" << true
                                         << QJsonObject{{"ticketId", "t_cook_1"}, {"messageId", "x2"}} << "PERMISSION_DENIED";
        QTest::newRow("another's read") << "markSupportTicketRead" << true << QJsonObject{{"ticketId", "t_cook_1"}}
                                        << "PERMISSION_DENIED";
        // The id in use belongs to the first store, so a create must not write over its ticket.
        QTest::newRow("another's id taken") << "createSupportTicket" << true
                                            << QJsonObject{{"ticketId", "t_cook_1"}, {"messageId", "x3"}, {"subject", "s"},
                                                           {"description", "d"}, {"tags", QJsonArray{"general"}}}
                                            << "PERMISSION_DENIED";
        // The same answer as for another's ticket, so a store cannot tell an unknown id from one
        // it may not see.
        QTest::newRow("unknown ticket") << "sendSupportMessage" << false
                                        << QJsonObject{{"ticketId", "nope"}, {"messageId", "x4"}, {"text", "hi"}}
                                        << "PERMISSION_DENIED";
        // The lengths tried are 101 for a subject, 1001 for a description and 2001 for a message.
        // Other fields are kept valid so that length is the one thing to refuse.
        QTest::newRow("oversize subject") << "createSupportTicket" << false
                                          << QJsonObject{{"ticketId", "t2"}, {"messageId", "x5"}, {"subject", QString(101, 's')},
                                                         {"description", "d"}, {"tags", QJsonArray{"general"}}}
                                          << "INVALID_ARGUMENT";
        QTest::newRow("oversize description")
            << "createSupportTicket" << false
            << QJsonObject{{"ticketId", "t3"}, {"messageId", "x6"}, {"subject", "s"}, {"description", QString(1001, 'd')},
                           {"tags", QJsonArray{"general"}}}
            << "INVALID_ARGUMENT";
        QTest::newRow("oversize message") << "sendSupportMessage" << false
                                          << QJsonObject{{"ticketId", "t_cook_1"}, {"messageId", "x7"}, {"text", QString(2001, 'm')}}
                                          << "INVALID_ARGUMENT";
        QTest::newRow("blank message") << "sendSupportMessage" << false
                                       << QJsonObject{{"ticketId", "t_cook_1"}, {"messageId", "x8"}, {"text", "  "}}
                                       << "INVALID_ARGUMENT";
    }
    void refusalsWriteNothing()
    {
        QFETCH(QString, function);
        QFETCH(bool, asOther);
        QFETCH(QJsonObject, data);
        QFETCH(QString, status);
        const QMap<QString, qint64> before = dump();
        QCOMPARE(call(function, data, asOther ? m_other : m_store).errorStatus(), status);
        QCOMPARE(dump(), before);
    }

    void operatorFunctionsRefuseAStore_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<QJsonObject>("data");
        // The rows that name a ticket name the real one, with data an operator could send, so a
        // call let through would read or change something.
        const QString t = "t_cook_1";
        QTest::newRow("all tickets") << "getAllSupportTickets" << QJsonObject{};
        QTest::newRow("one ticket") << "getSupportTicket" << QJsonObject{{"ticketId", t}};
        QTest::newRow("read") << "markSupportTicketReadAdmin" << QJsonObject{{"ticketId", t}};
        QTest::newRow("reply") << "sendAdminSupportMessage"
                               << QJsonObject{{"ticketId", t}, {"messageId", "r0"}, {"text", "Fixed"}};
        QTest::newRow("status") << "updateSupportTicketStatus"
                                << QJsonObject{{"ticketId", t}, {"messageId", "s0"}, {"status", "resolved"}};
        QTest::newRow("priority") << "updateSupportTicketPriority" << QJsonObject{{"ticketId", t}, {"priority", "urgent"}};
        QTest::newRow("tags") << "updateSupportTicketTags"
                              << QJsonObject{{"ticketId", t}, {"tag", "bug"}, {"adding", true}};
    }
    void operatorFunctionsRefuseAStore()
    {
        QFETCH(QString, function);
        QFETCH(QJsonObject, data);
        const QMap<QString, qint64> before = dump();
        // The caller here owns the ticket, and owning it gives no way into the operators'
        // functions.
        QCOMPARE(call(function, data, m_store).errorStatus(), QString("PERMISSION_DENIED"));
        QCOMPARE(dump(), before);
    }

    void anOperatorAnswersAndChangesTheTicket()
    {
        const QString path = "support_tickets/" + m_ticket;
        // Read beforehand so that the check below is relative and does not depend on how many
        // messages the store has unread.
        const qint64 unreadStore = stored(path).value("unreadStore").toLongLong();
        const QJsonObject replyData{{"ticketId", m_ticket}, {"messageId", "r1"}, {"text", "Restart the printer"}};
        // Sent twice with the same messageId: the store's unread count must rise by one, not two,
        // and the operators' own count drops to zero, since answering counts as having read.
        QCOMPARE(call("sendAdminSupportMessage", replyData, m_operator).status, 200);
        QCOMPARE(call("sendAdminSupportMessage", replyData, m_operator).status, 200);
        QVariantMap ticket = stored(path);
        QCOMPARE(ticket.value("unreadStore").toLongLong(), unreadStore + 1);
        QCOMPARE(ticket.value("unreadAdmin").toLongLong(), qint64(0));
        QCOMPARE(ticket.value("lastSenderRole").toString(), QString("admin"));
        const QVariantMap reply = stored(path + "/messages/r1");
        QCOMPARE(reply.value("senderRole").toString(), QString("admin"));
        QCOMPARE(reply.value("senderName").toString(), Fixture::storedOperator);

        // The messageId names the notice that the change of status posts into the thread.
        const QJsonObject resolve{{"ticketId", m_ticket}, {"messageId", "s1"}, {"status", "resolved"}};
        QCOMPARE(call("updateSupportTicketStatus", resolve, m_operator).status, 200);
        QCOMPARE(stored(path + "/messages/s1").value("text").toString(), QString("Ticket status changed to Resolved."));
        // The status it has already: no second notice.
        const QJsonObject again{{"ticketId", m_ticket}, {"messageId", "s2"}, {"status", "resolved"}};
        QCOMPARE(call("updateSupportTicketStatus", again, m_operator).status, 200);
        QVERIFY(!awaitTask(m_world.cloud->store()->getDocument(path + "/messages/s2")));

        QCOMPARE(call("updateSupportTicketPriority", {{"ticketId", m_ticket}, {"priority", "urgent"}}, m_operator).status, 200);
        // Two tag changes one after the other both hold.
        QCOMPARE(call("updateSupportTicketTags", {{"ticketId", m_ticket}, {"tag", "bug"}, {"adding", true}}, m_operator).status, 200);
        // The ticket was created with printing; adding bug and then taking printing away leaves
        // bug alone. A change worked out from a stale list would bring printing back or lose bug.
        QCOMPARE(call("updateSupportTicketTags", {{"ticketId", m_ticket}, {"tag", "printing"}, {"adding", false}}, m_operator).status, 200);
        ticket = stored(path);
        // Status is checked again after the later changes, which must not disturb it.
        QCOMPARE(ticket.value("status").toString(), QString("resolved"));
        QCOMPARE(ticket.value("priority").toString(), QString("urgent"));
        QCOMPARE(ticket.value("tags").toStringList(), QStringList{"bug"});

        const Reply read = call("getSupportTicket", {{"ticketId", m_ticket}}, m_operator);
        QCOMPARE(read.status, 200);
        QCOMPARE(read.result().value("ticket").toObject().value("subject").toString(), QString("Printer"));
        const QJsonArray messages = read.result().value("messages").toArray();
        // The thread comes back in the order it was written: m1, m2, r1, s1, though just its ends
        // are checked.
        QCOMPARE(messages.first().toObject().value("id").toString(), QString("m1"));
        QCOMPARE(messages.last().toObject().value("id").toString(), QString("s1"));
        const Reply inbox = call("getAllSupportTickets", {}, m_operator);
        QCOMPARE(inbox.result().value("tickets").toArray().first().toObject().value("id").toString(), m_ticket);

        // The count is zero since the reply, so marking the ticket as read must leave it there.
        QCOMPARE(call("markSupportTicketReadAdmin", {{"ticketId", m_ticket}}, m_operator).status, 200);
        QCOMPARE(stored(path).value("unreadAdmin").toLongLong(), qint64(0));
    }

    void operatorRefusalsWriteNothing_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<QJsonObject>("data");
        QTest::addColumn<QString>("status");
        // An operator is told that the ticket does not exist, where a store gets
        // PERMISSION_DENIED.
        QTest::newRow("unknown ticket") << "sendAdminSupportMessage"
                                        << QJsonObject{{"ticketId", "nope"}, {"messageId", "r9"}, {"text", "hi"}}
                                        << "NOT_FOUND";
        QTest::newRow("oversize reply") << "sendAdminSupportMessage"
                                        << QJsonObject{{"ticketId", "t_cook_1"}, {"messageId", "r8"}, {"text", QString(2001, 'r')}}
                                        << "INVALID_ARGUMENT";
        // The value is not among the accepted statuses; the refusal must come before the notice s8
        // is posted.
        QTest::newRow("unknown status") << "updateSupportTicketStatus"
                                        << QJsonObject{{"ticketId", "t_cook_1"}, {"messageId", "s8"}, {"status", "in_progress"}}
                                        << "INVALID_ARGUMENT";
        // Tags are checked against known ones: bug is accepted above, other is not.
        QTest::newRow("unknown tag") << "updateSupportTicketTags"
                                     << QJsonObject{{"ticketId", "t_cook_1"}, {"tag", "other"}, {"adding", true}}
                                     << "INVALID_ARGUMENT";
    }
    void operatorRefusalsWriteNothing()
    {
        QFETCH(QString, function);
        QFETCH(QJsonObject, data);
        QFETCH(QString, status);
        const QMap<QString, qint64> before = dump();
        QCOMPARE(call(function, data, m_operator).errorStatus(), status);
        QCOMPARE(dump(), before);
    }
};

QTEST_GUILESS_MAIN(TestSupportFunctions)
#include "tst_support_functions.moc"
