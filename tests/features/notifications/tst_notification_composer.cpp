/*
 * Drives the notification composer and the user picker through a full app context whose cloud
 * functions are replaced by answer(), which records the calls and returns scripted data. Account
 * and history reads are answered at once, while a send waits one second on the fake clock, so a
 * test decides when it finishes. Tests act on a model, let queued work run with drain() or
 * answerSends(), then look at the recorded calls, the emitted messages and the model's state. Name
 * and history card texts are checked directly from tables.
 */
#include "app/app_context.h"
#include "app/app_context_parts.h"
#include "core/config/deployment_settings.h"
#include "core/async/delay.h"
#include "core/modules/service_set.h"
#include "features/notifications/screens/notifications_admin_screen_model.h"
#include "features/notifications/screens/user_picker_model.h"
#include "support/database_test_support.h"
#include "support/fake_clock.h"
#include "support/memory_key_value_store.h"

#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <stdexcept>

namespace {

// A fixed local time that serves as the clock's start and as the creation time of the history
// records, so the formatted dates are known.
const Timestamp now = Timestamp::fromDateTime(QDateTime(QDate(2026, 12, 16), QTime(15, 0)));

// One step of a task may queue the next, so events are processed over several rounds; a single
// pass could stop halfway. It does not move the fake clock.
void drain()
{
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
}

// A null owner or shop leaves the field out, while "" stores an empty one, so the tests can cover
// both a missing and a blank name.
QVariantMap account(const QString& id, const QString& owner, const QString& shop, const QString& email)
{
    QVariantMap fields{{"id", id}, {"email", email}};
    if (!owner.isNull())
        fields.insert("ownerName", owner);
    if (!shop.isNull())
        fields.insert("shopName", shop);
    return fields;
}

}

// The operator's composer over a scripted cloud: its checks before anything is sent, the
// templates, the send to all and to picked accounts with the history read again at once, a
// failed send keeping the form; the picker's search settling 300 ms after the last keystroke,
// its selection and names; the history cards' texts.
class TestNotificationComposer : public QObject
{
    Q_OBJECT

    FakeClock m_clock{now};
    MemoryKeyValueStore m_device;
    std::unique_ptr<AppContext> m_context;
    QStringList m_calls;
    // Grows in step with m_calls, so the index of a call's name there finds the data that was sent
    // with it here.
    QList<QVariantMap> m_sent;
    // Read by answer() after its delay, so the value at the moment the send finishes is the one
    // that counts.
    bool m_sendFails = false;
    int m_recipients = 3;

    // The arguments are taken by value because this is a coroutine: it can be suspended at the
    // delay, when references to the caller's objects might no longer hold.
    QCoro::Task<QVariantMap> answer(QString name, QVariantMap data)
    {
        m_calls.append(name);
        m_sent.append(data);
        // Four accounts, one for each kind of display name: owner with shop, owner only, shop
        // only, and blank names that leave the e-mail.
        if (name == QLatin1String("getAllUsers"))
            co_return QVariantMap{{"users", QVariantList{account("a", "Asha", "Spice Garden", "asha@x.example"),
                                                         account("b", "Bala", {}, "bala@x.example"),
                                                         account("c", {}, "Chai Point", "c@x.example"),
                                                         account("d", "", "", "dev@x.example")}}};
        // The time is sent as a plain number of milliseconds and not as a Timestamp, which the
        // history card must be able to read.
        if (name == QLatin1String("getNotificationHistory"))
            co_return QVariantMap{{"notifications", QVariantList{QVariantMap{
                                                      {"id", "g1"},
                                                      {"title", "Hi"},
                                                      {"createdAt", double(now.millisecondsSinceEpoch())}}}}};
        // A send answers a second later, so a second press can come while it runs.
        co_await delay(std::chrono::seconds(1), m_clock);
        // The exception travels through the task to whoever awaits it, as a failed cloud call
        // would.
        if (m_sendFails)
            throw std::runtime_error("The cloud is down");
        co_return QVariantMap{{"recipientCount", m_recipients}};
    }
    int callsOf(const QString& name) const { return int(m_calls.count(name)); }
    // The first drain lets the send reach its delay; if the clock moved earlier, the delay would
    // start after the jump and not run out. The second drain carries the answer to the model.
    void answerSends()
    {
        drain();
        m_clock.advance(std::chrono::seconds(1));
        drain();
    }

private slots:
    void init()
    {
        // One test object serves the whole run, so the script and the records are reset before
        // each test.
        m_calls.clear();
        m_sent.clear();
        m_sendFails = false;
        m_recipients = 3;
        AppContext::Parts parts{m_clock, m_device, DeploymentSettings::load({})};
        // The lambda calls back into this object. The context holding it is released in cleanup(),
        // before the next test builds its own.
        parts.cloudFunctions = [this](const QString& name, const QVariantMap& data) { return answer(name, data); };
        m_context = std::make_unique<AppContext>(std::move(parts));
    }
    void cleanup() { m_context.reset(); }

    void checksBeforeSending_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("audience");
        QTest::addColumn<QString>("said");
        // Spaces and line breaks alone count as blank, as both fields are judged after trimming.
        QTest::newRow("blank title") << "   " << "Body" << "all" << "Title and message are required";
        QTest::newRow("blank message") << "Title" << " \n " << "all" << "Title and message are required";
        // 101 and 2001 characters are one above the limits of 100 and 2000, so these rows fail if
        // a limit is off by one.
        QTest::newRow("oversize title") << QString(101, 't') << "Body" << "all"
                                        << "A title has at most 100 characters and a message at most 2000.";
        QTest::newRow("oversize message") << "Title" << QString(2001, 'm') << "all"
                                          << "A title has at most 100 characters and a message at most 2000.";
        // The texts are valid here, so what stops the send is the "selected" audience with nobody
        // in it.
        QTest::newRow("nobody picked") << "Title" << "Body" << "selected" << "Please select at least one user";
    }
    void checksBeforeSending()
    {
        QFETCH(QString, title);
        QFETCH(QString, message);
        QFETCH(QString, audience);
        QFETCH(QString, said);
        NotificationsAdminScreenModel composer(m_context->services());
        QSignalSpy messages(&composer, &ScreenModel::message);
        composer.setTitle(title);
        composer.setMessage(message);
        composer.setAudience(audience);
        // A refused send returns false, and its reason comes as a message.
        QVERIFY(!composer.send());
        drain();
        QCOMPARE(messages.first().first().toString(), said);
        // Neither of the two send functions may have been called; the sum is 0 only if both counts
        // are.
        QCOMPARE(callsOf("sendNotificationToAll") + callsOf("sendNotificationToUsers"), 0);
    }

    void templatesFillAndClear()
    {
        NotificationsAdminScreenModel composer(m_context->services());
        QCOMPARE(composer.templates().size(), 6);
        composer.applyTemplate(4);
        // Applying the template fills in the title and also moves the type to index 1.
        QCOMPARE(composer.title(), QString::fromUtf8("Security Update \u26A0\uFE0F"));
        QCOMPARE(composer.typeIndex(), 1);
        // The type is changed by hand so that the next step can show that clearing the texts
        // leaves this choice alone.
        composer.setTypeIndex(3);
        composer.applyTemplate(4);   // the highlighted one again: the texts go, the type stays
        QCOMPARE(composer.title(), QString());
        QCOMPARE(composer.message(), QString());
        QCOMPARE(composer.typeIndex(), 3);
        // An index of -1 means that no template is highlighted.
        QCOMPARE(composer.templateIndex(), -1);
        composer.applyTemplate(5);
        QCOMPARE(composer.title(), QString::fromUtf8("Pro Tip 💡"));
        QCOMPARE(composer.typeIndex(), 3);
    }

    void aSendToAllTrimsClearsAndReadsTheHistoryAgain()
    {
        NotificationsAdminScreenModel composer(m_context->services());
        // The composer asks for the history when it is created; draining lets that first answer
        // arrive, so the read count taken below is a settled baseline.
        drain();
        QCOMPARE(composer.historyCards().size(), 1);
        QCOMPARE(composer.historyCards().first().date, QString("Dec 16, 2026 3:00 PM"));   // sent in milliseconds
        const int historyReads = callsOf("getNotificationHistory");
        QSignalSpy sent(&composer, &NotificationsAdminScreenModel::sent);
        QSignalSpy messages(&composer, &ScreenModel::message);
        // The audience is still everybody, so this selection plays no part in the send, yet a
        // successful send must clear it as well.
        composer.setSelection({"a"}, {{"a", "Asha"}});
        composer.setTitle("  Hi  ");
        composer.setMessage(" <b>Hi</b> ");
        QVERIFY(composer.send());
        // The first send is still waiting out its second in answer(), and a send in progress
        // refuses another.
        QVERIFY(!composer.send());   // one press books once
        answerSends();
        QCOMPARE(callsOf("sendNotificationToAll"), 1);
        // Finds the position of the call among the recorded names and takes the data from the same
        // position.
        const QVariantMap data = m_sent.at(m_calls.indexOf("sendNotificationToAll"));
        QCOMPARE(data.value("title").toString(), QString("Hi"));
        // The outer spaces are gone, but the markup inside the message is sent as typed.
        QCOMPARE(data.value("body").toString(), QString("<b>Hi</b>"));
        QCOMPARE(data.value("type").toString(), QString("announcement"));
        // The 3 is the recipient count from the cloud's answer, not the size of the selection.
        QCOMPARE(messages.last().first().toString(), QString("✅ Notification sent to 3 users"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(composer.title(), QString());
        QVERIFY(composer.selectedIds().isEmpty());
        QVERIFY(callsOf("getNotificationHistory") > historyReads);
    }

    void aSendToPickedAccountsAndOneThatReachesNobody()
    {
        // The cloud will report that the send reached nobody, which is a success without
        // recipients and not an exception.
        m_recipients = 0;
        NotificationsAdminScreenModel composer(m_context->services());
        QSignalSpy messages(&composer, &ScreenModel::message);
        composer.setAudience("selected");
        composer.setSelection({"b", "a"}, {{"b", "Bala"}, {"a", "Asha (Spice Garden)"}});
        QCOMPARE(composer.selectionText(), QString("2 user(s) selected"));
        // Two accounts were picked and one is taken out again, so the send below must carry "a"
        // alone.
        composer.removeSelected("b");
        composer.setTitle("Hi");
        composer.setMessage("There");
        QVERIFY(composer.send());
        answerSends();
        QCOMPARE(m_sent.at(m_calls.indexOf("sendNotificationToUsers")).value("userIds").toStringList(), QStringList{"a"});
        // Zero recipients bring a warning in place of the usual success message.
        QCOMPARE(messages.last().first().toString(), QString("⚠️ No users found to send to"));
    }

    void aFailedSendKeepsTheForm()
    {
        m_sendFails = true;
        NotificationsAdminScreenModel composer(m_context->services());
        QSignalSpy messages(&composer, &ScreenModel::message);
        composer.setTitle("Hi");
        composer.setMessage("There");
        QVERIFY(composer.send());
        answerSends();
        // The comparison covers the start of the message; the error's own text follows it.
        QVERIFY(messages.last().first().toString().startsWith("❌ Failed to send: "));
        // The title stays for another try, and the sending state has ended so that a new press is
        // accepted.
        QCOMPARE(composer.title(), QString("Hi"));
        QVERIFY(!composer.sending());
    }

    void thePickerSearchSettlesAfterTheLastKeystroke()
    {
        UserPickerModel picker(m_context->services());
        // "zz" is not among the four accounts, which lets the test see what happens to a selected
        // id the list does not know.
        picker.setInitialSelection({"zz"});
        drain();
        QCOMPARE(picker.shown().size(), 4);
        // With "S" typed at 0 ms and "Sp" at 200 ms, the wait starts anew at 200. At 400 ms only
        // 200 have passed and the list is still whole; at 500 ms the 300 are complete and the
        // search applies.
        picker.search("S");
        m_clock.advance(std::chrono::milliseconds(200));
        picker.search("Sp");
        m_clock.advance(std::chrono::milliseconds(200));
        drain();
        QCOMPARE(picker.shown().size(), 4);   // not yet: 300 ms after "Sp" have not passed
        m_clock.advance(std::chrono::milliseconds(100));
        drain();
        // What remains is account "a", whose shop is Spice Garden.
        QCOMPARE(picker.shown().size(), 1);
        picker.selectAll();
        // Selecting all adds the accounts now shown to the earlier selection, so "zz" stays and
        // "a" is appended. The names cover "a" alone, as no account is known for "zz".
        QCOMPARE(picker.selection(), QStringList({"zz", "a"}));
        QCOMPARE(picker.selectedNames(), QVariantMap({{"a", "Asha (Spice Garden)"}}));
        // Clears the whole selection, including "zz", which the list does not show.
        picker.clearAll();
        QCOMPARE(picker.selectionCount(), 0);
        picker.search("nobody");
        m_clock.advance(std::chrono::milliseconds(300));
        drain();
        // A search without a match ends in the Empty status.
        QCOMPARE(picker.status(), ScreenModel::Status::Empty);
    }

    void displayNames_data()
    {
        QTest::addColumn<QVariantMap>("account");
        QTest::addColumn<QString>("name");
        QTest::newRow("owner and shop") << account("a", "Asha", "Spice Garden", "a@x") << "Asha (Spice Garden)";
        QTest::newRow("owner only") << account("b", "Bala", {}, "b@x") << "Bala";
        QTest::newRow("shop only") << account("c", {}, "Chai Point", "c@x") << "Chai Point";
        // Blank owner and shop names are treated like missing ones, so the name falls back to the
        // e-mail address.
        QTest::newRow("e-mail") << account("d", "", "", "dev@x") << "dev@x";
        // With the e-mail blank too, a fixed word is left.
        QTest::newRow("nothing") << account("e", {}, {}, "") << "Unknown";
    }
    void displayNames()
    {
        QFETCH(QVariantMap, account);
        QFETCH(QString, name);
        QCOMPARE(UserPickerModel::displayName(account), name);
    }

    void historyCards_data()
    {
        QTest::addColumn<QVariantMap>("record");
        QTest::addColumn<QString>("recipients");
        QTest::addColumn<bool>("reached");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("date");
        const QVariant created = QVariant::fromValue(now);
        // A count of 1 takes the singular, and the target "user" is shown as a selection.
        QTest::newRow("one") << QVariantMap{{"recipientCount", 1}, {"targetType", "user"}, {"type", "alert"}, {"createdAt", created}}
                             << "Sent to 1 user" << true << "👤 Selected" << "ALERT" << "Dec 16, 2026 3:00 PM";
        // A known count of 0 is a finished send that reached nobody, so the card gives the number
        // but is not marked as reached. Without createdAt the date is unknown.
        QTest::newRow("none") << QVariantMap{{"recipientCount", 0}, {"targetType", "all"}, {"type", "urgent"}}
                              << "Sent to 0 users" << false << "👥 All Users" << "URGENT" << "Unknown date";
        // A missing count means the send is still being processed, unlike a count of 0. An
        // unfamiliar target is shown under its own name, a missing type reads as SYSTEM, and a
        // text that is no time gives an unknown date.
        QTest::newRow("processing") << QVariantMap{{"targetType", "store"}, {"createdAt", "yesterday"}}
                                    << "Processing…" << false << "📋 store" << "SYSTEM" << "Unknown date";
    }
    void historyCards()
    {
        QFETCH(QVariantMap, record);
        QFETCH(QString, recipients);
        QFETCH(bool, reached);
        QFETCH(QString, target);
        QFETCH(QString, type);
        QFETCH(QString, date);
        const HistoryCard card = HistoryCard::of(record);
        // None of the records has a title, so the same placeholder is expected in every row.
        QCOMPARE(card.title, QString("Untitled"));
        QCOMPARE(card.recipients, recipients);
        QCOMPARE(card.reached, reached);
        QCOMPARE(card.target, target);
        QCOMPARE(card.type, type);
        QCOMPARE(card.date, date);
    }
};

// The models are tested without a window, so an application without a GUI is enough.
QTEST_GUILESS_MAIN(TestNotificationComposer)
#include "tst_notification_composer.moc"
