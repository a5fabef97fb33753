#include "features/auth/services/demo_session.h"
#include "features/auth/widgets/demo_mode_banner_model.h"
#include "support/fake_clock.h"

#include <QCoroSignal>
#include <QSignalSpy>
#include <QTest>

#include <stdexcept>

namespace {

// The sign-in state's demo controls: each exit and reset is counted, and a reset can be held
// until the test releases it.
class FakeDemoSession final : public DemoSession
{
    Q_OBJECT
public:
    bool demo = true;
    bool holdReset = false;
    QString resetError;
    int exits = 0;
    int resets = 0;

    bool isDemoMode() const override { return demo; }

    QCoro::Task<> exitDemoMode() override
    {
        ++exits;
        demo = false;
        emit demoModeChanged();
        co_return;
    }

    QCoro::Task<> resetDemoMode() override
    {
        ++resets;
        if (holdReset)
            co_await qCoro(this, &FakeDemoSession::released);
        if (!resetError.isEmpty()) {
            // A failed reset has already ended the demo.
            demo = false;
            emit demoModeChanged();
            throw std::runtime_error(resetError.toStdString());
        }
    }

signals:
    void released();
};

}  // namespace

// The demo bar's logic, without QML: when it shows, what its actions ask of the sign-in state,
// and the reset's snack bar.
class TestDemoModeBanner : public QObject
{
    Q_OBJECT
private slots:
    void shownOnlyDuringADemo()
    {
        FakeClock clock;
        DemoModeBannerModel withoutSession(nullptr, clock);
        QVERIFY(!withoutSession.shown());

        FakeDemoSession session;
        DemoModeBannerModel model(&session, clock);
        QVERIFY(model.shown());
        QSignalSpy shown(&model, &DemoModeBannerModel::shownChanged);
        session.demo = false;
        emit session.demoModeChanged();
        QCOMPARE(shown.size(), 1);
        QVERIFY(!model.shown());
    }

    void exitAndRegisterEndTheDemo_data()
    {
        QTest::addColumn<bool>("viaRegister");
        QTest::addColumn<int>("loginRequests");
        QTest::newRow("Exit Demo") << false << 1;
        QTest::newRow("Register") << true << 0;
    }

    void exitAndRegisterEndTheDemo()
    {
        QFETCH(bool, viaRegister);
        QFETCH(int, loginRequests);
        FakeClock clock;
        FakeDemoSession session;
        DemoModeBannerModel model(&session, clock);
        QSignalSpy login(&model, &DemoModeBannerModel::leftForLogin);
        if (viaRegister)
            model.registerAccount();
        else
            model.exitDemo();
        QVERIFY(QTest::qWaitFor([&] { return !model.busy(); }, 1000));
        QCOMPARE(session.exits, 1);
        QCOMPARE(login.size(), loginRequests);
        QVERIFY(!model.shown());
    }

    void resetReportsForFourSeconds_data()
    {
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("snack");
        QTest::newRow("restored") << QString() << QStringLiteral("Sample demo data restored.");
        QTest::newRow("failed") << QStringLiteral("The demo restaurant profile was not seeded.")
                                << QStringLiteral("Demo reset failed: The demo restaurant profile was not seeded.");
    }

    void resetReportsForFourSeconds()
    {
        QFETCH(QString, error);
        QFETCH(QString, snack);
        FakeClock clock;
        FakeDemoSession session;
        session.resetError = error;
        DemoModeBannerModel model(&session, clock);
        model.resetDemo();
        QVERIFY(QTest::qWaitFor([&] { return !model.snackText().isEmpty(); }, 1000));
        QCOMPARE(session.resets, 1);
        QCOMPARE(model.snackText(), snack);
        clock.advance(std::chrono::milliseconds(3999));
        QCOMPARE(model.snackText(), snack);
        clock.advance(std::chrono::milliseconds(1));
        QVERIFY(model.snackText().isEmpty());
    }

    void resetWhileBusyOrHiddenDoesNothing()
    {
        FakeClock clock;
        FakeDemoSession session;
        session.holdReset = true;
        DemoModeBannerModel model(&session, clock);
        model.resetDemo();
        QVERIFY(model.busy());
        model.resetDemo();
        model.exitDemo();
        QCOMPARE(session.resets, 1);
        QCOMPARE(session.exits, 0);
        emit session.released();
        QVERIFY(QTest::qWaitFor([&] { return !model.busy(); }, 1000));

        session.demo = false;
        emit session.demoModeChanged();
        model.resetDemo();
        QCOMPARE(session.resets, 1);
    }

    void resetConfirmedAfterLeavingThePageDoesNothing()
    {
        FakeClock clock;
        FakeDemoSession session;
        session.holdReset = true;
        auto model = std::make_unique<DemoModeBannerModel>(&session, clock);
        model->resetDemo();
        model.reset();
        emit session.released();
        QCoreApplication::processEvents();
        QCOMPARE(session.resets, 1);
        QCOMPARE(clock.pendingCalls(), 0);
    }
};

QTEST_GUILESS_MAIN(TestDemoModeBanner)
#include "tst_demo_mode_banner.moc"
