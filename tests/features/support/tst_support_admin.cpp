/*
 * Runs the operators' screen models on an AppContext whose cloud functions are replaced by
 * answer(), a coroutine that replies from m_tickets. Each call adds its name to m_calls and its
 * data to m_sent at the same position, so an index found in one list finds the payload in the
 * other. A test scripts the tickets or the failure flag, builds a model, calls drain() to let its
 * coroutines run, and then checks the model's state or the logged calls. Work that waits for time
 * moves on only when the test advances m_clock and drains again.
 */
#include "app/app_context.h"
#include "app/app_context_parts.h"
#include "core/config/deployment_settings.h"
#include "core/async/delay.h"
#include "core/modules/service_set.h"
#include "features/support/models/ticket_contact_links.h"
#include "features/support/screens/admin_chat_screen_model.h"
#include "features/support/screens/chat_screen_model.h"
#include "features/support/screens/support_admin_screen_model.h"
#include "support/database_test_support.h"
#include "support/fake_clock.h"
#include "support/fake_sharing.h"
#include "support/memory_key_value_store.h"

#include <QTest>
#include <memory>
#include <stdexcept>

namespace {

const Timestamp now = Timestamp::fromDateTime(QDateTime(QDate(2026, 12, 16), QTime(15, 0)));

// Builds a ticket in the form the cloud returns it. The times are milliseconds counted back from
// the fixed start time: 5 minutes ago is 300'000 ms less, which the inbox shows as "5m ago". As
// doubles they stay exact, being far below 2^53.
QVariantMap ticketWire(const QString& id, const QString& status, qint64 updatedMinutesAgo)
{
    return {{"id", id},
            {"storeId", "store_" + id},
            {"storeName", "Cook's Corner"},
            {"storeEmail", "cook@quelmo.example"},
            {"subject", "Printer " + id},
            {"status", status},
            {"priority", "high"},
            {"tags", QStringList{"printing", "bug", "sync-issue", "general"}},
            {"lastMessage", "It stopped"},
            {"unreadAdmin", 2},
            {"createdAt", double(now.millisecondsSinceEpoch() - 86'400'000)},
            {"updatedAt", double(now.millisecondsSinceEpoch() - updatedMinutesAgo * 60'000)}};
}

// Gives chained coroutines several passes, since finishing one step may post the event that starts
// the next. The count is fixed, so it ends even if events keep coming. It doesn't move the fake
// clock, so whatever waits on that is still waiting afterwards.
void drain()
{
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
}

}

// The operators' inbox and ticket page over a scripted cloud: the poll and its failure, the
// filter by stored name, the sidebar's changes (none for the value a ticket has, a read at once
// after one), the replies only through the operators' function, and the contact links.
class TestSupportAdmin : public QObject
{
    Q_OBJECT

    FakeClock m_clock{now};
    MemoryKeyValueStore m_device;
    FakeUrlLauncher m_links;
    // Declared after the clock, the device store and the launcher it is built with, so that it is
    // destroyed before them.
    std::unique_ptr<AppContext> m_context;
    QList<QVariantMap> m_tickets;
    QStringList m_calls;
    QList<QVariantMap> m_sent;
    bool m_failing = false;

    // Takes its arguments by value because the coroutine may suspend at the delay below, when
    // references to the caller's strings and maps might no longer be valid.
    QCoro::Task<QVariantMap> answer(QString name, QVariantMap data)
    {
        // Logged before the failure check, so calls that fail are counted too.
        m_calls.append(name);
        m_sent.append(data);
        // Thrown inside a coroutine, this is kept in the task and reaches the caller when it
        // awaits the result, not at the call itself.
        if (m_failing)
            throw std::runtime_error("The cloud is down");
        if (name == QLatin1String("getAllSupportTickets"))
            co_return QVariantMap{{"tickets", QVariantList(m_tickets.begin(), m_tickets.end())}};
        if (name == QLatin1String("getSupportTicket")) {
            // The reply for an id that matches no ticket: a null ticket and no messages, with no
            // error.
            QVariantMap reply{{"ticket", QVariant()}, {"messages", QVariantList()}};
            for (const QVariantMap& ticket : std::as_const(m_tickets)) {
                if (ticket.value("id") != data.value("ticketId"))
                    continue;
                const QVariantMap message{{"id", "m1"}, {"senderRole", "store"}, {"senderName", "Cook's Corner"},
                                          {"text", "It stopped"}};
                reply = {{"ticket", ticket}, {"messages", QVariantList{message}}};
            }
            co_return reply;
        }
        // A reply answers a second later, so a second press can come while it runs.
        if (name == QLatin1String("sendAdminSupportMessage"))
            co_await delay(std::chrono::seconds(1), m_clock);
        // The other functions just report success and leave m_tickets as it is. A read after a
        // change therefore returns the old ticket, and the tests check what was sent, not a
        // changed status or tag.
        co_return QVariantMap{{"success", true}};
    }
    int callsOf(const QString& name) const { return int(m_calls.count(name)); }

private slots:
    // QTest runs the test functions and their data rows on one object, so the script and the logs
    // are reset before each. The clock and the device store are kept as the previous test left
    // them.
    void init()
    {
        m_tickets = {ticketWire("t1", "open", 5), ticketWire("t2", "resolved", 90)};
        m_calls.clear();
        m_sent.clear();
        m_failing = false;
        AppContext::Parts parts{m_clock, m_device, DeploymentSettings::load({})};
        parts.cloudFunctions = [this](const QString& name, const QVariantMap& data) { return answer(name, data); };
        parts.sharing.urls = &m_links;
        m_context = std::make_unique<AppContext>(std::move(parts));
        // The launcher outlives each context, and contactLinks() expects exactly two launches in
        // each of its rows.
        m_links.launched.clear();
    }
    void cleanup() { m_context.reset(); }

    void theInboxFiltersByStoredNameAndPolls()
    {
        SupportAdminScreenModel inbox(m_context->services());
        drain();
        QCOMPARE(inbox.status(), ScreenModel::Status::Ready);
        QCOMPARE(inbox.shown().size(), 2);
        QCOMPARE(inbox.shown().first().age, QString("5m ago"));
        inbox.choose("resolved");
        QCOMPARE(inbox.shown().size(), 1);
        inbox.choose("resolved");   // choosing the chosen chip keeps it
        QCOMPARE(inbox.filter(), QString("resolved"));
        // Neither scripted ticket has this status, so the filtered list is empty although the
        // inbox has loaded. The text repeats the stored name as it is.
        inbox.choose("inProgress");
        QCOMPARE(inbox.status(), ScreenModel::Status::Empty);
        QCOMPARE(inbox.emptyText(), QString("No inProgress tickets"));

        // Added only to the scripted cloud, so the inbox can learn of it only by reading again.
        // Five seconds on the clock bring that poll. The total of 2 calls is the first read plus
        // this one, which also shows that choosing a filter reads nothing.
        m_tickets.append(ticketWire("t3", "inProgress", 1));
        m_clock.advance(std::chrono::seconds(5));
        drain();
        QCOMPARE(inbox.shown().size(), 1);
        QCOMPARE(callsOf("getAllSupportTickets"), 2);
    }

    void aFailedInboxReadIsAnErrorNotAnEmptyList()
    {
        // Set before the model is built, so that its very first read fails and there is no earlier
        // list to show.
        m_failing = true;
        SupportAdminScreenModel inbox(m_context->services());
        drain();
        QCOMPARE(inbox.status(), ScreenModel::Status::Failed);
        QVERIFY2(inbox.errorText().startsWith("Error: "), qPrintable(inbox.errorText()));
    }

    void theSidebarChangesOnlyWhatDiffers()
    {
        AdminChatScreenModel page(m_context->services(), "t1");
        drain();
        QVERIFY(page.loaded());
        QCOMPARE(page.subtitle(), QString("Cook's Corner • Open"));
        QCOMPARE(page.closedText(), QString());
        QCOMPARE(page.priorityLabels(), QStringList({"Low", "Medium", "High", "Urgent"}));
        const int reads = callsOf("getSupportTicket");

        // Passing back the indexes the ticket already has must send no update.
        page.chooseStatus(page.statusIndex());
        page.choosePriority(page.priorityIndex());
        drain();
        QCOMPARE(callsOf("updateSupportTicketStatus") + callsOf("updateSupportTicketPriority"), 0);

        // Index 2 is sent as "resolved". The ticket already has the tag "bug", so toggling it
        // removes it (adding is false), while "account" is not among its tags and is added. The
        // first and the last tag call in the log are these two, in that order.
        page.chooseStatus(2);
        page.toggleTag("bug");
        page.toggleTag("account");
        drain();
        QCOMPARE(m_sent.at(m_calls.indexOf("updateSupportTicketStatus")).value("status").toString(), QString("resolved"));
        const QVariantMap removed = m_sent.at(m_calls.indexOf("updateSupportTicketTags"));
        QCOMPARE(removed.value("tag").toString(), QString("bug"));
        QCOMPARE(removed.value("adding").toBool(), false);
        QCOMPARE(m_sent.at(m_calls.lastIndexOf("updateSupportTicketTags")).value("adding").toBool(), true);
        // Each change is read back at once, not at the next poll.
        QVERIFY(callsOf("getSupportTicket") >= reads + 1);
    }

    void anUnknownTicketShowsSupportChat()
    {
        AdminChatScreenModel page(m_context->services(), "nope");
        drain();
        QVERIFY(!page.loaded());
        QCOMPARE(page.title(), QString("Support Chat"));
    }

    // The reply is held open by the one-second delay in answer(), which is what makes the second
    // press come too early and be refused. The text goes out trimmed, and the store's own send
    // function must stay unused.
    void theOperatorRepliesOnlyThroughTheOperatorsFunction()
    {
        ChatScreenModel chat(m_context->services(), "t1", "admin");
        drain();
        QCOMPARE(callsOf("markSupportTicketReadAdmin"), 1);
        QCOMPARE(chat.rows().size(), 1);
        QVERIFY(!chat.rows().first().own);
        QVERIFY(chat.send("  Restart it  "));
        QVERIFY(!chat.send("Restart it"));   // a second press while the first runs
        // This drain lets the send reach its delay before the clock moves. Advanced earlier, the
        // clock could leave the delay counting from the later time, and the send would not finish.
        drain();
        m_clock.advance(std::chrono::seconds(1));
        drain();
        QCOMPARE(callsOf("sendAdminSupportMessage"), 1);
        QCOMPARE(callsOf("sendSupportMessage"), 0);
        QCOMPARE(m_sent.at(m_calls.indexOf("sendAdminSupportMessage")).value("text").toString(), QString("Restart it"));
    }

    // The expected links are written in encoded form. An id is cut to its first 8 characters, so
    // "abcdefghijkl" gives "abcdefgh", while "t7" stays whole.
    void contactLinks_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("mail");
        QTest::addColumn<QString>("chat");
        QTest::newRow("long id") << "abcdefghijkl" << "cook@quelmo.example" << "Printer"
                                 << "mailto:cook@quelmo.example?subject=Re%3A%20Printer%20%5BTicket%20%23abcdefgh%5D"
                                    "&body=Hi%20Cook's%20Corner%2C%0A%0ARegarding%20your%20support%20ticket%3A%20Printer%0A"
                                 << "https://wa.me/?text=Hi%20Cook's%20Corner%2C%20this%20is%20regarding%20your%20support"
                                    "%20ticket%3A%20Printer%20%5B%23abcdefgh%5D";
        // In the subject, & = # and + must become %26 %3D %23 and %2B. Left bare, & would start a
        // new query parameter and # would end the query. With no e-mail the address part is simply
        // empty.
        QTest::newRow("short id, no e-mail, signs in the subject")
            << "t7" << "" << "A&B=C #2 +"
            << "mailto:?subject=Re%3A%20A%26B%3DC%20%232%20%2B%20%5BTicket%20%23t7%5D"
               "&body=Hi%20Cook's%20Corner%2C%0A%0ARegarding%20your%20support%20ticket%3A%20A%26B%3DC%20%232%20%2B%0A"
            << "https://wa.me/?text=Hi%20Cook's%20Corner%2C%20this%20is%20regarding%20your%20support%20ticket%3A"
               "%20A%26B%3DC%20%232%20%2B%20%5B%23t7%5D";
    }
    void contactLinks()
    {
        QFETCH(QString, id);
        QFETCH(QString, email);
        QFETCH(QString, subject);
        QFETCH(QString, mail);
        QFETCH(QString, chat);
        QVariantMap wire = ticketWire(id, "open", 1);
        wire.insert("storeEmail", email);
        wire.insert("subject", subject);
        // Replaces the tickets from init() before the page is built, because the page reads its
        // ticket from here.
        m_tickets = {wire};
        AdminChatScreenModel page(m_context->services(), id);
        drain();
        page.emailStore();
        page.whatsAppStore();
        drain();
        QCOMPARE(m_links.launched.size(), 2);
        // Compared encoded, since the default string form of a QUrl may decode some of the percent
        // signs being tested. The launches are in the order of the two calls above.
        QCOMPARE(QString::fromLatin1(m_links.launched.at(0).toEncoded()), mail);
        QCOMPARE(QString::fromLatin1(m_links.launched.at(1).toEncoded()), chat);
    }
};

// Supplies the QCoreApplication whose events drain() processes, without needing a display.
QTEST_GUILESS_MAIN(TestSupportAdmin)
#include "tst_support_admin.moc"
