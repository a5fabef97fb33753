#include "embedded_cloud_database.h"
#include "network_store_link.h"
#include "store/document_store_thread.h"

#include "core/data/db/database.h"
#include "support/clock_runs.h"
#include "support/cuttable_network.h"
#include "support/database_test_support.h"
#include "support/fake_clock.h"
#include "support/served_store_fixture.h"
#include "support/task_probe.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {

const QString endOwner = QStringLiteral("ownerE");
const QString projectId = QStringLiteral("quelmo-local");

// A writer whose frame holds the database while its write waits, as a feature's coroutine does.
QCoro::Task<> writeHolding(Database db, QString path)
{
    const DocumentReference document = db.doc(path);
    QCoro::Task<> write = document.set({{"n", 2}});
    co_await std::move(write);
}

}  // namespace

// A program that ends with a write still queued leaves it on the device: the link it had never
// reaches the store again (whatever answers on its port then is the next program's cloud, and
// what the link asked for its token is gone), and whoever waits on the write is told at once.
class TestServedLinkEnd : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;

private slots:
    void queuedWriteStaysOnTheDeviceWhenTheProgramEnds_data()
    {
        QTest::addColumn<bool>("quitting");
        QTest::newRow("the database plugin goes") << false;
        QTest::newRow("the application quits") << true;
    }
    void queuedWriteStaysOnTheDeviceWhenTheProgramEnds()
    {
        QFETCH(bool, quitting);
        FakeClock clock;
        ServedStoreFixture served(clock);
        CuttableNetwork network(served.origin());
        const QString token = served.idTokenFor(endOwner, QStringLiteral("owner.e@quelmo.test"));
        const auto ended = std::make_shared<bool>(false);
        const auto askedAfterEnd = std::make_shared<int>(0);
        auto link = std::make_shared<NetworkStoreLink>(
            network.origin(), served.http(),
            [token, ended, askedAfterEnd]() -> QCoro::Task<std::optional<QString>> {
                if (*ended)
                    ++*askedAfterEnd;
                co_return token;
            },
            clock);
        const QString folder = m_folder.filePath(QString::number(quitting));
        auto plugin = std::make_unique<EmbeddedCloudDatabase>(folder, projectId, [link] { return link; }, clock);
        const QString root = QStringLiteral("users/") + endOwner + QStringLiteral("/ends/");

        std::optional<TaskProbe<void>> left;
        {
            const Database db(plugin->database());
            StreamSubscription listen = db.collection(root.chopped(1)).snapshots().listen(nullptr, [](const QuerySnapshot&) {});
            TaskProbe<void> before(db.doc(root + "before").set({{"n", 1}}));
            ClockRuns::pass(clock, 10s, [&] { return before.isDone(); });
            QVERIFY2(before.hasValue(), qPrintable(before.errorText()));

            network.cut();
            left.emplace(writeHolding(db, root + "left"));
            ClockRuns::pass(clock, 2s);
            QVERIFY(!left->isDone());
            listen.cancel();
        }
        link.reset();

        // Only the waiting writer holds the database now, as at the end of a program.
        *ended = true;
        if (quitting)
            QVERIFY(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection));
        else
            plugin.reset();
        QVERIFY(left->isDone());
        QVERIFY(left->failedWith<DatabaseError>());

        // The port answers again, as it would for the next program's cloud.
        network.restore();
        ClockRuns::pass(clock, 30s);
        QCOMPARE(*askedAfterEnd, 0);
        QVERIFY(!awaitTask(served.cloud().store()->getDocument(root + "left")));
        plugin.reset();

        // The next start sends it.
        auto next = std::make_unique<EmbeddedCloudDatabase>(
            folder, projectId, [&] { return served.linkAs(endOwner, QStringLiteral("owner.e@quelmo.test"), clock); }, clock);
        const Database again(next->database());
        TaskProbe<void> drained(again.waitForPendingWrites());
        ClockRuns::pass(clock, 20s, [&] { return drained.isDone(); });
        QVERIFY2(drained.hasValue(), qPrintable(drained.errorText()));
        const std::optional<StoredDocument> stored = awaitTask(served.cloud().store()->getDocument(root + "left"));
        QVERIFY(stored);
        QCOMPARE(stored->data.value("n").toLongLong(), qint64(2));
    }
};

QTEST_GUILESS_MAIN(TestServedLinkEnd)
#include "tst_served_link_end.moc"
