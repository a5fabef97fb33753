/*
 * Starts the writer program, follows its printed progress until finished and unfinished writes
 * coexist, kills it, and reopens its two database files in this process. The reopened client must
 * drain the queue it finds in the cache file. The bills then show whether a write was lost, and
 * the counter shows whether one was applied twice.
 */
#include "cloud_database.h"

#include "store/cloud_document_store.h"

#include "core/data/db/database.h"
#include "core/data/db/values.h"
#include "support/database_test_support.h"
#include "support/fake_clock.h"
#include "support/test_paths.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// A writer process killed with SIGKILL in the middle of its writes: after a restart, every write
// it had queued reaches the store of record, once.
class CloudDatabaseCrashTest : public QObject
{
    Q_OBJECT

private slots:
    void killedWriterLosesNothingAndAppliesOnce();
};

void CloudDatabaseCrashTest::killedWriterLosesNothingAndAppliesOnce()
{
    QTemporaryDir folder;
    QProcess writer;
    writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    writer.start(testPath(CLOUD_CRASH_WRITER_PATH), {folder.path()});
    QVERIFY(writer.waitForStarted(5000));

    // Both start below the first write number, 0, so -1 means that no such line has come yet.
    int lastQueued = -1;
    int lastDone = -1;
    QByteArray pending;
    const QRegularExpression line(QStringLiteral("^(queued|done) (\\d+)$"));
    // Killed once some writes are done and later ones are queued.
    while (!(lastDone >= 200 && lastQueued > lastDone)) {
        QVERIFY(writer.waitForReadyRead(10000));
        pending += writer.readAllStandardOutput();
        qsizetype end;
        // A read can end in the middle of a line. Only the part before each newline is matched,
        // and the rest waits in `pending` for the next read.
        while ((end = pending.indexOf('\n')) >= 0) {
            const auto match = line.match(QString::fromUtf8(pending.left(end)));
            pending.remove(0, end + 1);
            QVERIFY(match.hasMatch());
            const int n = match.captured(2).toInt();
            (match.captured(1) == QLatin1String("queued") ? lastQueued : lastDone) = std::max(n, 0);
        }
    }
    writer.kill();
    QVERIFY(writer.waitForFinished(5000));
    QCOMPARE(writer.exitStatus(), QProcess::CrashExit);

    FakeClock clock;
    auto store = std::make_shared<CloudDocumentStore>(folder.path() + "/store.sqlite", clock);
    const auto client = CloudDatabase::open(folder.path() + "/cache.sqlite", store, clock);
    const Database database(client);
    // Without a write left over from the killed process, the rest would pass without testing any
    // resend.
    QVERIFY(client->pendingWriteCount() > 0);
    awaitTask(database.waitForPendingWrites());
    QCOMPARE(client->pendingWriteCount(), 0);

    // No order is asked for, and the check below needs number order. The writer pads numbers to
    // six digits, so path order and number order agree.
    const QList<StoredDocument> bills = awaitTask(store->runQuery(QuerySpec{"bills", false, {}, {}, std::nullopt, nullptr}));
    // Numbers start at 0: with 204 the last one read as queued, at least 205 bills must exist.
    // There may be more, as the writer can queue writes whose lines were not read before the kill.
    QVERIFY2(bills.size() > lastQueued, qPrintable(QStringLiteral("%1 bills, queued up to %2").arg(bills.size()).arg(lastQueued)));
    // No gap: every write up to the last one queued is there, each once.
    for (int i = 0; i < bills.size(); ++i)
        QCOMPARE(bills.at(i).data.value("n").toInt(), i);
    // Setting a bill twice leaves no trace, but each batch also raises this counter by 1, so a
    // batch applied twice would push it above the number of bills.
    const std::optional<StoredDocument> counter = awaitTask(store->getDocument("counters/billing"));
    QVERIFY(counter);
    QCOMPARE(Values::toText(counter->data.value("count")), QString::number(bills.size()));
}

QTEST_GUILESS_MAIN(CloudDatabaseCrashTest)
#include "tst_cloud_database_crash.moc"
