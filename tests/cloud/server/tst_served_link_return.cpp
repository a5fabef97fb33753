/*
 * Checks how quickly a queued write gets through once a cut network is back. The client's link is
 * pointed at a network that can be cut between it and the served store: one write goes through
 * first, a second is queued during the cut, and the time from the network's return to that write's
 * completion is measured. Time is the fake clock's, moved on in small steps, so half a minute of
 * outage costs far less real time.
 */
#include "cloud_database.h"
#include "network_store_link.h"
#include "store/document_store_thread.h"

#include "core/data/db/database.h"
#include "support/cuttable_network.h"
#include "support/database_test_support.h"
#include "support/fake_clock.h"
#include "support/served_store_fixture.h"
#include "support/task_probe.h"

#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {

const QString returnOwner = QStringLiteral("ownerR");

// Moves the fake clock on by `by` in small steps, letting the network work between them.
void passTime(FakeClock& clock, std::chrono::milliseconds by, const std::function<bool()>& done = {})
{
    // The condition is tested before each step, so the wait ends at most one step late. Without a
    // condition the full time passes: 30s is 1500 steps, each with a real millisecond or more for
    // sockets and events.
    for (std::chrono::milliseconds passed{0}; passed < by && !(done && done()); passed += 20ms) {
        clock.advance(20ms);
        QTest::qWait(1);
    }
}

}  // namespace

// A till whose network to the serving machine was cut for a long while is back soon after the
// network returns: what it queued meanwhile reaches the store within a few seconds.
class TestServedLinkReturn : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;

private slots:
    void queuedWriteReachesTheStoreSoonAfterALongCut_data()
    {
        QTest::addColumn<bool>("listening");
        QTest::newRow("writes only") << false;
        QTest::newRow("with a live listen") << true;
    }
    void queuedWriteReachesTheStoreSoonAfterALongCut()
    {
        QFETCH(bool, listening);
        FakeClock clock;
        ServedStoreFixture served(clock);
        CuttableNetwork network(served.origin());
        const QString token = served.idTokenFor(returnOwner, QStringLiteral("owner.r@quelmo.test"));
        auto link = std::make_shared<NetworkStoreLink>(
            network.origin(), served.http(), [token]() -> QCoro::Task<std::optional<QString>> { co_return token; }, clock);
        // The row's flag becomes 0 or 1 in the file name, so the second row does not open the
        // cache the first one left.
        const Database db(CloudDatabase::open(m_folder.filePath(QStringLiteral("cache%1.sqlite").arg(listening)), link, clock));
        const QString root = QStringLiteral("users/") + returnOwner + QStringLiteral("/returns/");
        std::optional<StreamSubscription> listen;
        if (listening)
            listen = db.collection(root.chopped(1)).snapshots().listen(nullptr, [](const QuerySnapshot&) {});

        // Proves the link works before the cut, so that a later failure can be laid to the return.
        TaskProbe<void> before(db.doc(root + "before").set({{"n", 1}}));
        passTime(clock, 10s, [&] { return before.isDone(); });
        QVERIFY2(before.hasValue(), qPrintable(before.errorText()));

        network.cut();
        TaskProbe<void> queued(db.doc(root + "after").set({{"n", 2}}));
        passTime(clock, 30s);
        QVERIFY(!queued.isDone());

        network.restore();
        const Timestamp back = clock.now();
        passTime(clock, 20s, [&] { return queued.isDone(); });
        QVERIFY(queued.isDone());
        QVERIFY2(queued.hasValue(), qPrintable(queued.errorText()));
        // Microseconds of fake time divided by 1000. The wait above allows 20 s though the limit
        // is 5 s, so a slow return is reported with its length.
        const qint64 took = (clock.now().microsecondsSinceEpoch() - back.microsecondsSinceEpoch()) / 1000;
        qInfo().noquote() << QStringLiteral("the queued write reached the store %1 ms after the network returned").arg(took);
        QVERIFY2(took <= 5000, qPrintable(QString::number(took)));
        const std::optional<StoredDocument> stored = awaitTask(served.cloud().store()->getDocument(root + "after"));
        QVERIFY(stored);
        QCOMPARE(stored->data.value("n").toLongLong(), qint64(2));
        if (listen)
            listen->cancel();
    }
};

QTEST_GUILESS_MAIN(TestServedLinkReturn)
#include "tst_served_link_return.moc"
