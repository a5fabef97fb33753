// The retention periods, the cut-off and the clean-up of old bills and expenses: pages of 450,
// only for the store's owner and only when the device's settings allow it.
#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "core/data/db/write_batch.h"
#include "core/services/retention/data_retention_service.h"
#include "support/database_test_support.h"
#include "support/fake_clock.h"
#include "support/fake_signed_in_user.h"
#include "support/forwarding_engine.h"

#include <QTest>

namespace {

// Counts the queries and document reads that reach the store.
class CountingEngine final : public ForwardingEngine
{
public:
    using ForwardingEngine::ForwardingEngine;
    // Goes up by one for each query or document fetch, however many documents come back. Tests set
    // it to 0 after filling the store, so that just the clean-up is counted.
    int reads = 0;

    QCoro::Task<QuerySnapshot> getQuery(QuerySpec spec, Source source) override
    {
        // Counted before forwarding, so a read that then fails is counted too.
        ++reads;
        return ForwardingEngine::getQuery(std::move(spec), source);
    }
    QCoro::Task<DocumentSnapshot> getDocument(DocumentReference reference, Source source) override
    {
        ++reads;
        return ForwardingEngine::getDocument(std::move(reference), source);
    }
};

// The LL makes the whole product 64 bits wide; a day is 86,400,000,000 microseconds, which does
// not fit in 32 bits.
constexpr qint64 dayMicros = 24LL * 60 * 60 * 1000 * 1000;

// A signed-in owner with a cloud database and a clock, new for each test. The order of the members
// matters: the cloud is built from the clock, the database from both and the active store from the
// database, so each must come after what it uses.
struct Store
{
    FakeClock clock;
    std::shared_ptr<CountingEngine> cloud = std::make_shared<CountingEngine>(clock);
    AppDatabase database{clock, cloud};
    ActiveStoreManager activeStore{database};
    FakeSignedInUser user;

    Store()
    {
        // The same id is part of the path that add() and countOf() use, so the documents they
        // handle belong to this user's own store.
        user.uid = QStringLiteral("owner1");
        activeStore.setSignedInUserSource(&user);
    }

    // Goes straight to the cloud engine, so that filling and counting do not depend on which store
    // is active.
    Database db() const { return Database(cloud); }

    // `count` documents created `ageMicros` before now.
    void add(const QString& collection, int count, qint64 ageMicros)
    {
        const Timestamp created = Timestamp::fromMicroseconds(clock.now().microsecondsSinceEpoch() - ageMicros);
        // Writes at most 400 documents in one batch: 1000 go in as 400, 400 and 200. A count of 0
        // commits nothing.
        for (int start = 0; start < count; start += 400) {
            WriteBatch batch = db().batch();
            for (int index = start; index < std::min(count, start + 400); ++index)
                batch.set(db().collection(QStringLiteral("users/owner1/") + collection).doc(),
                          {{QStringLiteral("createdAt"), QVariant::fromValue(created)}});
            awaitTask(batch.commit());
        }
    }
    int countOf(const QString& collection)
    {
        // This query raises `reads` as well, so a test must check that number before it counts
        // documents.
        return int(awaitTask(db().collection(QStringLiteral("users/owner1/") + collection).get()).size());
    }
    CleanupResult clean(RetentionSettings settings)
    {
        // The settings are fixed when the service is built, so each call makes a new one. The
        // documents stay in the cloud between calls, which lets a test clean the same store
        // several times.
        const DataRetentionService service(database, activeStore, clock, settings);
        return awaitTask(service.cleanupExpiredData());
    }
};

RetentionSettings allowed(qint64 days)
{
    return {days, true};
}

}

class TestDataRetention : public QObject
{
    Q_OBJECT
private slots:
    void fromDays_data()
    {
        QTest::addColumn<qint64>("days");
        QTest::addColumn<RetentionPeriod>("period");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("description");
        QTest::newRow("30") << qint64(30) << RetentionPeriod::days30 << "Keep 30 days" << "Recommended for daily operations";
        QTest::newRow("90") << qint64(90) << RetentionPeriod::days90 << "Keep 90 days" << "Good for quarterly reports";
        QTest::newRow("365") << qint64(365) << RetentionPeriod::year1 << "Keep 1 year" << "Required for GST filing";
        QTest::newRow("-1") << qint64(-1) << RetentionPeriod::forever_ << "Keep forever" << "High storage usage";
        // A number that is none of the four periods is shown as 90 days. That affects the label
        // and description, not the clean-up, which takes 60 as 60 days and deletes nothing for 0.
        QTest::newRow("60") << qint64(60) << RetentionPeriod::days90 << "Keep 90 days" << "Good for quarterly reports";
        QTest::newRow("0") << qint64(0) << RetentionPeriod::days90 << "Keep 90 days" << "Good for quarterly reports";
    }
    void fromDays()
    {
        QFETCH(qint64, days);
        QFETCH(RetentionPeriod, period);
        QFETCH(QString, label);
        QFETCH(QString, description);
        QCOMPARE(RetentionPeriods::fromDays(days), period);
        QCOMPARE(RetentionPeriods::label(period), label);
        QCOMPARE(RetentionPeriods::description(period), description);
    }

    void theCutoffIsTheStoredDaysExactly_data()
    {
        QTest::addColumn<qint64>("days");
        QTest::addColumn<int>("deleted");
        // One bill a second older than the days and one a second younger.
        QTest::newRow("30") << qint64(30) << 1;
        QTest::newRow("60") << qint64(60) << 1;
        QTest::newRow("180") << qint64(180) << 1;
        QTest::newRow("365") << qint64(365) << 1;
        QTest::newRow("0 deletes nothing") << qint64(0) << 0;
        QTest::newRow("-1 deletes nothing") << qint64(-1) << 0;
    }
    void theCutoffIsTheStoredDaysExactly()
    {
        QFETCH(qint64, days);
        QFETCH(int, deleted);
        Store store;
        // For 0 and -1 the bills are placed around one day instead, so their ages stay positive.
        // With 30 days, one bill is 30 days and a second old and the other 30 days less a second.
        const qint64 age = std::max<qint64>(days, 1) * dayMicros;
        store.add(QStringLiteral("bills"), 1, age + 1000000);
        store.add(QStringLiteral("bills"), 1, age - 1000000);
        store.cloud->reads = 0;
        const CleanupResult result = store.clean(allowed(days));
        QCOMPARE(result.billsDeleted, deleted);
        // With no period to apply, the clean-up must stop before it asks the store anything, not
        // just find nothing to delete.
        if (days <= 0)
            QCOMPARE(store.cloud->reads, 0);
        QCOMPARE(store.countOf(QStringLiteral("bills")), 2 - deleted);
    }

    void aBacklogGoesInPagesOf450()
    {
        Store store;
        store.add(QStringLiteral("bills"), 1000, 100 * dayMicros);
        store.add(QStringLiteral("expenses"), 3, 100 * dayMicros);
        store.add(QStringLiteral("bills"), 5, 10 * dayMicros);
        // One run removes at most one page from each collection, so a backlog needs several runs:
        // 1000 old bills go as 450, 450 and 100. The 3 expenses fit in the first run, and the 5
        // recent bills are left.
        QCOMPARE(store.clean(allowed(30)), (CleanupResult{450, 3}));
        QCOMPARE(store.clean(allowed(30)), (CleanupResult{450, 0}));
        QCOMPARE(store.clean(allowed(30)), (CleanupResult{100, 0}));
        QCOMPARE(store.clean(allowed(30)), (CleanupResult{0, 0}));
        QCOMPARE(store.countOf(QStringLiteral("bills")), 5);
    }

    void aBillExactlyAtTheCutoffStays()
    {
        Store store;
        // The clock does not move by itself, so an age of exactly 30 days can be hit. That bill
        // stays, and one a single microsecond older goes.
        store.add(QStringLiteral("bills"), 1, 30 * dayMicros);
        store.add(QStringLiteral("bills"), 1, 30 * dayMicros + 1);
        QCOMPARE(store.clean(allowed(30)).billsDeleted, 1);
        QCOMPARE(store.countOf(QStringLiteral("bills")), 1);
    }

    void noActiveStoreReadsNothing()
    {
        Store store;
        store.add(QStringLiteral("bills"), 2, 100 * dayMicros);
        // The old bills are still there under owner1, so zero reads show that the clean-up stopped
        // for lack of a user and not for lack of bills.
        store.user.uid.reset();
        store.cloud->reads = 0;
        QCOMPARE(store.clean(allowed(30)), CleanupResult{});
        QCOMPARE(store.cloud->reads, 0);
    }

    void nothingIsDeletedUnlessAllowed_data()
    {
        QTest::addColumn<std::optional<qint64>>("days");
        QTest::addColumn<bool>("autoCleanup");
        QTest::addColumn<QString>("storeId");
        QTest::addColumn<QString>("ownerUid");
        QTest::addColumn<int>("deleted");
        QTest::newRow("the owner's own store") << std::optional<qint64>(30) << true << QString() << QString() << 2;
        QTest::newRow("a chosen store the user owns") << std::optional<qint64>(30) << true << "store9" << "owner1" << 2;
        // A missing period is not replaced by a default: without a stored choice the clean-up
        // deletes nothing.
        QTest::newRow("no stored period") << std::optional<qint64>() << true << QString() << QString() << 0;
        QTest::newRow("clean-up not switched on") << std::optional<qint64>(30) << false << QString() << QString() << 0;
        // Differs from the other store9 row just in the owner. The signed-in user is owner1 in
        // both, so here the chosen store belongs to someone else and its bills stay.
        QTest::newRow("a member of another owner's store") << std::optional<qint64>(30) << true << "store9" << "other" << 0;
    }
    void nothingIsDeletedUnlessAllowed()
    {
        QFETCH(std::optional<qint64>, days);
        QFETCH(bool, autoCleanup);
        QFETCH(QString, storeId);
        QFETCH(QString, ownerUid);
        QFETCH(int, deleted);
        Store store;
        QString collectionBase = QStringLiteral("users/owner1/");
        if (!storeId.isEmpty()) {
            store.activeStore.setChosenStoreId(storeId);
            // Records who owns the chosen store. It has to be in place before the clean-up runs,
            // because the two store9 rows get their different outcomes from this field alone.
            awaitTask(store.db().doc(QStringLiteral("users/") + storeId).set({{QStringLiteral("ownerUid"), ownerUid}}));
            collectionBase = QStringLiteral("users/") + storeId + QLatin1Char('/');
        }
        const Timestamp old = Timestamp::fromMicroseconds(store.clock.now().microsecondsSinceEpoch() - 100 * dayMicros);
        for (int index = 0; index < 2; ++index)
            awaitTask(store.db().collection(collectionBase + QStringLiteral("bills")).add(
                {{QStringLiteral("createdAt"), QVariant::fromValue(old)}}));
        QCOMPARE(store.clean({days, autoCleanup}).billsDeleted, deleted);
        // Counts what is left as well, so that the number reported must agree with what really
        // went.
        QCOMPARE(int(awaitTask(store.db().collection(collectionBase + QStringLiteral("bills")).get()).size()), 2 - deleted);
    }
};

QTEST_GUILESS_MAIN(TestDataRetention)
#include "tst_data_retention.moc"
