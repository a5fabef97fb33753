// The write-retry queue on the cloud client and its store of record: back-off on the clock, the
// dead letter, entries it cannot read, the demo interlocks and the sign-out dialog's count.
#include "app/app_context_parts.h"
#include "app/app_shell_sources.h"
#include "app/shell/sign_out_dialog_model.h"
#include "core/data/demo/local_demo_database.h"
#include "core/utils/local_iso_time.h"
#include "support/cloud_test_setup.h"
#include "support/database_test_support.h"
#include "support/fake_clock.h"
#include "support/memory_key_value_store.h"
#include "support/task_probe.h"
#include "core/data/app_database.h"
#include "core/data/offline_storage_service.h"
#include "core/services/sync/write_retry_queue.h"
#include "core/modules/service_set.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {

const QString queueKey = QString::fromLatin1(WriteRetryQueue::key);

// Subtracts in microseconds, the unit of the timestamp, so 3s takes off 3,000,000.
Timestamp before(const Clock& clock, std::chrono::seconds seconds)
{
    return Timestamp::fromMicroseconds(clock.now().microsecondsSinceEpoch() - std::chrono::microseconds(seconds).count());
}

// The local time of a moment before every fixture's start.
QString ago(std::chrono::seconds seconds)
{
    // Entries are made before their Fixture exists, so the time is taken from a fresh FakeClock.
    // This relies on every FakeClock starting at the same moment; once a fixture's clock has
    // moved, Fixture::ago() gives the time relative to it.
    return localIsoText(before(FakeClock(), seconds));
}

// Sets up a context whose device already holds a stored queue. The order of the members matters:
// the cloud needs the folder and the clock, and the context needs the clock, the device and the
// cloud's database. The context sits behind a pointer because it is made in the constructor's
// body, after the device has been filled.
struct Fixture
{
    QTemporaryDir folder;
    FakeClock clock;
    CloudTestSetup cloud{clock, folder.path()};
    MemoryKeyValueStore device;
    std::unique_ptr<AppContext> context;

    explicit Fixture(const QJsonArray& queue)
        : device({{queueKey, QString::fromUtf8(QJsonDocument(queue).toJson(QJsonDocument::Compact))}})
    {
        context = std::make_unique<AppContext>(AppContext::Parts{clock, device, {}, cloud.database});
        awaitTask(context->offlineStorage().initialize());
    }

    WriteRetryQueue& queue() { return context->writeRetryQueue(); }
    // A missing key reads as empty text.
    QString storedText() const { return device.string(queueKey).value_or(QString()); }
    // Text that does not parse becomes an empty array here, the same as an empty queue. Cases that
    // must tell the two apart compare storedText() instead.
    QJsonArray stored() const { return QJsonDocument::fromJson(storedText().toUtf8()).array(); }
    QString ago(std::chrono::seconds seconds) const { return localIsoText(before(clock, seconds)); }
    // Asks the store of record and not the client, so a write the client holds but has not sent
    // does not count as done.
    std::optional<QVariantMap> inStore(const QString& path)
    {
        const std::optional<StoredDocument> document = awaitTask(cloud.store->getDocument(path));
        return document ? std::optional<QVariantMap>(document->data) : std::nullopt;
    }
    // The entries the queue itself logged; the store's refusals are logged besides.
    QList<StoredDocument> errorLogs()
    {
        QuerySpec spec;
        spec.path = QStringLiteral("error_logs");
        QList<StoredDocument> own;
        for (const StoredDocument& document : awaitTask(cloud.store->runQuery(spec))) {
            if (document.data.value("message").toString().startsWith("WriteRetryQueue"))
                own.append(document);
        }
        return own;
    }
};

// Builds a queue entry in its stored form. A null lastAttempt leaves the key out altogether, and
// the operation is not checked, so a case can pass one the queue does not know. The data is the
// same for every operation, deletes included.
QJsonObject entry(const QString& docId, const QString& operation, int attempts, const QString& lastAttempt)
{
    QJsonObject json{{"collection", "users/s1/bills"},
                     {"docId", docId},
                     {"operation", operation},
                     {"data", QJsonObject{{"total", 120}}},
                     {"attempts", attempts}};
    if (!lastAttempt.isNull())
        json.insert("lastAttempt", lastAttempt);
    return json;
}

}

// Most waits are made by dating the last try in the past, so an entry can be due at the first
// flush without moving the clock.
class TestWriteRetryQueue : public QObject
{
    Q_OBJECT
private slots:
    void waitsTwoToThePowerOfAttemptsSeconds()
    {
        // Entries are written with the local time of their last try.
        const QJsonArray queue{entry("b1", "set", 2, ago(3s))};
        // Two attempts mean a wait of 2^2 = 4 seconds. After 3 seconds the entry is not due, and
        // the flush must leave it exactly as stored, with neither the count nor the time touched.
        Fixture h(queue);
        awaitTask(h.queue().flush());
        QVERIFY(!h.inStore("users/s1/bills/b1"));
        QCOMPARE(h.stored(), queue);

        // The fourth second makes it due. The write succeeds and the entry leaves the queue.
        h.clock.advance(1s);
        awaitTask(h.queue().flush());
        QCOMPARE(h.inStore("users/s1/bills/b1")->value("total").toLongLong(), 120);
        QCOMPARE(h.stored(), QJsonArray());
        QCOMPARE(h.queue().pendingCount(), 0);
    }

    void theFifthFailureIsGivenUpToTheErrorLog()
    {
        // An update of a document the store does not hold is refused.
        Fixture g(QJsonArray{entry("missing", "update", 4, ago(16s))});
        // After four attempts the wait is 2^4 = 16 seconds, which has just passed. This try is the
        // fifth failure, so the entry leaves the queue and its details go to the error log with a
        // count of 5.
        awaitTask(g.queue().flush());
        QCOMPARE(g.stored(), QJsonArray());
        const QList<StoredDocument> logs = g.errorLogs();
        QCOMPARE(logs.size(), 1);
        const QVariantMap metadata = logs.first().data.value("metadata").toMap();
        QCOMPARE(metadata.value("collection").toString(), QString("users/s1/bills"));
        QCOMPARE(metadata.value("docId").toString(), QString("missing"));
        QCOMPARE(metadata.value("operation").toString(), QString("update"));
        QCOMPARE(metadata.value("attempts").toLongLong(), 5);
        QVERIFY(logs.first().data.value("message").toString().startsWith(
            "WriteRetryQueue dead-letter: update users/s1/bills/missing after 5 retries. Last error: "));
        QCOMPARE(logs.first().data.value("severity").toString(), QString("error"));

        // A later flush finds nothing to retry, so the same failure is not logged twice.
        g.clock.advance(60s);
        awaitTask(g.queue().flush());
        QCOMPARE(g.errorLogs().size(), 1);
    }

    void aFailureBelowFiveCountsAndWaits()
    {
        // One attempt means a wait of 2 seconds, so the entry is due. The refusal raises the count
        // to 2 and stamps the current time, from which the next wait of 4 seconds is measured.
        Fixture g(QJsonArray{entry("missing", "update", 1, ago(2s))});
        awaitTask(g.queue().flush());
        const QJsonArray stored = g.stored();
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.at(0)["attempts"].toInt(), 2);
        QCOMPARE(stored.at(0)["lastAttempt"].toString(), g.ago(0s));
        QVERIFY(g.errorLogs().isEmpty());
    }

    void anEntryWithoutLastAttemptWaitsForTheNextTrigger()
    {
        Fixture f(QJsonArray{entry("b2", "set", 0, QString())});
        const QString readAt = ago(0s);
        // With no time to measure from, this flush writes nothing to the store and stamps the
        // moment of reading. From there the usual wait applies: 2^0 = 1 second for an entry with
        // no attempts.
        awaitTask(f.queue().flush());
        QVERIFY(!f.inStore("users/s1/bills/b2"));
        QCOMPARE(f.stored().at(0)["lastAttempt"].toString(), readAt);

        f.clock.advance(1s);
        awaitTask(f.queue().flush());
        QVERIFY(f.inStore("users/s1/bills/b2"));
        QCOMPARE(f.stored(), QJsonArray());
    }

    void anUnreadableEntryIsKeptAndCountedWhileTheRestIsFlushed()
    {
        // All three entries are 10 seconds old against a wait of 1 second, so the merge stays
        // because its operation is unknown and not because it is still waiting.
        const QJsonObject merge = entry("b4", "merge", 0, ago(10s));
        Fixture g(QJsonArray{entry("b3", "set", 0, ago(10s)), merge, entry("b5", "delete", 0, ago(10s))});
        const QVariantMap bill{{"total", 1}};
        // Puts b5 in the store first; without it, the missing document below would prove nothing
        // about the delete.
        awaitTask(g.cloud.store->commit(CommitRequest{"other", {WriteOperation::set("users/s1/bills/b5", bill, {})}, {}}));

        awaitTask(g.queue().flush());
        QVERIFY(g.inStore("users/s1/bills/b3"));
        QVERIFY(!g.inStore("users/s1/bills/b4"));
        QVERIFY(!g.inStore("users/s1/bills/b5"));
        QCOMPARE(g.stored(), QJsonArray{merge});
        QCOMPARE(g.queue().pendingCount(), 1);

        // Logged once, however often it is read.
        g.clock.advance(5s);
        awaitTask(g.queue().flush());
        QCOMPARE(g.stored(), QJsonArray{merge});
        const QList<StoredDocument> logs = g.errorLogs();
        QCOMPARE(logs.size(), 1);
        QVERIFY(logs.first().data.value("message").toString().contains("Unknown operation: merge"));
    }

    void aQueueThatIsNotAListStaysAndCounts()
    {
        Fixture f({});
        // Replaces the list the fixture stored. The flush must not overwrite text it cannot read,
        // and the count is 1 instead of 0, so the unread content is not reported as an empty
        // queue.
        awaitTask(f.device.setValue(queueKey, QStringLiteral("not json")));
        awaitTask(f.queue().flush());
        QCOMPARE(f.storedText(), QString("not json"));
        QCOMPARE(f.queue().pendingCount(), 1);
    }

    void pendingCountIsZeroWithoutTheKey()
    {
        Fixture f({});
        // The fixture has stored an empty list, so the key itself must be removed to reach this
        // case.
        awaitTask(f.device.remove(queueKey));
        QCOMPARE(f.queue().pendingCount(), 0);
    }

    void aFlushDuringADemoDoesNothing()
    {
        Fixture g(QJsonArray{entry("b6", "set", 0, ago(10s))});
        const QString before = g.storedText();
        // The entry is due and the demo begins before the flush. Comparing the stored text shows
        // that the entry was not even stamped or counted as a try.
        g.context->database().beginDemo();
        awaitTask(g.queue().flush());
        QCOMPARE(g.storedText(), before);
        QVERIFY(!g.inStore("users/s1/bills/b6"));
    }

    void aDemoStartedDuringAFlushStopsIt()
    {
        Fixture g(QJsonArray{entry("b7", "set", 0, ago(10s)), entry("b8", "set", 0, ago(10s))});
        const QString before = g.storedText();
        // The delay keeps the flush waiting on its first write, which leaves room to start the
        // demo in the middle of it.
        g.cloud.link->setDelay(5s);
        TaskProbe<void> flush(g.queue().flush());
        QTest::qWait(0);
        QVERIFY(!flush.isDone());
        g.context->database().beginDemo();
        g.clock.advance(5s);
        QTRY_VERIFY(flush.isDone());
        // Gives b8 another full delay in which to arrive, had the flush gone on to it.
        g.clock.advance(5s);
        QTest::qWait(0);
        // Both entries stay queued, b7 included, although its write may already have been under
        // way; that is why the store is asked about b8 alone.
        QCOMPARE(g.storedText(), before);
        QVERIFY(!g.inStore("users/s1/bills/b8"));
    }

    void onlineReportsFlush()
    {
        Fixture g(QJsonArray{entry("b9", "set", 0, ago(10s))});
        awaitTask(g.queue().initialize());
        // No flush is called here. initialize() leads to one that is not awaited, so the case
        // polls the store for its result.
        QTRY_VERIFY(g.inStore("users/s1/bills/b9"));
    }

    void theSignOutDialogShowsTheQueuesCount()
    {
        Fixture g(QJsonArray{entry("c1", "set", 0, ago(0s)), entry("c2", "merge", 0, ago(0s))});
        AppShellSources sources(*g.context);
        SignOutDialogModel dialog(g.context->services(), sources);
        dialog.request();
        // The count takes in both the entry that is not yet due and the one whose operation is
        // unknown.
        QCOMPARE(dialog.queueCount(), 2);
        QCOMPARE(dialog.warningText(), SignOutDialogModel::warningFor(2));
    }
};

QTEST_GUILESS_MAIN(TestWriteRetryQueue)
#include "tst_write_retry_queue.moc"
