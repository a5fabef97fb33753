/*
 * Exercises sending, reading, counting and deleting notifications against database engines the
 * test sets up itself, with the clock set to storeNow. init() builds a new AppContext and starts
 * its demo database ahead of a test function or data row, and cleanup() drops it, so db() and
 * service() work only between the two. Tests put documents in through put() or the service, then
 * read them back through document(), copies() or a stream recorder. fanOut() instead calls
 * NotificationWrites directly with a commit function of its own, which counts commits and can
 * refuse one. The failed delete needs a second context, built over an engine that refuses deletes.
 */
#include "app/app_context.h"
#include "app/app_context_parts.h"
#include "core/data/app_database.h"
#include "core/data/db/write_batch.h"
#include "core/data/demo/local_demo_database.h"
#include "core/modules/service_set.h"
#include "features/notifications/screens/notifications_screen_model.h"
#include "features/notifications/services/notification_firestore_service.h"
#include "support/database_test_support.h"
#include "support/fake_clock.h"
#include "support/forwarding_engine.h"
#include "support/memory_key_value_store.h"
#include "support/store1_owner_context.h"

#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <stdexcept>

namespace {

// The tests' present moment: stored() counts ages back from it, and a record without a creation
// time is expected to read as created at it.
const Timestamp storeNow = Timestamp::fromDateTime(QDateTime(QDate(2026, 12, 16), QTime(15, 0)));

NotificationContent composed()
{
    return {"Scheduled Maintenance", "Tonight from 11", "alert", "user", "ops@quelmo.example"};
}

// Gives distinct ids, so accounts(3) is store_0, store_1 and store_2 and the number of copies can
// be compared with the number of recipients.
QStringList accounts(int count)
{
    QStringList ids;
    for (int i = 0; i < count; ++i)
        ids.append(QStringLiteral("store_%1").arg(i));
    return ids;
}

// A cloud that refuses every delete.
class RefusingDeletes final : public ForwardingEngine
{
public:
    using ForwardingEngine::ForwardingEngine;
    // Not a coroutine itself, so the refusal is thrown by the call and not stored in the returned
    // task. The kind has to be read before the operation is moved on to the base engine.
    QCoro::Task<> write(WriteOperation operation) override
    {
        if (operation.kind == WriteOperation::Kind::Delete)
            throw DatabaseError(DatabaseError::Kind::PermissionDenied, QStringLiteral("delete refused"));
        return ForwardingEngine::write(std::move(operation));
    }
};

}

// The notification store on the demo engine: the fan-out's commits, the lenient reading of a
// user's list, the unread count beyond the list and the history; a delete the cloud refuses
// puts its tile back.
class TestNotificationStore : public QObject
{
    Q_OBJECT

    FakeClock m_clock{storeNow};
    // Lives as long as the test object, so the contexts init() builds one after another share it.
    // Declared before m_context, it is also destroyed after it.
    MemoryKeyValueStore m_device;
    std::unique_ptr<AppContext> m_context;

    // Goes through m_context, which is null before init() and after cleanup().
    Database db() const { return m_context->database().database(); }
    const NotificationFirestoreService& service() const
    {
        return m_context->services().get<const NotificationFirestoreService>();
    }

    // The fan-out on the demo database, its commits counted; `failing` is the copies' commit
    // (1 the first) that fails.
    struct Run
    {
        // Commits of copies that went through, without the refused one.
        int copyCommits = 0;
        // Stays 0 when the fan-out throws, because the assignment is then not reached.
        int written = 0;
        QString globalId;
        // Null when the fan-out finished. Otherwise it holds what was thrown, so a test can still
        // inspect the documents written before the failure.
        std::exception_ptr failure;
    };
    // Waits for the whole fan-out and turns an exception into Run::failure instead of letting it
    // end the test. With the default of 0 no commit is refused.
    Run fanOut(int recipients, int failing = 0)
    {
        Run run;
        const Database database = db();
        // Shared, so that copies of the commit function raise the same counter and it can still be
        // read here after a failure.
        auto commits = std::make_shared<int>(0);
        const NotificationWrites::Commit commit = [database, commits, failing](QList<WriteOperation> writes) {
            // The sent record lies under "notifications/" and the copies do not, so the first path
            // tells the two kinds of commit apart. The list must not be empty.
            const bool copies = !writes.first().path.startsWith("notifications/");
            // Record commits stop at the first operand and are not counted. The counter rises
            // before the comparison, so 1 is the first commit of copies and 0 matches none.
            if (copies && ++*commits == failing)
                throw std::runtime_error("commit refused");
            return commitWrites(database, std::move(writes));
        };
        // Set ahead of the try block, so the record and its copies can be looked up after a
        // failure too.
        run.globalId = database.collection("notifications").doc().id();
        const std::function<QString()> newId = [database] { return database.collection("x").doc().id(); };
        try {
            run.written = awaitTask(NotificationWrites::fanOut(commit, composed(), run.globalId, accounts(recipients), newId,
                                                                FieldTransform::Form::Demo));
        } catch (...) {
            run.failure = std::current_exception();
        }
        // Takes off the refused commit, which was counted before it threw: with 900 recipients and
        // failing = 2 the counter stands at 2 and one commit went through. This relies on the
        // failing commit having been reached.
        run.copyCommits = *commits - (failing ? 1 : 0);
        return run;
    }

    // The group query covers collections named "notifications" at any depth, the sent records
    // included. The filter leaves only copies that name this record, which is why a run without
    // recipients gives 0.
    QList<DocumentSnapshot> copies(const QString& globalId)
    {
        return awaitTask(db().collectionGroup("notifications")
                             .where(FieldPath("globalNotificationId"), FilterOperator::IsEqualTo, globalId)
                             .get())
            .docs();
    }

    // A missing document reads as an empty map, so a check that a field is absent proves nothing
    // by itself.
    QVariantMap document(const QString& path) { return awaitTask(db().doc(path).get()).data().value_or(QVariantMap()); }

    void put(const QString& path, const QVariantMap& data) { awaitTask(db().doc(path).set(data)); }

    // A complete, readable record; a larger minutesAgo makes it older. 5 gives a creation time
    // 300000 ms before storeNow, and the LL suffix keeps the product in 64 bits.
    QVariantMap stored(const QString& title, int minutesAgo, bool read = false)
    {
        return {{"title", title}, {"body", "b"}, {"type", "alert"}, {"targetType", "user"}, {"sentBy", "system"},
                {"read", read},
                {"createdAt", QVariant::fromValue(Timestamp::fromMilliseconds(storeNow.millisecondsSinceEpoch()
                                                                              - minutesAgo * 60000LL))}};
    }

private slots:
    void init()
    {
        m_context = std::make_unique<AppContext>(AppContext::Parts{m_clock, m_device, {}});
        m_context->database().beginDemo();
    }
    void cleanup() { m_context.reset(); }

    // A commit holds up to 450 copies: 450 recipients fit in one, 451 need a second for the last
    // copy, and 900 fill two. No recipients means no commit of copies at all.
    void fanOutCommitsAtMost450_data()
    {
        QTest::addColumn<int>("recipients");
        QTest::addColumn<int>("commits");
        QTest::newRow("none") << 0 << 0;
        QTest::newRow("one") << 1 << 1;
        QTest::newRow("450") << 450 << 1;
        QTest::newRow("451") << 451 << 2;
        QTest::newRow("900") << 900 << 2;
    }
    void fanOutCommitsAtMost450()
    {
        QFETCH(int, recipients);
        QFETCH(int, commits);
        const Run run = fanOut(recipients);
        QVERIFY(!run.failure);
        QCOMPARE(run.copyCommits, commits);
        QCOMPARE(run.written, recipients);
        QCOMPARE(copies(run.globalId).size(), recipients);
        const QVariantMap record = document("notifications/" + run.globalId);
        QCOMPARE(record.value("recipientCount").toLongLong(), qint64(recipients));
        // Together with the title below, this proves the record exists in the row without
        // recipients, where a missing document would also give a count of 0.
        QVERIFY(record.value("sentAt").canConvert<Timestamp>());
        QVERIFY(!record.contains("error"));
        QCOMPARE(record.value("title").toString(), QString("Scheduled Maintenance"));
    }

    void aFailedCommitKeepsWhatWasWritten()
    {
        // Has to be announced before the call that logs it; QTest fails the function if the
        // message does not come.
        QTest::ignoreMessage(QtDebugMsg, "❌ Failed to send to selected users: commit refused");
        const Run run = fanOut(900, 2);
        QVERIFY(run.failure);
        QCOMPARE(copies(run.globalId).size(), 450);
        const QVariantMap record = document("notifications/" + run.globalId);
        // The record counts what was stored, not what was asked for: the first 450 of 900 went
        // through before the second commit was refused.
        QCOMPARE(record.value("recipientCount").toLongLong(), qint64(450));
        QCOMPARE(record.value("error").toString(), QString("commit refused"));
    }

    void onlyFanOutCopiesNameTheirRecord()
    {
        NotificationModel alert;
        alert.title = "Low stock alert for Idli";
        alert.body = "Only 2 left";
        alert.type = NotificationType::alert;
        alert.targetType = NotificationTargetType::user;
        // A direct send writes one copy with no sent record behind it, so this copy must lack
        // globalNotificationId. The send to selected users below adds the one that has it.
        awaitTask(service().sendToUser(alert, "demo_restaurant"));
        QTest::ignoreMessage(QtDebugMsg, "✅ Notification sent to 2 selected users");
        QCOMPARE(awaitTask(service().sendToSelectedUsers(alert, {"demo_restaurant", "store_2"})), 2);
        const QList<DocumentSnapshot> list = awaitTask(db().collection("users/demo_restaurant/notifications").get()).docs();
        QCOMPARE(list.size(), 2);
        int named = 0;
        for (const DocumentSnapshot& copy : list) {
            // The bool adds 0 or 1, so the sum is the number of copies that name a record,
            // whatever order the list comes in.
            named += copy.data()->contains("globalNotificationId");
            QCOMPARE(copy.data()->value("read"), QVariant(false));
            QVERIFY(copy.data()->contains("readAt"));
            QVERIFY(!copy.data()->contains("targetUserId"));
        }
        QCOMPARE(named, 1);
    }

    void readingIsLenientAboutKindsAndStrictAboutText_data()
    {
        // Enums travel as int columns. Unknown or wrongly typed kinds fall back to system and all,
        // while a title that is not text makes the whole record unreadable.
        QTest::addColumn<QVariantMap>("fields");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("sentBy");
        const int system = int(NotificationType::system);
        const int all = int(NotificationTargetType::all);
        QTest::newRow("unknown type") << QVariantMap{{"type", "urgent"}, {"targetType", "user"}} << true << system
                                      << int(NotificationTargetType::user) << "system";
        QTest::newRow("number audience") << QVariantMap{{"type", "reminder"}, {"targetType", qint64(5)}} << true
                                         << int(NotificationType::reminder) << all << "system";
        QTest::newRow("bare") << QVariantMap{} << true << system << all << "system";
        // The columns after false are fillers, since the test returns before comparing them.
        QTest::newRow("number title") << QVariantMap{{"title", qint64(7)}} << false << 0 << 0 << "";
    }
    void readingIsLenientAboutKindsAndStrictAboutText()
    {
        QFETCH(QVariantMap, fields);
        QFETCH(bool, readable);
        const ReadResult<NotificationModel> read = NotificationModel::fromFirestore("n1", fields, m_clock);
        QCOMPARE(read.ok(), readable);
        if (!readable)
            return;
        QTEST(int(read->type), "type");
        QTEST(int(read->targetType), "target");
        QTEST(read->sentBy, "sentBy");
        QCOMPARE(read->title, QString());
        QCOMPARE(read->createdAt, storeNow);   // no time yet: now
        QVERIFY(!read->read);
    }

    void theListSkipsWhatCannotBeReadAndTheCountGoesBeyondIt()
    {
        // Ids are padded to two digits, n00 to n59, and the number is also the age in minutes, so
        // n00 is the newest.
        for (int i = 0; i < 60; ++i)
            put(QStringLiteral("users/u1/notifications/n%1").arg(i, 2, 10, QLatin1Char('0')), stored(QString::number(i), i));
        // Unreadable through its numeric title, yet unread and as new as n00, so it takes one of
        // the list's 50 places and counts as unread.
        put("users/u1/notifications/bad", {{"title", qint64(3)}, {"read", false},
                                           {"createdAt", QVariant::fromValue(storeNow)}});
        SnapshotRecorder<QList<NotificationModel>> list(service().userNotificationsStream("u1"));
        SnapshotRecorder<int> unread(service().unreadCountStream("u1"));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^⚠️ Skipping unreadable record users/u1/notifications/bad"));
        QVERIFY(list.waitForValues(1));
        QVERIFY(unread.waitForValues(1));
        QCOMPARE(list.values().last().size(), 49);   // the 50 newest, the unreadable one left out
        QCOMPARE(list.values().last().first().title, QString("0"));
        // The 60 readable records and the unreadable one: the count works on the stored field and
        // needs no readable title.
        QCOMPARE(unread.values().last(), 61);

        awaitTask(service().markAsRead("u1", "n00"));
        QVERIFY(unread.waitForValues(2));
        QCOMPARE(unread.values().last(), 60);
        awaitTask(service().markAllAsRead("u1"));
        QTRY_COMPARE(unread.values().last(), 0);
        // n59 is the oldest and lies outside the list of 50, so marking all as read must reach
        // further than the list does.
        QVERIFY(document("users/u1/notifications/n59").value("readAt").canConvert<Timestamp>());
        // Noted before the second call, so that the last check can allow one further delivery at
        // most.
        const qsizetype deliveries = unread.values().size();
        awaitTask(service().markAllAsRead("u1"));   // nothing unread: an empty batch
        settleEvents(db());
        QCOMPARE(unread.values().last(), 0);
        QVERIFY(unread.values().size() <= deliveries + 1);
    }

    void theHistoryHoldsTheThreeNewest()
    {
        // Five records, g0 the newest and g4 four minutes older, so the three newest are g0, g1
        // and g2 in that order.
        for (int i = 0; i < 5; ++i)
            put(QStringLiteral("notifications/g%1").arg(i), stored(QStringLiteral("sent %1").arg(i), i));
        const QList<QVariantMap> history = awaitTask(service().getNotificationHistory());
        QCOMPARE(history.size(), 3);
        QCOMPARE(history.first().value("id").toString(), QString("g0"));
        QCOMPARE(history.last().value("title").toString(), QString("sent 2"));
    }

    void aSendToAllIsRefusedInADemo()
    {
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^❌ Failed to send to all users: "));
        QVERIFY_THROWS_EXCEPTION(std::exception, awaitTask(service().sendToAllUsers(NotificationModel())));
    }

    void aFailedDeletePutsTheTileBack()
    {
        auto cloud = std::make_shared<RefusingDeletes>(m_clock);
        MemoryKeyValueStore device;
        FakeSignedInUser user;
        // Locals are destroyed in reverse order: the model goes before this context, and the
        // context before the user, device and cloud it was built with.
        const std::unique_ptr<AppContext> owner = store1OwnerContext(m_clock, device, user, cloud);
        awaitTask(Database(cloud).doc("users/owner1/notifications/n1").set(stored("Low stock", 5)));
        NotificationsScreenModel list(owner->services());
        // The tile has to be loaded before remove() is called, or there would be nothing to put
        // back.
        QTRY_COMPARE(list.tiles().size(), 1);
        QSignalSpy said(&list, &ScreenModel::message);
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^❌ Failed to delete notification: "));
        list.remove("n1");
        QTRY_COMPARE(list.tiles().size(), 1);
        QCOMPARE(list.tiles().first().title, QString("Low stock"));
        QCOMPARE(list.status(), ScreenModel::Status::Ready);
        QCOMPARE(said.size(), 1);
        QCOMPARE(said.first().first().toString(), QString("Failed to delete notification"));
    }
};

// Runs with a QCoreApplication, which gives the event loop the waits need without a display. The
// moc include below has to stay, as the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestNotificationStore)
#include "tst_notification_store.moc"
