/*
 * Checks which store the app works on as the demo, a chosen store and the signed-in user come and
 * go, and which database it is handed meanwhile. Each test gets a new context over an in-memory
 * engine that takes the place of the cloud. The active store and the database come from that one
 * context, so starting or ending a demo on the database changes the ID and path the active store
 * gives. The later tests cover the demo's own life: what it refuses, that there is one at a time,
 * and that its data ends with it.
 */
#include "app/app_context_parts.h"
#include "core/data/demo/local_demo_database.h"
#include "support/database_test_support.h"
#include "support/fake_clock.h"
#include "support/fake_signed_in_user.h"
#include "support/memory_key_value_store.h"
#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"

#include <QTest>

using OptionalText = std::optional<QString>;
// The data tables below have columns of this type, and Qt Test passes them through the meta-type
// system, which has to know it.
Q_DECLARE_METATYPE(OptionalText)

class TestActiveStore : public QObject
{
    Q_OBJECT
private:
    // The clock and the key-value store live as long as the test object, while the cloud and the
    // context are made anew by init. The context comes last, so it is destroyed before the things
    // it was built from.
    FakeClock m_clock;
    MemoryKeyValueStore m_store;
    std::shared_ptr<LocalDemoDatabase> m_cloud;
    std::unique_ptr<AppContext> m_context;

private slots:
    void init()
    {
        m_cloud = LocalDemoDatabase::create(m_clock);
        m_context = std::make_unique<AppContext>(AppContext::Parts{m_clock, m_store, {}, m_cloud});
    }
    void cleanup() { m_context.reset(); }

    // The order is the demo, then the chosen store, then the signed-in user. A choice counts only
    // if it is not empty and, outside the demo, is not the demo's own ID: with "demo_restaurant"
    // left over and u1 signed in, the store is u1. With no ID the path is empty too, not a bare
    // "users/".
    void storeIdPrecedence_data()
    {
        QTest::addColumn<bool>("demo");
        QTest::addColumn<OptionalText>("chosen");
        QTest::addColumn<OptionalText>("signedIn");
        QTest::addColumn<OptionalText>("storeId");
        QTest::addColumn<QString>("basePath");
        const OptionalText none;
        const OptionalText demo = QStringLiteral("demo_restaurant");
        QTest::newRow("demo over a chosen store") << true << OptionalText("s1") << OptionalText("u1") << demo
                                                  << "users/demo_restaurant";
        QTest::newRow("chosen over the user") << false << OptionalText("s1") << OptionalText("u1")
                                              << OptionalText("s1") << "users/s1";
        QTest::newRow("empty choice is no choice") << false << OptionalText("") << OptionalText("u1")
                                                   << OptionalText("u1") << "users/u1";
        QTest::newRow("user alone") << false << none << OptionalText("u1") << OptionalText("u1") << "users/u1";
        QTest::newRow("a demo's choice left over is no choice") << false << demo << OptionalText("u1") << OptionalText("u1")
                                                                << "users/u1";
        QTest::newRow("a demo's choice left over, nobody signed in") << false << demo << none << none << "";
        QTest::newRow("the demo's choice in the demo") << true << demo << none << demo << "users/demo_restaurant";
        QTest::newRow("nobody signed in") << false << none << none << none << "";
        QTest::newRow("empty choice, nobody signed in") << false << OptionalText("") << none << none << "";
    }
    void storeIdPrecedence()
    {
        QFETCH(bool, demo);
        QFETCH(OptionalText, chosen);
        QFETCH(OptionalText, signedIn);
        QFETCH(OptionalText, storeId);
        QFETCH(QString, basePath);
        ActiveStoreManager& active = m_context->activeStore();
        FakeSignedInUser user;
        user.uid = signedIn;
        active.setSignedInUserSource(&user);
        active.setChosenStoreId(chosen);
        // Started after the choice and the user are set, so the demo has to win over values
        // already in place.
        if (demo)
            m_context->database().beginDemo();
        QCOMPARE(active.storeId(), storeId);
        QCOMPARE(active.basePath(), basePath);
    }

    // Nothing is chosen and no source for a signed-in user is set, so there is neither an ID nor a
    // path.
    void noCloudClientMeansNoStore()
    {
        ActiveStoreManager& active = m_context->activeStore();
        QCOMPARE(active.storeId(), OptionalText());
        QVERIFY(active.basePath().isEmpty());
    }

    // The same two references are used throughout and still give new answers, so callers may keep
    // them but should not keep the path or the database they return.
    void eachCallSeesTheCurrentState()
    {
        ActiveStoreManager& active = m_context->activeStore();
        AppDatabase& database = m_context->database();
        active.setChosenStoreId(QStringLiteral("s1"));
        QCOMPARE(active.basePath(), QStringLiteral("users/s1"));
        QCOMPARE(database.database(), Database(m_cloud));
        auto demo = database.beginDemo();
        QCOMPARE(active.basePath(), QStringLiteral("users/demo_restaurant"));
        QCOMPARE(database.database(), Database(demo));
        database.endDemo();
        // The choice made before the demo is in force again without being set a second time; the
        // demo covers it and does not replace it.
        QCOMPARE(active.basePath(), QStringLiteral("users/s1"));
        QCOMPARE(database.database(), Database(m_cloud));
    }

    // Outside a demo the call simply returns. In a demo it throws, and the name passed in opens
    // the message.
    void requireLive()
    {
        AppDatabase& database = m_context->database();
        database.requireLive(QStringLiteral("Printer access"));
        database.beginDemo();
        const auto error = errorOf([&] { database.requireLive(QStringLiteral("Printer access")); });
        QVERIFY(error);
        QCOMPARE(error->kind(), DatabaseError::Kind::State);
        QCOMPARE(error->message(),
                 QStringLiteral("Printer access is unavailable in the local demo. No external request was sent."));
    }

    // The refusal must leave the running session as it was: still the current one and still open.
    void secondDemoIsRefusedAndTheFirstKept()
    {
        AppDatabase& database = m_context->database();
        auto first = database.beginDemo();
        const auto error = errorOf([&] { database.beginDemo(); });
        QVERIFY(error);
        QCOMPARE(error->message(), QStringLiteral("A demo session is already active."));
        QCOMPARE(database.demoDatabase(), first);
        QVERIFY(!first->isClosed());
    }

    void endDemoClosesAndANewDemoStartsEmpty()
    {
        AppDatabase& database = m_context->database();
        auto first = database.beginDemo();
        // Awaited, so that the first demo really holds a bill when it ends; otherwise the last
        // check would prove nothing.
        awaitTask(Database(first).doc(QStringLiteral("users/demo_restaurant/bills/b1")).set({{"total", 10}}));
        database.endDemo();
        QVERIFY(!database.isDemo());
        // The demo is over at once for the database, but its engine may finish closing a little
        // later, hence the wait.
        QVERIFY(QTest::qWaitFor([&] { return first->isClosed(); }, 1000));
        // Ending a demo when none is running does nothing and raises no error.
        database.endDemo();
        QVERIFY(!database.isDemo());

        auto second = database.beginDemo();
        // The first engine is still held here, so a new one cannot get the same address and the
        // comparison is sound.
        QVERIFY(second != first);
        const DocumentSnapshot bill = awaitTask(database.database().doc(QStringLiteral("users/demo_restaurant/bills/b1")).get());
        QVERIFY(!bill.exists());
    }
};

QTEST_GUILESS_MAIN(TestActiveStore)
#include "tst_active_store.moc"
