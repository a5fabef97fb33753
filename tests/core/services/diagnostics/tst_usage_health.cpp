// Usage counters and their flush rules, the start record and the activity stamp.
#include "diagnostics_fixture.h"
#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"

#include <QTest>

using namespace std::chrono_literals;

namespace {

// A missing document comes back as an empty map, so isEmpty() in the tests below means that
// nothing has been written for u1.
QVariantMap usageOf(DiagnosticsFixture& f)
{
    return f.document("user_usage/u1").value_or(QVariantMap());
}

}

class TestUsageHealth : public QObject
{
    Q_OBJECT
private slots:
    void theFirstOperationFlushesTenSecondsLater()
    {
        DiagnosticsFixture f;
        f.signIn();
        UserUsageService& usage = f.context->diagnostics().usage;
        usage.trackRead();
        f.clock.advance(9s);
        QVERIFY(usageOf(f).isEmpty());
        // Nine seconds plus this one complete the ten-second wait. QTRY_COMPARE then keeps the
        // event loop running until the count shows, as the write need not be finished when
        // advance() returns.
        f.clock.advance(1s);
        QTRY_COMPARE(usageOf(f).value("firestoreReads").toLongLong(), 1);
        const QVariantMap first = usageOf(f);
        QCOMPARE(first.value("email").toString(), QString("owner@example.com"));
        QCOMPARE(first.value("isAdmin").toBool(), false);
        // A counter that never moved is left out of the document, not written as 0.
        QVERIFY(!first.contains("firestoreWrites"));
        QVERIFY(first.value("lastUpdated").canConvert<Timestamp>());

        // 49 within 30 seconds wait; the 50th flushes at once.
        for (int i = 0; i < 49; ++i)
            usage.trackWrite();
        f.clock.advance(5s);
        // Gives a flush that is already queued the chance to run. Without it the check below could
        // pass merely because the write had not been processed yet.
        QTest::qWait(0);
        QVERIFY(!usageOf(f).contains("firestoreWrites"));
        // After 49 writes this delete is the fiftieth operation, so the kinds count together
        // towards the flush, and no clock step is needed.
        usage.trackDelete();
        QTRY_COMPARE(usageOf(f).value("firestoreWrites").toLongLong(), 49);
        QCOMPARE(usageOf(f).value("firestoreDeletes").toLongLong(), 1);
        // Still 1 from the first flush: the second one must keep fields it has nothing new for.
        QCOMPARE(usageOf(f).value("firestoreReads").toLongLong(), 1);
    }

    void uploadBytesAloneNeverFlush()
    {
        DiagnosticsFixture f;
        f.signIn();
        UserUsageService& usage = f.context->diagnostics().usage;
        usage.trackRead();
        f.clock.advance(10s);
        QTRY_COMPARE(usageOf(f).value("firestoreReads").toLongLong(), 1);
        // Sixty uploads would pass the limit of 50 if they counted as operations. They only add up
        // bytes that wait for a flush caused by something else.
        for (int i = 0; i < 60; ++i)
            usage.trackStorageUpload(1024);
        f.clock.advance(5s);
        QTest::qWait(0);
        QVERIFY(!usageOf(f).contains("storageUploadBytes"));
        // With the 5 s before it, this makes 35 s since the last flush, so the single read below
        // sends at once and takes the waiting 61,440 bytes along.
        f.clock.advance(30s);
        usage.trackRead();
        QTRY_COMPARE(usageOf(f).value("storageUploadBytes").toLongLong(), 60 * 1024);
        QCOMPARE(usageOf(f).value("firestoreReads").toLongLong(), 2);
    }

    void nothingIsCountedInADemoOrWithoutAUser()
    {
        DiagnosticsFixture f;
        UserUsageService& usage = f.context->diagnostics().usage;
        usage.trackRead();
        f.clock.advance(10s);
        QTest::qWait(0);
        QVERIFY(usageOf(f).isEmpty());
        f.signIn();
        f.context->database().beginDemo();
        f.clock.advance(40s);
        // Sixty writes after 40 s meet both the count and the time rule, so only the running demo
        // can hold them back.
        usage.trackWrite(60);
        QTest::qWait(0);
        f.context->database().endDemo();
        QVERIFY(usageOf(f).isEmpty());
    }

    void theStoresOperationsAreCounted()
    {
        DiagnosticsFixture f;
        f.signIn();
        f.context->activeStore().setChosenStoreId(QStringLiteral("s1"));
        // No track call is made here: the lookup in the offline storage must report its own read.
        awaitTask(f.context->offlineStorage().getCachedCustomerAsync(QStringLiteral("c1")));
        f.clock.advance(10s);
        QTRY_COMPARE(usageOf(f).value("firestoreReads").toLongLong(), 1);
    }

    void theStartRecordIsWrittenOnceWithAUser()
    {
        DiagnosticsFixture f;
        AppHealthService& health = f.context->diagnostics().appHealth;
        health.markAppStart();
        // The time between markAppStart() and initialize() becomes startupTimeMs, here 1500.
        // Without a user initialize() still completes but leaves no record.
        f.clock.advance(1500ms);
        awaitTask(health.initialize());
        QTest::qWait(0);
        QVERIFY(f.documents("app_health").isEmpty());

        DiagnosticsFixture g;
        g.signIn();
        AppHealthService& signedIn = g.context->diagnostics().appHealth;
        signedIn.markAppStart();
        g.clock.advance(1500ms);
        awaitTask(signedIn.initialize());
        // The repeated call must not add a second record.
        awaitTask(signedIn.initialize());
        QTRY_COMPARE(g.documents("app_health").size(), 1);
        const QVariantMap record = *g.documents("app_health").first().data();
        QCOMPARE(record.value("startupTimeMs").toLongLong(), 1500);
        QCOMPARE(record.value("userId").toString(), QString("u1"));
        QCOMPARE(record.value("isOnline").toBool(), true);
    }

    // A member of another store stamps their own user document, which the rules let them write.
    void theActivityStampGoesToTheUsersOwnDocument()
    {
        DiagnosticsFixture f;
        f.signIn();
        f.context->activeStore().setChosenStoreId(QStringLiteral("s1"));
        awaitTask(f.context->diagnostics().metrics.trackActivity());
        QVERIFY(!f.document("users/s1"));
        const QVariantMap activity = f.document("users/u1")->value("activity").toMap();
        QCOMPARE(activity.value("appVersion").toString(), f.context->diagnostics().metrics.versionText());
        QVERIFY(activity.value("appVersion").toString().contains('+'));
        QCOMPARE(activity.value("platform").toString(), storedPlatformName());
        QVERIFY(activity.value("lastActiveAt").canConvert<Timestamp>());
    }

    // A demo's choice left over outside it is no choice: the user's own store is the active one.
    void theDemoStoreIsNeverStampedInTheCloud()
    {
        DiagnosticsFixture f;
        f.signIn();
        // Setting the id without beginDemo() gives the left-over state: the demo store is chosen
        // while no demo runs.
        f.context->activeStore().setChosenStoreId(QString::fromLatin1(ActiveStoreManager::demoStoreId));
        awaitTask(f.context->diagnostics().metrics.trackActivity());
        QVERIFY(!f.document("users/demo_restaurant"));
        QVERIFY(f.document("users/u1")->value("activity").toMap().contains("lastActiveAt"));
    }
};

QTEST_GUILESS_MAIN(TestUsageHealth)
#include "tst_usage_health.moc"
