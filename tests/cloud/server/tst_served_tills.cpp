/*
 * Runs client programs as separate processes against one local cloud and checks that their writes
 * arrive, survive a cut network and survive a killed process. A test sends text commands to a
 * program's standard input; the lines it prints back are parsed into sets and counters that the
 * test polls while the event loop runs. What really reached the cloud is read from its store
 * directly, so a program's own account of its work is checked against the record. A till must be
 * started before anything is sent to it.
 */
#include "store/document_store_thread.h"

#include "support/cuttable_network.h"
#include "support/database_test_support.h"
#include "support/served_store_fixture.h"
#include "support/test_paths.h"

#include "core/utils/clock.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <set>

namespace {

// All tills sign in as this one account, so they share the documents below users/ownerT.
const QString tillsOwner = QStringLiteral("ownerT");

// One till: the headless client program with a cache of its own, and what it said so far.
class Till
{
public:
    // Keeps a reference to the fixture, which must outlive the till. No process runs until start
    // is called.
    Till(ServedStoreFixture& served, QString cache) : m_served(served), m_cache(std::move(cache)) {}
    ~Till() { stop(); }

    // Reaching the store at `origin` (the cloud's own address unless given).
    bool start(std::optional<QUrl> origin = std::nullopt)
    {
        m_process = std::make_unique<QProcess>();
        m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Connected before the process starts, so the first output cannot be missed. The process
        // is also the context object, which ties the connection to its lifetime.
        m_output = QObject::connect(m_process.get(), &QProcess::readyReadStandardOutput, m_process.get(), [this] {
            m_typed += m_process->readAllStandardOutput();
            qsizetype end;
            // Output arrives in arbitrary pieces, so only complete lines are handed on. After
            // "seen bills/b1 2" nothing happens; once "50" and a newline follow, the line is heard
            // as 250.
            while ((end = m_typed.indexOf('\n')) >= 0) {
                heard(QString::fromUtf8(m_typed.left(end)));
                m_typed.remove(0, end + 1);
            }
        });
        const QString token = m_served.idTokenFor(tillsOwner, QStringLiteral("owner.t@quelmo.test"));
        m_process->start(testPath(SERVED_STORE_CLIENT_PATH),
                         {origin.value_or(m_served.origin()).toString(), token, m_cache, tillsOwner});
        // False if the process does not start within 10 seconds or does not say "ready" within 20
        // more. The wait runs the event loop, through which the output is delivered.
        return m_process->waitForStarted(10000) && QTest::qWaitFor([this] { return m_ready; }, 20000);
    }
    void send(const QString& command) { m_process->write((command + QLatin1Char('\n')).toUtf8()); }
    // SIGKILL, as a power cut would.
    void kill()
    {
        stop();
        // Cleared so that a later start on this object waits for the new process to say "ready".
        m_ready = false;
    }

    // Compares with the latest number reported for the path. An unseen path counts as -1, so n
    // should not be negative.
    bool sees(const QString& path, qint64 n) const { return m_seen.value(path, -1) == n; }
    // Numbers are kept in a set, so a line repeated for the same write is counted once.
    int queued() const { return int(m_queued.size()); }
    int done() const { return int(m_done.size()); }
    bool anyRejected() const { return m_rejected; }

private:
    // What the program said before it ended is heard; a process not reaped within the wait
    // reports the rest as it goes, to no one.
    void stop()
    {
        // Makes a second call harmless: the destructor runs this again after kill.
        if (!m_process)
            return;
        m_process->kill();
        // Waiting also delivers output still in the pipe, so the "done" lines printed just before
        // the end are counted.
        m_process->waitForFinished(5000);
        // Must come before the reset, which empties the pointer the connected lambda reads.
        QObject::disconnect(m_output);
        m_process.reset();
    }

    // Turns one line into state: "seen orders/o1 2" stores 2 under orders/o1, "done 3" adds 3 to
    // the finished writes. Lines of another form are ignored.
    void heard(const QString& line)
    {
        static const QRegularExpression seen(QStringLiteral("^seen (\\S+) (-?\\d+)$"));
        if (line == QLatin1String("ready"))
            m_ready = true;
        else if (const auto match = seen.match(line); match.hasMatch())
            m_seen.insert(match.captured(1), match.captured(2).toLongLong());
        else if (line.startsWith(QLatin1String("queued ")))
            m_queued.insert(line.mid(7).toInt());
        else if (line.startsWith(QLatin1String("done ")))
            m_done.insert(line.mid(5).toInt());
        else if (line.startsWith(QLatin1String("rejected ")))
            m_rejected = true;
    }

    ServedStoreFixture& m_served;
    QString m_cache;
    std::unique_ptr<QProcess> m_process;
    QMetaObject::Connection m_output;
    QByteArray m_typed;
    bool m_ready = false;
    QHash<QString, qint64> m_seen;
    std::set<int> m_queued;
    std::set<int> m_done;
    bool m_rejected = false;
};

}  // namespace

// Two tills as two programs, each with its own cache, on one store of record served by the
// local cloud.
class TestServedTills : public QObject
{
    Q_OBJECT

    std::unique_ptr<ServedStoreFixture> m_served;
    QTemporaryDir m_folder;

    // Reads the store of record itself, with no till or network link in between.
    std::optional<QVariantMap> stored(const QString& path)
    {
        const std::optional<StoredDocument> document = awaitTask(m_served->cloud().store()->getDocument(path));
        return document ? std::optional<QVariantMap>(document->data) : std::nullopt;
    }
    qint64 storedCount(const QString& collection)
    {
        QuerySpec spec;
        spec.path = QStringLiteral("users/") + tillsOwner + QLatin1Char('/') + collection;
        return awaitTask(m_served->cloud().store()->count(spec));
    }
    // Reads the running count kept beside a collection; a missing tally document counts as 0.
    qint64 tally(const QString& collection)
    {
        const auto found = stored(QStringLiteral("users/%1/tallies/%2").arg(tillsOwner, collection));
        return found ? found->value("count").toLongLong() : 0;
    }

private slots:
    void initTestCase() { m_served = std::make_unique<ServedStoreFixture>(Clock::system()); }

    void aBillAndAnOrderReachTheOtherTill()
    {
        Till a(*m_served, m_folder.filePath("a1.sqlite"));
        Till b(*m_served, m_folder.filePath("b1.sqlite"));
        QVERIFY(a.start());
        QVERIFY(b.start());
        b.send("listen bills");
        b.send("listen orders");
        a.send("write bills/b1 250");
        a.send("write orders/o1 2");
        // The second till was never told these values, so seeing them means they came through the
        // cloud.
        QVERIFY(QTest::qWaitFor([&] { return b.sees("bills/b1", 250) && b.sees("orders/o1", 2); }, 30000));
        QVERIFY(!a.anyRejected());
    }

    void aTillCutOffWritesAndBothConvergeWithEveryWriteOnce()
    {
        // Stands between the first till and the cloud. The second till connects directly, so a cut
        // affects one side only.
        CuttableNetwork network(m_served->origin());
        Till a(*m_served, m_folder.filePath("a2.sqlite"));
        Till b(*m_served, m_folder.filePath("b2.sqlite"));
        QVERIFY(a.start(network.origin()));
        QVERIFY(b.start());
        a.send("listen cuts");
        b.send("listen cuts");
        a.send("write cuts/before 100");
        // Both must see one write before the cut, so that the listens are known to work.
        QVERIFY(QTest::qWaitFor([&] { return a.sees("cuts/before", 100) && b.sees("cuts/before", 100); }, 30000));

        network.cut();
        a.send("writes 4 cuts");
        b.send("write cuts/other 7");
        // Five queued are the write made before the cut plus the four made during it. The other
        // till's single write finishes, as its connection is untouched.
        QVERIFY(QTest::qWaitFor([&] { return a.queued() == 5 && b.done() == 1; }, 30000));
        QTest::qWait(1500);   // the cut till tries and fails meanwhile
        // Still just the write from before the cut, and the first of the four is absent from the
        // store.
        QCOMPARE(a.done(), 1);
        QVERIFY(!stored(QStringLiteral("users/%1/cuts/w00000").arg(tillsOwner)));

        network.restore();
        const QStringList all{"cuts/before", "cuts/other", "cuts/w00000", "cuts/w00001", "cuts/w00002", "cuts/w00003"};
        const auto converged = [&](const Till& till) {
            return std::all_of(all.begin(), all.end(), [&](const QString& path) {
                // The expected number follows from the path: 100 and 7 for the two single writes,
                // otherwise the last digit, so cuts/w00003 must show 3.
                return till.sees(path, path == "cuts/before" ? 100 : path == "cuts/other" ? 7 : path.right(1).toLongLong());
            });
        };
        QVERIFY(QTest::qWaitFor([&] { return converged(a) && converged(b); }, 90000));
        QCOMPARE(a.done(), 5);
        QCOMPARE(storedCount("cuts"), 6);
        // Only the four from the "writes" command are tallied, not the two single ones. A write
        // applied twice would land on the same path and leave six documents, so the tally is
        // needed to check for it.
        QCOMPARE(tally("cuts"), 4);
        QVERIFY(!a.anyRejected());
        QVERIFY(!b.anyRejected());
    }

    void aKilledTillLosesNothingItQueued()
    {
        const QString cache = m_folder.filePath("a3.sqlite");
        auto a = std::make_unique<Till>(*m_served, cache);
        QVERIFY(a->start());
        a->send("writes 120 attendance");
        // Waits until all 120 are queued and at least 10 are through, so the kill falls while the
        // queue is being emptied.
        QVERIFY(QTest::qWaitFor([&] { return a->queued() == 120 && a->done() >= 10; }, 60000));
        // Read before the kill, because stopping still hears remaining output and could raise the
        // number.
        const int doneBefore = a->done();
        a->kill();
        QVERIFY(doneBefore < 120);   // killed mid-writes

        // The same cache again: the rest of the queue goes, nothing twice.
        a = std::make_unique<Till>(*m_served, cache);
        // No write command is sent this time, so whatever still arrives comes from the cache file.
        QVERIFY(a->start());
        // Waits for at least 120 so that an overshoot ends the wait at once and then fails the
        // exact comparison below.
        QVERIFY(QTest::qWaitFor([&] { return storedCount("attendance") == 120 && tally("attendance") >= 120; }, 120000));
        // Leaves time for a surplus write to arrive before the exact counts are taken.
        QTest::qWait(500);
        QCOMPARE(storedCount("attendance"), 120);
        QCOMPARE(tally("attendance"), 120);
    }
};

QTEST_GUILESS_MAIN(TestServedTills)
#include "tst_served_tills.moc"
