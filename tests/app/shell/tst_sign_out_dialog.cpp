// The sign-out dialog: the probe of the retry queue and the database's pending writes, the
// warning texts, "Sync First" and the sign-out itself.
#include "app/app_context_parts.h"
#include "app/shell/sign_out_dialog_model.h"
#include "core/async/delay.h"
#include "support/fake_clock.h"
#include "support/fake_shell_sources.h"
#include "support/forwarding_engine.h"
#include "support/memory_key_value_store.h"
#include "core/data/app_database.h"
#include "core/modules/service_set.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// A cloud client whose pending writes take `confirmIn` to reach the server, or fail.
class SlowCloud final : public ForwardingEngine
{
public:
    SlowCloud(FakeClock& clock) : ForwardingEngine(clock), m_clock(clock) {}

    // Read when a wait begins, so a test sets it before request(). Zero skips the delay, and the
    // wait ends without the clock moving.
    std::chrono::milliseconds confirmIn{0};
    bool fails = false;

    // The delay comes before the failure, so with both set the error would arrive late. With only
    // fails set it is thrown at once and reaches whoever awaits the task.
    QCoro::Task<> waitForPendingWrites() override
    {
        if (confirmIn.count() > 0)
            co_await ClockDelay(m_clock, confirmIn);
        if (fails)
            throw DatabaseError(DatabaseError::Kind::Unavailable, QStringLiteral("link down"));
    }

private:
    FakeClock& m_clock;
};

// The clock, device and cloud are declared before the context built from them, so they outlive it.
// Tests create their model after the fixture, which means the model is gone before the destructor
// moves the clock.
struct SignOutFixture
{
    FakeClock clock;
    MemoryKeyValueStore device;
    // Kept here as well as handed to the context, so a test can still change the delay or the
    // failure once the context exists.
    std::shared_ptr<SlowCloud> cloud = std::make_shared<SlowCloud>(clock);
    std::unique_ptr<AppContext> context;
    FakeShellSources sources;

    // Without the cloud the context gets no cloud database at all, which differs from one that is
    // slow or failing.
    explicit SignOutFixture(bool withCloud = true)
    {
        AppContext::Parts parts{clock, device, {}};
        if (withCloud)
            parts.cloudDatabase = cloud;
        context = std::make_unique<AppContext>(std::move(parts));
    }
    // A confirmation the slow cloud still holds comes before the fixture goes, so no wait for it
    // outlives the test.
    ~SignOutFixture() { clock.advance(std::chrono::seconds(10)); }
};

}

// Drives the model directly, with no QML. Model time passes only through clock.advance(), while
// the QTRY checks spin the event loop so that resumed coroutines can finish. The limits can thus
// be tested to the millisecond without real waiting.
class TestSignOutDialog : public QObject
{
    Q_OBJECT
private slots:
    // Zero gives a text without a number, one the singular, and more the plural.
    void warningTexts_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << "You have unsynced data! Please connect to the internet and wait for sync to complete before logging out.";
        QTest::newRow("1") << 1 << "You have 1 unsynced change! Please connect to the internet and wait for sync to complete before logging out.";
        QTest::newRow("3") << 3 << "You have 3 unsynced changes! Please connect to the internet and wait for sync to complete before logging out.";
    }
    void warningTexts()
    {
        QFETCH(int, count);
        QFETCH(QString, text);
        QCOMPARE(SignOutDialogModel::warningFor(count), text);
    }

    // The probe waits at most 200 ms. Writes count as pending when the queue holds something, the
    // wait runs out or it fails. The warning text depends on the queue count alone, so a timeout
    // with an empty queue still reads "You have unsynced data", just like the row with nothing
    // pending.
    void probe_data()
    {
        QTest::addColumn<int>("queue");
        QTest::addColumn<int>("confirmMs");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<bool>("pending");
        QTest::addColumn<QString>("warning");
        const QString advice = "! Please connect to the internet and wait for sync to complete before logging out.";
        QTest::newRow("nothing pending") << 0 << 50 << false << false << "You have unsynced data" + advice;
        QTest::newRow("queue of 1") << 1 << 0 << false << true << "You have 1 unsynced change" + advice;
        QTest::newRow("queue of 3") << 3 << 0 << false << true << "You have 3 unsynced changes" + advice;
        QTest::newRow("probe times out") << 0 << 5000 << false << true << "You have unsynced data" + advice;
        QTest::newRow("just inside the limit") << 0 << 199 << false << false << "You have unsynced data" + advice;
        QTest::newRow("probe fails") << 0 << 0 << true << true << "You have unsynced data" + advice;
        QTest::newRow("times out with a queue") << 3 << 5000 << false << true << "You have 3 unsynced changes" + advice;
    }
    void probe()
    {
        QFETCH(int, queue);
        QFETCH(int, confirmMs);
        QFETCH(bool, fails);
        QFETCH(bool, pending);
        QFETCH(QString, warning);
        SignOutFixture f;
        f.sources.retryQueue = queue;
        f.cloud->confirmIn = std::chrono::milliseconds(confirmMs);
        f.cloud->fails = fails;
        SignOutDialogModel model(f.context->services(), f.sources);
        QSignalSpy opened(&model, &SignOutDialogModel::opened);

        model.request();
        // With a delay the fake clock has not moved yet, so the probe must still be running.
        // Without one it may already have ended, so the stage is left unchecked.
        if (confirmMs > 0)
            QCOMPARE(model.stage(), SignOutDialogModel::Probing);
        f.clock.advance(std::chrono::milliseconds(199));
        // Lets queued work run first. Otherwise the check below that nothing has opened could pass
        // merely because the signal had not been delivered.
        QCoreApplication::processEvents();
        // Delays of 0, 50 and 199 ms and the failure have answered by now. A delay of 5000 ms must
        // stay closed at 199 and open at 200, and a queue of 3 does not shorten that wait.
        if (confirmMs <= 199 || fails) {
            QTRY_COMPARE(opened.count(), 1);
        } else {
            QCOMPARE(opened.count(), 0);
            f.clock.advance(std::chrono::milliseconds(1));
            QTRY_COMPARE(opened.count(), 1);
        }
        QCOMPARE(model.stage(), SignOutDialogModel::Open);
        QCOMPARE(model.pendingWrites(), pending);
        QCOMPARE(model.queueCount(), queue);
        QCOMPARE(model.warningText(), warning);
        // Opening the dialog never signs out by itself, whatever the probe found.
        QCOMPARE(f.sources.signOuts, 0);
    }

    // With no database to ask, the model cannot learn that the writes arrived, so it reports them
    // as pending.
    void noDatabaseCountsAsPending()
    {
        SignOutFixture f(false);
        SignOutDialogModel model(f.context->services(), f.sources);
        QSignalSpy opened(&model, &SignOutDialogModel::opened);
        model.request();
        QTRY_COMPARE(opened.count(), 1);
        QVERIFY(model.pendingWrites());
    }

    void demoAnswersAtOnceAndSaysWhatSignOutDoes()
    {
        SignOutFixture f(false);
        // The demo starts before the request. There is no cloud here either, yet nothing counts as
        // pending, and the reassurance about cloud data stays empty.
        f.context->database().beginDemo();
        SignOutDialogModel model(f.context->services(), f.sources);
        QSignalSpy opened(&model, &SignOutDialogModel::opened);
        model.request();
        QTRY_COMPARE(opened.count(), 1);
        QVERIFY(!model.pendingWrites());
        QCOMPARE(model.consequenceText(), QStringLiteral("Signing out will end the demo and discard its data."));
        QCOMPARE(model.reassuranceText(), QString());
    }

    void textsPromiseOnlyWhatSignOutDoes()
    {
        SignOutFixture f;
        SignOutDialogModel model(f.context->services(), f.sources);
        model.request();
        // The default delay of zero lets the probe end by itself, so the clock is not advanced
        // here.
        QTRY_COMPARE(model.stage(), SignOutDialogModel::Open);
        QVERIFY(!model.consequenceText().contains("cached"));
        QCOMPARE(model.consequenceText(), QStringLiteral("Signing out will remove your settings saved on this device."));
        QCOMPARE(model.reassuranceText(),
                 QStringLiteral("Your data is safely stored in the cloud and will be available when you sign back in."));
    }

    void signOutAndCancel()
    {
        SignOutFixture f;
        SignOutDialogModel model(f.context->services(), f.sources);
        QSignalSpy signedOut(&model, &SignOutDialogModel::signedOut);
        model.request();
        QTRY_COMPARE(model.stage(), SignOutDialogModel::Open);
        model.dismiss();
        QCOMPARE(model.stage(), SignOutDialogModel::Idle);
        // A confirm() after dismiss() finds the stage Idle and must do nothing. The sign-out count
        // of 1 at the end covers this too: a late effect of this call would make it 2.
        model.confirm();
        QCOMPARE(f.sources.signOuts, 0);

        model.request();
        QTRY_COMPARE(model.stage(), SignOutDialogModel::Open);
        model.confirm();
        QTRY_COMPARE(signedOut.count(), 1);
        QCOMPARE(f.sources.signOuts, 1);
    }

    // The sync has a limit of 30 s, far longer than the probe's. A timeout and an error end in the
    // same text.
    void syncFirst_data()
    {
        QTest::addColumn<int>("confirmMs");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<bool>("synced");
        QTest::addColumn<QString>("text");
        QTest::newRow("synced") << 1000 << false << true << "Data synced! You can now safely sign out.";
        QTest::newRow("past 30 s") << 31000 << false << false << "Sync failed. Check your internet connection.";
        QTest::newRow("fails") << 0 << true << false << "Sync failed. Check your internet connection.";
    }
    void syncFirst()
    {
        QFETCH(int, confirmMs);
        QFETCH(bool, fails);
        QFETCH(bool, synced);
        QFETCH(QString, text);
        SignOutFixture f;
        f.cloud->confirmIn = std::chrono::milliseconds(confirmMs);
        f.cloud->fails = fails;
        SignOutDialogModel model(f.context->services(), f.sources);
        QSignalSpy started(&model, &SignOutDialogModel::syncStarted);
        QSignalSpy finished(&model, &SignOutDialogModel::syncFinished);
        model.request();
        // Reaches the probe's limit. Delays of 1000 and 31000 ms are both still unconfirmed, and
        // the failing row has already answered, so all three rows open with writes pending.
        f.clock.advance(std::chrono::milliseconds(200));
        QTRY_COMPARE(model.stage(), SignOutDialogModel::Open);
        QVERIFY(model.pendingWrites());

        model.syncFirst();
        // The dialog closes as soon as the sync starts; the outcome arrives later through
        // syncFinished.
        QCOMPARE(model.stage(), SignOutDialogModel::Idle);
        QCOMPARE(started.count(), 1);
        QCOMPARE(started.at(0).at(0).toString(), QStringLiteral("Syncing data... Please wait."));
        // The sync's wait starts at 200 ms, so the clock now stands at 30200. A delay of 1000 was
        // due at 1200 and succeeds; one of 31000 is due at 31200 and runs into the limit. The
        // fixture's destructor then moves on to 40200, past that last confirmation.
        f.clock.advance(std::chrono::seconds(30));
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toBool(), synced);
        QCOMPARE(finished.at(0).at(1).toString(), text);
        // Even a successful sync leaves the sign-out to a separate confirmation.
        QCOMPARE(f.sources.signOuts, 0);
    }
};

// The model needs an event loop but no window, so a core application is enough.
QTEST_GUILESS_MAIN(TestSignOutDialog)
#include "tst_sign_out_dialog.moc"
