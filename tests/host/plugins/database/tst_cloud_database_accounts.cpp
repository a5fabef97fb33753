#include "cloud_database.h"
#include "network_store_link.h"

#include "core/data/db/database.h"
#include "core/data/db/database_sync_events.h"
#include "support/database_test_support.h"
#include "support/fake_clock.h"
#include "support/served_store_fixture.h"
#include "support/task_probe.h"
#include "support/test_link.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// One device that accounts sign in and out of, against a served store whose rules give each
// account its own tree (users/{uid}); the link to it can be cut.
struct SharedDevice
{
    explicit SharedDevice(FakeClock& clock) : clock(clock), served(clock)
    {
        auto network = std::make_shared<NetworkStoreLink>(
            served.origin(), served.http(),
            [this]() -> QCoro::Task<std::optional<QString>> {
                if (signedIn.isEmpty())
                    co_return std::nullopt;
                co_return served.idTokenFor(signedIn, signedIn + QStringLiteral("@quelmo.test"));
            },
            clock);
        network->setAccountSource([this] { return signedIn; });
        link = std::make_shared<TestLink>(network, clock);
        open();
    }
    ~SharedDevice()
    {
        // The client and its link go before the cloud they reach.
        database.reset();
        link.reset();
    }

    // The program starts (again) on the device's cache.
    void open()
    {
        database.reset();
        database = CloudDatabase::open(folder.filePath(QStringLiteral("cache.sqlite")), link, clock);
        rejections = std::make_unique<QSignalSpy>(database->syncEvents(), &DatabaseSyncEvents::writeRejected);
    }
    QCoro::Task<> note(const QString& uid, const QString& text)
    {
        return Database(database).doc(QStringLiteral("users/%1/notes/n").arg(uid)).set({{"text", text}});
    }
    std::optional<QString> stored(const QString& uid)
    {
        const std::optional<StoredDocument> document =
            awaitTask(served.cloud().store()->getDocument(QStringLiteral("users/%1/notes/n").arg(uid)));
        return document ? std::optional<QString>(document->data.value("text").toString()) : std::nullopt;
    }
    // Runs the clients' tries on the clock until `done` holds; false after five seconds.
    template <typename Condition>
    bool waitFor(Condition done)
    {
        return QTest::qWaitFor([&] {
            clock.advance(1s);
            return done();
        }, 5000);
    }

    FakeClock& clock;
    ServedStoreFixture served;
    QTemporaryDir folder;
    QString signedIn;
    std::shared_ptr<TestLink> link;
    std::shared_ptr<CloudDatabase> database;
    std::unique_ptr<QSignalSpy> rejections;
};

}  // namespace

// A write queued on a device is its account's: sent only under that account's token.
class CloudDatabaseAccountsTest : public QObject
{
    Q_OBJECT

private slots:
    void aSignedOutAccountsWritesWaitForItsReturn_data();
    void aSignedOutAccountsWritesWaitForItsReturn();

private:
    FakeClock m_clock{Timestamp::fromMicroseconds(1797304564123456)};
};

void CloudDatabaseAccountsTest::aSignedOutAccountsWritesWaitForItsReturn_data()
{
    QTest::addColumn<bool>("restart");
    QTest::newRow("same run") << false;
    QTest::newRow("program started again") << true;
}

// The cook's write made offline outlives the sign-out on the device; the manager's writes go
// on meanwhile, and the cook's goes once the cook signs in again, refused by nobody.
void CloudDatabaseAccountsTest::aSignedOutAccountsWritesWaitForItsReturn()
{
    QFETCH(bool, restart);
    SharedDevice device(m_clock);
    device.signedIn = QStringLiteral("cook");
    device.link->cut();
    TaskProbe<void> cooks(device.note(QStringLiteral("cook"), QStringLiteral("dal ready")));
    QTest::qWait(0);
    QCOMPARE(device.database->pendingWriteCount(), 1);

    device.signedIn.clear();
    if (restart)
        device.open();
    device.signedIn = QStringLiteral("manager");
    device.link->restore();
    TaskProbe<void> managers(device.note(QStringLiteral("manager"), QStringLiteral("stock counted")));
    QVERIFY(device.waitFor([&] { return managers.isDone(); }));
    QVERIFY2(!managers.hasError(), qPrintable(managers.errorText()));
    QCOMPARE(device.stored(QStringLiteral("manager")), std::optional<QString>("stock counted"));
    QCOMPARE(device.stored(QStringLiteral("cook")), std::nullopt);
    QCOMPARE(device.database->pendingWriteCount(), 1);
    // What the manager waits for is the manager's own.
    TaskProbe<void> drained(Database(device.database).waitForPendingWrites());
    QVERIFY(device.waitFor([&] { return drained.isDone(); }));

    device.signedIn = QStringLiteral("cook");
    QVERIFY(device.waitFor([&] { return device.database->pendingWriteCount() == 0; }));
    QCOMPARE(device.stored(QStringLiteral("cook")), std::optional<QString>("dal ready"));
    QCOMPARE(device.rejections->count(), 0);
    if (!restart)
        QVERIFY2(cooks.isDone() && !cooks.hasError(), qPrintable(cooks.errorText()));
}

QTEST_GUILESS_MAIN(CloudDatabaseAccountsTest)
#include "tst_cloud_database_accounts.moc"
