// The base every view-model stands on: one attach, one status with its error text, and tasks
// whose results arrive only while the model lives and no reset came after them.
#include "core/async/completion.h"
#include "core/modules/service_set.h"
#include "core/widgets/screen_model.h"

#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>
#include <stdexcept>

namespace {

// A task that ends when `gate` is done: with `value`, or throwing `error` when one is given.
QCoro::Task<int> gated(Completion gate, int value, QString error)
{
    // The error is looked at only after the wait, so a failing task stays pending like a good one
    // until the test finishes the gate. `gate` comes by value and the coroutine frame keeps that
    // copy; finish() on the test's own Completion still wakes it, so copies share one state.
    co_await gate.wait();
    if (!error.isEmpty())
        throw std::runtime_error(error.toStdString());
    co_return value;
}

// The using-declarations make the base's members callable from the tests whatever their access
// there, and the public fields record what the base did.
class ProbeModel : public ScreenModel
{
public:
    using ScreenModel::ScreenModel;
    using ScreenModel::attachTo;
    using ScreenModel::resetRuns;
    using ScreenModel::run;
    using ScreenModel::setStatus;

    int attaches = 0;
    const ServiceSet* attached = nullptr;
    QList<int> results;

protected:
    // Called by the base, not by the tests: attachTo() and componentComplete() both lead here, and
    // the count shows how often.
    void attach(const ServiceSet* services) override
    {
        ++attaches;
        attached = services;
    }
};

}

class TestScreenModel : public QObject
{
    Q_OBJECT
private slots:
    void attachesOnce()
    {
        ProbeModel model;
        // A null set counts as an attach too, so the base can't tell from the pointer whether it
        // has attached. Three calls follow and one attach() comes out.
        model.attachTo(nullptr);
        model.componentComplete();
        model.attachTo(nullptr);
        QCOMPARE(model.attaches, 1);
    }

    // A C++ test hands the set; QML's engine hands its own when the page completes.
    void attachesToTheSetItIsGiven()
    {
        ServiceSet handed;
        ProbeModel model;
        model.attachTo(&handed);
        QCOMPARE(model.attached, &handed);

        QQmlEngine engine;
        ServiceSet engines;
        engines.attachTo(engine);
        ProbeModel created;
        // No QML creates this model, so it gets its context by hand; without one,
        // componentComplete() would have no engine to find the set through. The set is attached to
        // the engine before that call for the same reason.
        QQmlEngine::setContextForObject(&created, engine.rootContext());
        created.componentComplete();
        QCOMPARE(created.attached, &engines);
    }

    void statusCarriesTheErrorOnlyWhenFailed()
    {
        ProbeModel model;
        QCOMPARE(model.status(), ScreenModel::Status::Loading);
        QSignalSpy changes(&model, &ScreenModel::statusChanged);
        model.setStatus(ScreenModel::Status::Failed, "Error: offline");
        QCOMPARE(model.errorText(), QString("Error: offline"));
        // The same status with the same text is no change, so the signal count stays at 1.
        model.setStatus(ScreenModel::Status::Failed, "Error: offline");
        QCOMPARE(changes.size(), 1);
        // A text given with a status other than Failed is dropped, and the earlier error is
        // cleared along with it.
        model.setStatus(ScreenModel::Status::Ready, "ignored");
        QCOMPARE(model.status(), ScreenModel::Status::Ready);
        QCOMPARE(model.errorText(), QString());
        QCOMPARE(changes.size(), 2);
    }

    void runDeliversTheResult()
    {
        ProbeModel model;
        Completion gate;
        model.run(gated(gate, 7, {}), [&](int value) { model.results << value; });
        gate.finish();
        // Polled, because the result may come through the event loop after finish() returns.
        QTRY_COMPARE(model.results, QList<int>{7});
        // run() hands over the value and leaves the status alone; the model's own code has to set
        // Ready.
        QCOMPARE(model.status(), ScreenModel::Status::Loading);
    }

    void aFailureFailsTheScreenWithItsText()
    {
        ProbeModel model;
        Completion gate;
        // No error handler is passed, so the exception's text goes to the status instead of to a
        // callback.
        model.run(gated(gate, 7, "The link to the server is cut."), [&](int value) { model.results << value; });
        gate.finish();
        QTRY_COMPARE(model.status(), ScreenModel::Status::Failed);
        QCOMPARE(model.errorText(), QString("The link to the server is cut."));
        QVERIFY(model.results.isEmpty());
    }

    void aResetDropsWhatWasRunning()
    {
        ProbeModel model;
        Completion gate;
        QStringList failures;
        // Three tasks wait on one gate, so a single finish() lets all of them go on. Those with 1
        // and "late" started before the reset and must leave no trace; only 3 started after it.
        model.run(gated(gate, 1, {}), [&](int value) { model.results << value; });
        model.run(gated(gate, 2, "late"), [&](int value) { model.results << value; },
                  [&](const QString& error) { failures << error; });
        model.resetRuns();
        model.run(gated(gate, 3, {}), [&](int value) { model.results << value; });
        gate.finish();
        QTRY_COMPARE(model.results, QList<int>{3});
        QVERIFY(failures.isEmpty());
        // "late" has reached neither its own handler nor the status.
        QCOMPARE(model.status(), ScreenModel::Status::Loading);
    }

    // A second start of an action while the first runs makes no task; another action, or the
    // same one once the first settled, starts.
    void anActionStartsOnceWhileItRuns()
    {
        ProbeModel model;
        Completion gate;
        QSignalSpy running(&model, &ScreenModel::runningActionsChanged);
        int made = 0;
        auto start = [&](int value) {
            // `value` is captured by copy because start's parameter is gone once the inner lambda
            // is returned; the rest refers to locals of the test. `made` counts calls of this
            // factory, which shows that a refused run() never builds a task.
            return [&, value] {
                ++made;
                return gated(gate, value, {});
            };
        };
        const auto keep = [&](int value) { model.results << value; };
        const auto ignore = [](const QString&) {};
        QVERIFY(model.run(QStringLiteral("record"), start(1), keep, ignore));
        QVERIFY(!model.run(QStringLiteral("record"), start(2), keep, ignore));
        QVERIFY(model.run(QStringLiteral("pay"), start(3), keep, ignore));
        QCOMPARE(made, 2);
        QCOMPARE(model.runningActions(), QStringList({"record", "pay"}));
        QVERIFY(model.isRunning("record"));
        gate.finish();
        QTRY_COMPARE(model.results, QList<int>({1, 3}));
        QCOMPARE(model.runningActions(), QStringList());
        // Two accepted starts and two ends give four changes; the refused start adds none.
        QCOMPARE(running.size(), 4);
        QVERIFY(model.run(QStringLiteral("record"), start(4), keep, ignore));
        QCOMPARE(made, 3);
    }

    // A failed action, or one whose result a reset dropped, no longer runs.
    void anActionEndsHoweverItSettles_data()
    {
        // Each row is a different way for an action to end without a result.
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("reset");
        QTest::newRow("failed") << "The link to the server is cut." << false;
        QTest::newRow("dropped by a reset") << "" << true;
    }
    void anActionEndsHoweverItSettles()
    {
        QFETCH(QString, error);
        QFETCH(bool, reset);
        ProbeModel model;
        Completion gate;
        QStringList failures;
        QVERIFY(model.run(
            QStringLiteral("confirm"), [&] { return gated(gate, 1, error); }, [&](int value) { model.results << value; },
            [&](const QString& text) { failures << text; }));
        if (reset)
            model.resetRuns();
        // The gate opens only after the reset, so in that row the task is still waiting when it is
        // dropped.
        gate.finish();
        QTRY_VERIFY(!model.isRunning("confirm"));
        // The failed row expects its one text. In the reset row `error` is empty, so the task
        // returns 1, and neither that value nor a failure may arrive.
        QCOMPARE(failures, error.isEmpty() ? QStringList() : QStringList{error});
        QVERIFY(model.results.isEmpty());
    }

    void aGoneModelTakesNothing()
    {
        // The gate and the counter stand outside the inner block, so they are still there when the
        // task goes on after the model's end.
        Completion gate;
        int delivered = 0;
        {
            ProbeModel model;
            model.run(gated(gate, 1, {}), [&](int) { ++delivered; });
        }
        gate.finish();
        // Gives a queued delivery its chance to run; without it a count of 0 would prove little.
        QCoreApplication::processEvents();
        QCOMPARE(delivered, 0);
    }
};

// No window is needed here, but the application object is, since the polling checks run its event
// loop.
QTEST_GUILESS_MAIN(TestScreenModel)
#include "tst_screen_model.moc"
