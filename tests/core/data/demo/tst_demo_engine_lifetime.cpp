#include "core/data/app_database.h"
#include "core/data/db/app_field_value.h"
#include "core/data/demo/local_demo_database.h"
#include "support/database_test_support.h"
#include "support/fake_clock.h"
#include "support/task_probe.h"

#include <QTest>
#include <memory>

// A demo database dropped while writes are still queued on it: each write fails cleanly, and
// nothing of the database or its clock is touched afterwards.
class TestDemoEngineLifetime : public QObject
{
    Q_OBJECT

    // One write of the kind named: a set, a batch commit, a transaction (which stamps nothing, but
    // times its handler on the clock) or a wait for pending writes.
    static QCoro::Task<> startWrite(const QString& kind, const Database& db, const DocumentReference& reference,
                                    const QVariantMap& data)
    {
        if (kind == "set")
            return reference.set(data);
        if (kind == "batch") {
            WriteBatch batch = db.batch();
            batch.set(reference, data);
            return batch.commit();
        }
        // The handler holds nothing of the database: what keeps it alive is the caller's choice.
        if (kind == "transaction")
            return db.runTransaction([](Transaction&) -> QCoro::Task<> { co_return; });
        return db.waitForPendingWrites();
    }

private slots:
    void droppedWithWritesNobodyAwaits_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("set") << "set";
        QTest::newRow("batch") << "batch";
        QTest::newRow("transaction") << "transaction";
        QTest::newRow("pending writes") << "pending";
    }

    void droppedWithWritesNobodyAwaits()
    {
        QFETCH(QString, kind);
        auto clock = std::make_unique<FakeClock>();
        auto engine = LocalDemoDatabase::create(*clock);
        // One write is watched so that its outcome can be checked; the other is dropped at once.
        std::optional<TaskProbe<void>> watched;
        {
            const Database db(engine);
            const DocumentReference reference = db.doc("docs/d");
            const QVariantMap data{{"v", 1}};
            watched.emplace(startWrite(kind, db, reference, data));
            (void)startWrite(kind, db, reference, data);
        }
        const std::weak_ptr<LocalDemoDatabase> weak = engine;
        engine.reset();
        QVERIFY(weak.expired());
        clock.reset();

        QTRY_VERIFY(watched->isDone());
        QCOMPARE(watched->errorText(), QString("This demo session has ended."));
        QCoreApplication::processEvents();
    }

    // The write's caller holds the database (a suspended coroutine's reference), so it outlives
    // its owner and the owner's clock: its turn comes later and fails without reading the clock.
    void ownerGoesWhileAReferenceHoldsTheDatabase_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("set") << "set";
        QTest::newRow("batch") << "batch";
        QTest::newRow("transaction") << "transaction";
    }

    void ownerGoesWhileAReferenceHoldsTheDatabase()
    {
        QFETCH(QString, kind);
        auto clock = std::make_unique<FakeClock>();
        auto owner = std::make_unique<AppDatabase>(*clock, nullptr);
        const Database db(owner->beginDemo());
        const DocumentReference reference = db.doc("docs/d");
        const QVariantMap data{{"at", AppFieldValue::serverTimestamp(db)}};
        TaskProbe<void> queued(startWrite(kind, db, reference, data));
        owner.reset();
        clock.reset();

        QTRY_VERIFY(queued.isDone());
        QCOMPARE(queued.errorText(), QString("This demo session has ended."));
        QCoreApplication::processEvents();
    }

    void writeStartedBeforeTheDropCompletes()
    {
        FakeClock clock;
        auto engine = LocalDemoDatabase::create(clock);
        const DocumentReference reference = Database(engine).doc("docs/d");
        TaskProbe<void> first(reference.set({{"v", 1}}));
        QTRY_VERIFY(first.isDone());
        QVERIFY(!first.hasError());
        // A reference keeps the database: its queued write still lands.
        TaskProbe<void> second(reference.set({{"v", 2}}));
        engine.reset();
        QTRY_VERIFY(second.isDone());
        QVERIFY(!second.hasError());
        QCOMPARE(awaitTask(reference.get()).data()->value("v").toLongLong(), 2);
    }
};

QTEST_GUILESS_MAIN(TestDemoEngineLifetime)
#include "tst_demo_engine_lifetime.moc"
