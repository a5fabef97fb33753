/*
 * Runs the support service and the store's screen models on an AppContext in demo mode, and reads
 * the written documents back from its database. Service calls are awaited to their end, so their
 * results can be compared at once. The models work on in the event loop, so their checks wait with
 * QTRY_ macros or signal spies. init() has to start the demo before it writes the shop's document,
 * whose name new tickets carry.
 */
#include "app/app_context.h"
#include "app/app_context_parts.h"
#include "core/config/deployment_settings.h"
#include "core/data/app_database.h"
#include "core/data/db/write_batch.h"
#include "core/modules/service_set.h"
#include "features/support/screens/chat_screen_model.h"
#include "features/support/screens/my_tickets_screen_model.h"
#include "features/support/services/support_service.h"
#include "support/database_test_support.h"
#include "support/fake_clock.h"
#include "support/memory_key_value_store.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace {

const Timestamp storeNow = Timestamp::fromDateTime(QDateTime(QDate(2026, 12, 16), QTime(15, 0)));

Timestamp at(const QDateTime& moment)
{
    return Timestamp::fromDateTime(moment);
}

}

// The store's support on the demo engine: a ticket with its first message, the unread counters
// of both sides, reopening and closing, the lenient reading, and the views' date lines, filter
// texts, one send per press, and a failed send's or create's report.
class TestSupportStore : public QObject
{
    Q_OBJECT

    FakeClock m_clock{storeNow};
    MemoryKeyValueStore m_device;
    // Declared after the clock and the device store it is built with, so it is destroyed before
    // them.
    std::unique_ptr<AppContext> m_context;

    Database db() const { return m_context->database().database(); }
    const SupportService& service() const { return m_context->services().get<const SupportService>(); }
    // A missing document reads as an empty map, whose numbers are 0 and whose texts are empty. A
    // check for 0 therefore doesn't prove by itself that the ticket exists.
    QVariantMap ticket(const QString& id) { return awaitTask(db().doc("support_tickets/" + id).get()).data().value_or(QVariantMap()); }
    QList<DocumentSnapshot> messages(const QString& id)
    {
        return awaitTask(db().collection("support_tickets/" + id + "/messages").orderBy(FieldPath("createdAt")).get()).docs();
    }
    // Creates the ticket that most tests start from and returns its id. It throws when none was
    // made because the QVERIFY macros return without a value, which a function returning a QString
    // can't do.
    QString created()
    {
        const std::optional<QString> id =
            awaitTask(service().createTicket("Printer offline", "The KOT printer stopped", {"printing"}));
        if (!id)
            throw std::logic_error("no ticket");
        return *id;
    }
    // Writes the status straight to the document, past the service, so that a test can start from
    // a given state without the side effects of closing or replying.
    void setStatus(const QString& id, const QString& status)
    {
        awaitTask(db().doc("support_tickets/" + id).update({{"status", status}}));
    }

private slots:
    void init()
    {
        m_context = std::make_unique<AppContext>(AppContext::Parts{m_clock, m_device, DeploymentSettings::load({})});
        m_context->database().beginDemo();
        // The signed-in demo store has this id, and the shop name stored here is what
        // createTicket() copies into the ticket as storeName.
        awaitTask(db().doc("users/demo_restaurant").set({{"shopName", "Spice Garden"}}));
    }
    void cleanup() { m_context.reset(); }

    void aNewTicketCarriesItsFirstMessage()
    {
        const QString id = created();
        const QVariantMap stored = ticket(id);
        QCOMPARE(stored.value("storeId").toString(), QString("demo_restaurant"));
        QCOMPARE(stored.value("storeName").toString(), QString("Spice Garden"));
        QCOMPARE(stored.value("storeEmail").toString(), QString("owner@example.com"));
        QCOMPARE(stored.value("status").toString(), QString("open"));
        QCOMPARE(stored.value("priority").toString(), QString("medium"));
        QCOMPARE(stored.value("tags").toStringList(), QStringList{"printing"});
        // The opening message already counts as unread for the operators, so a new ticket starts
        // at 1 on their side and 0 on the store's.
        QCOMPARE(stored.value("unreadAdmin").toLongLong(), qint64(1));
        QCOMPARE(stored.value("unreadStore").toLongLong(), qint64(0));
        const QList<DocumentSnapshot> thread = messages(id);
        QCOMPARE(thread.size(), 1);
        QCOMPARE(thread.first().data()->value("text").toString(), stored.value("lastMessage").toString());
    }

    // Each store message adds one for the operators: 1 from creating the ticket, then 2 and 3. An
    // operator's message adds one for the store and sets the operators' count back to 0, since
    // replying implies having read. Reading by the store clears only its own side here, from 1 to
    // 0.
    void countersFollowBothSides()
    {
        const QString id = created();
        QVERIFY(awaitTask(service().sendMessage(id, "Still offline")));
        QVERIFY(awaitTask(service().sendMessage(id, "Any news?")));
        QCOMPARE(ticket(id).value("unreadAdmin").toLongLong(), qint64(3));
        QCOMPARE(ticket(id).value("unreadStore").toLongLong(), qint64(0));
        // There is no service call for the operator's side in this test, so the batch is built and
        // committed directly, with its field transforms in the form for the demo database.
        awaitTask(commitWrites(db(), SupportWrites::operatorMessage(id, "reply1", "Asha", "Restart it",
                                                                   FieldTransform::Form::Demo)));
        QCOMPARE(ticket(id).value("unreadStore").toLongLong(), qint64(1));
        QCOMPARE(ticket(id).value("unreadAdmin").toLongLong(), qint64(0));
        QCOMPARE(ticket(id).value("lastSenderRole").toString(), QString("admin"));
        awaitTask(service().markRead(id));
        QCOMPARE(ticket(id).value("unreadStore").toLongLong(), qint64(0));
    }

    void aStoreMessageReopensOnlyAResolvedTicket_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("resolved") << "resolved" << "open";
        // The message is still accepted on a closed ticket, but the status stays closed.
        QTest::newRow("closed") << "closed" << "closed";
        QTest::newRow("in progress") << "inProgress" << "inProgress";
    }
    void aStoreMessageReopensOnlyAResolvedTicket()
    {
        QFETCH(QString, before);
        const QString id = created();
        setStatus(id, before);
        QVERIFY(awaitTask(service().sendMessage(id, "Hello again")));
        // QTEST compares with the current row's "after" column.
        QTEST(ticket(id).value("status").toString(), "after");
    }

    // Closing an already closed ticket is neither refused nor skipped: it succeeds and writes its
    // notice again.
    void closingTwiceAddsTwoNotices()
    {
        const QString id = created();
        QVERIFY(awaitTask(service().closeTicket(id)));
        QVERIFY(awaitTask(service().closeTicket(id)));
        QCOMPARE(ticket(id).value("status").toString(), QString("closed"));
        int notices = 0;
        // Counted by text, since the thread also holds the ticket's first message. Each match adds
        // 1.
        for (const DocumentSnapshot& message : messages(id))
            notices += message.data()->value("text") == QVariant("Ticket closed by store owner.");
        QCOMPARE(notices, 2);
    }

    // The numbers are enum values: status 0 is open and 2 is resolved, priority 0 is low, 1 medium
    // and 2 high. Only the exact stored name is recognised, so "In Progress" and "in_progress"
    // both read as open, and "Urgent" with a capital reads as medium, the same as when the fields
    // are absent.
    void readingIsLenient_data()
    {
        QTest::addColumn<QVariantMap>("fields");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("priority");
        QTest::newRow("other case") << QVariantMap{{"status", "In Progress"}, {"priority", "Urgent"}} << 0 << 1;
        QTest::newRow("underscore") << QVariantMap{{"status", "in_progress"}, {"priority", "high"}} << 0 << 2;
        QTest::newRow("bare") << QVariantMap{} << 0 << 1;
        QTest::newRow("exact") << QVariantMap{{"status", "resolved"}, {"priority", "low"}, {"unreadStore", 2.7}} << 2 << 0;
    }
    void readingIsLenient()
    {
        QFETCH(QVariantMap, fields);
        const SupportTicket read = SupportTicket::fromFirestore("t1", fields);
        QTEST(int(read.status), "status");
        QTEST(int(read.priority), "priority");
        // The 2.7 in the last row is cut to 2, not rounded to 3; the other rows lack the field and
        // read 0.
        QCOMPARE(read.unreadStore, fields.contains("unreadStore") ? 2 : 0);
        // No row carries a sender role, tags or times, so these are the values for absent fields:
        // the store as sender, no tags and no dates.
        QCOMPARE(read.lastSenderRole, QString("store"));
        QVERIFY(read.tags.isEmpty() && !read.updatedAt && !read.closedAt);
    }

    // A separator depends on the calendar day and on the message directly before. Viewed at 00:30
    // on 1 December, the message from 23:30 is only an hour old but still "Yesterday", and the one
    // from 00:10 is "Today". The message without a time gets neither a separator nor a time, and
    // the next one repeats "Nov 28, 2026" although the first already showed it.
    void dateLines()
    {
        const Timestamp viewed = at(QDateTime(QDate(2026, 12, 1), QTime(0, 30)));
        const QList<ChatMessage> thread{
            {"m1", "s", "Spice Garden", "store", "first", {}, "text", at(QDateTime(QDate(2026, 11, 28), QTime(10, 0)))},
            {"m2", "s", "Spice Garden", "store", "untimed", {}, "text", std::nullopt},
            {"m3", "admin", "Asha", "admin", "after the gap", {}, "text", at(QDateTime(QDate(2026, 11, 28), QTime(11, 0)))},
            {"m4", "s", "Spice Garden", "store", "late", {}, "text", at(QDateTime(QDate(2026, 11, 30), QTime(23, 30)))},
            {"m5", "system", "System", "system", "Ticket closed by store owner.", {}, "system",
             at(QDateTime(QDate(2026, 12, 1), QTime(0, 10)))},
        };
        const QList<ChatRow> rows = ChatScreenModel::rowsOf(thread, "store", viewed);
        QCOMPARE(rows.at(0).separator, QString("Nov 28, 2026"));
        QCOMPARE(rows.at(1).separator, QString());
        QCOMPARE(rows.at(1).time, QString());
        QCOMPARE(rows.at(2).separator, QString("Nov 28, 2026"));   // after a message without a time
        QCOMPARE(rows.at(3).separator, QString("Yesterday"));
        QCOMPARE(rows.at(4).separator, QString("Today"));
        // A row is the viewer's own when its sender role is the role passed in, here "store".
        QVERIFY(rows.at(0).own && !rows.at(2).own && rows.at(4).system);
        QCOMPARE(rows.at(3).time, QString("11:30 PM"));
    }

    void filtersSayWhatIsMissing()
    {
        MyTicketsScreenModel model(m_context->services());
        QTRY_VERIFY(model.noTickets());
        // noTickets() looks at the whole list, not the filtered one: it turns false below when an
        // open ticket arrives while "resolved" is still chosen.
        model.choose("resolved");
        QVERIFY(model.noTickets());
        QCOMPARE(model.emptyText(), QString());   // no ticket at all: "No support tickets yet" stands
        // The model is already running, so the new ticket must reach it without being asked for.
        created();
        QTRY_VERIFY(!model.noTickets());
        model.choose("inProgress");
        QCOMPARE(model.emptyText(), QString("No in progress tickets"));
        // Here a second choice clears the filter, unlike in the operators' inbox, where the chosen
        // chip stays chosen.
        model.choose("inProgress");   // the chosen chip again: all of them
        QCOMPARE(model.filter(), QString());
        QCOMPARE(model.shown().size(), 1);
        // A subject of spaces alone is refused at once, before anything is sent.
        QVERIFY(!model.create("general", "   ", "text"));
        // Each status chip in its status's colour, "All" in none.
        QCOMPARE(MyTicketsScreenModel::filterColour("inProgress"), statusColor(TicketStatus::inProgress));
        QVERIFY(!MyTicketsScreenModel::filterColour("").isValid());
    }

    // A failed send says so and gives its text back to the input; nothing is written.
    void aFailedSendGivesItsTextBack()
    {
        ChatScreenModel chat(m_context->services(), "no_such_ticket", "store");
        // The spies are connected before the send, so no early signal is missed.
        QSignalSpy returned(&chat, &ChatScreenModel::textReturned);
        QSignalSpy said(&chat, &ScreenModel::message);
        // Has to be registered before the message is logged. It also works as a check, because
        // QTest fails the test if no matching message arrives.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^❌ SupportService: Failed to send message: "));
        // True means only that the send was accepted; the failure comes later through the signals.
        // The returned text is the trimmed "Hello", without the spaces typed around it.
        QVERIFY(chat.send("  Hello  "));
        QTRY_COMPARE(returned.size(), 1);
        QCOMPARE(returned.first().first().toString(), QString("Hello"));
        QCOMPARE(said.last().first().toString(), QString("Failed to send message"));
        QVERIFY(!chat.sending());
        QVERIFY(messages("no_such_ticket").isEmpty());
    }

    // A create that cannot be made (here, nobody signed in) reports a failure, not a ticket, so
    // the dialog stays open with its texts; the next press may try again.
    void aFailedCreateIsReported()
    {
        // A second context on which beginDemo() is never called, so no store is signed in. It is
        // declared before the model so that it outlives it.
        AppContext signedOut(AppContext::Parts{m_clock, m_device, DeploymentSettings::load({})});
        MyTicketsScreenModel model(signedOut.services());
        QSignalSpy failed(&model, &MyTicketsScreenModel::createFailed);
        QSignalSpy created(&model, &MyTicketsScreenModel::ticketCreated);
        // Accepted, because the texts are valid; the missing sign-in shows only once the create
        // runs.
        QVERIFY(model.create("general", "Printer offline", "The KOT printer stopped"));
        QTRY_COMPARE(failed.size(), 1);
        QCOMPARE(created.size(), 0);
        QVERIFY(!model.creating());
        // Accepted again only because creating() went back to false after the failure. The spy
        // reaching 2 shows that this press was really tried and not swallowed.
        QVERIFY(model.create("general", "Printer offline", "The KOT printer stopped"));
        QTRY_COMPARE(failed.size(), 2);
    }

    void aDoublePressSendsOnce()
    {
        const QString id = created();
        m_clock.advance(std::chrono::seconds(1));   // the thread orders by the time it was written
        ChatScreenModel chat(m_context->services(), id, "store");
        // Only the first press is accepted: the second comes while it is still running, and a text
        // of spaces alone is refused as well. The stored thread then holds "Hello" once, next to
        // the ticket's first message.
        QVERIFY(chat.send("  Hello  "));
        QVERIFY(!chat.send("Hello"));
        QVERIFY(!chat.send("   "));
        QTRY_VERIFY(!chat.sending());
        // Both messages may carry the same creation time: their texts, in any order.
        QStringList texts;
        for (const DocumentSnapshot& message : messages(id))
            texts << message.data()->value("text").toString();
        texts.sort();
        QCOMPARE(texts, (QStringList{"Hello", "The KOT printer stopped"}));
        // The rows come to the model on their own, after the send, so this waits for both instead
        // of comparing at once.
        QTRY_COMPARE(chat.rows().size(), 2);
        QVERIFY(chat.demo());
    }
};

// Creates a QCoreApplication without a display; the waiting checks above need its event loop.
QTEST_GUILESS_MAIN(TestSupportStore)
#include "tst_support_store.moc"
