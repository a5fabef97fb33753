// The window's start screens as the root document shows them: each outcome of the start builds
// its own screen only, and the failure and maintenance screens' retry runs the start again.
#include "app/app_startup.h"
#include "app/engine_services.h"
#include "core/async/completion.h"
#include "support/fake_clock.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

namespace {

// The item of `root` showing `text`, or nullptr when none is built.
QObject* itemWithText(QObject* root, const QString& text)
{
    // findChildren walks the whole tree below root but leaves out root itself. An object without a
    // text property yields an empty string here, so an empty `text` would match the first such
    // object; callers have to pass a non-empty one.
    for (QObject* object : root->findChildren<QObject*>()) {
        if (object->property("text").toString() == text)
            return object;
    }
    return nullptr;
}

struct StartWindow
{
    // The order matters: setSource loads the qrc document at once, so the services and the import
    // path have to be in place before it. The routine handed to AppStartup captures this to count
    // its calls, so a StartWindow must not be copied or moved once built.
    explicit StartWindow(AppStartup::Routine routine)
    {
        auto* services = new EngineServices(*view.engine());
        services->startup = new AppStartup(
            [this, routine] {
                ++runs;
                return routine();
            },
            services);
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(800, 600);
        view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/app/Main.qml")));
        view.show();
    }
    // rootObject() is null until the document has loaded, so the tests check view.status() before
    // they call this.
    QObject* shown(const QString& text) const { return itemWithText(view.rootObject(), text); }

    FakeClock clock;
    QQuickView view;
    int runs = 0;
};

}

class TestStartScreens : public QObject
{
    Q_OBJECT
private slots:
    void outcomeShowsItsScreen_data()
    {
        QTest::addColumn<int>("screen");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("retry");
        QTest::addColumn<QStringList>("absent");
        QTest::newRow("failed") << int(StartupOutcome::Screen::Failed) << "Failed to start app: cloud unreachable"
                                << "↻  Retry" << QStringList{"Under Maintenance", "Update Required"};
        QTest::newRow("maintenance") << int(StartupOutcome::Screen::Maintenance) << "Under Maintenance"
                                     << "↻  Try Again" << QStringList{"↻  Retry", "Update Required"};
        // The versions that the test body puts in the gate, 9.0.0 and 2.0.32, have to turn up in
        // this text. The empty retry column says that the screen offers no button.
        QTest::newRow("force update") << int(StartupOutcome::Screen::ForceUpdate)
                                      << "A new version (9.0.0) is available.\nYour version (2.0.32) is no longer "
                                         "supported.\nPlease update to continue."
                                      << "" << QStringList{"↻  Retry", "Under Maintenance"};
    }
    void outcomeShowsItsScreen()
    {
        QFETCH(int, screen);
        QFETCH(QString, text);
        QFETCH(QString, retry);
        QFETCH(QStringList, absent);
        StartupOutcome outcome;
        outcome.screen = StartupOutcome::Screen(screen);
        outcome.gate.installedVersion = QStringLiteral("2.0.32");
        outcome.gate.minimumVersion = QStringLiteral("9.0.0");
        if (outcome.screen == StartupOutcome::Screen::Failed)
            outcome.errorText = QStringLiteral("Failed to start app: cloud unreachable");
        // The lambda is not mutable, so its captured outcome is const and each run returns a fresh
        // copy. The retry below therefore gets the same outcome as the first run.
        StartWindow window([outcome]() -> QCoro::Task<StartupOutcome> { co_return StartupOutcome(outcome); });
        QCOMPARE(window.view.status(), QQuickView::Ready);
        QTRY_VERIFY(window.shown(text));
        // Only the screen shown is built.
        for (const QString& other : absent)
            QVERIFY2(!window.shown(other), qPrintable(other));

        // An empty label is not looked up, since itemWithText would then match an object that has
        // no text at all.
        QObject* button = retry.isEmpty() ? nullptr : window.shown(retry);
        QCOMPARE(!!button, !retry.isEmpty());
        if (!button)
            return;
        QCOMPARE(window.runs, 1);
        // Emits the button's clicked signal by name, so the document's handler runs without a
        // mouse event or a known position.
        QMetaObject::invokeMethod(button, "clicked");
        QTRY_COMPARE(window.runs, 2);
        QTRY_VERIFY(window.shown(text));
    }

    // While the start runs, the splash shows and the failure's text and retry are not built.
    void splashWhileStarting()
    {
        // The lambda holds a copy of this Completion, and finish() on the local one ends the wait
        // inside the running start.
        Completion started;
        StartWindow window([started]() -> QCoro::Task<StartupOutcome> {
            co_await started.wait();
            StartupOutcome outcome;
            outcome.screen = StartupOutcome::Screen::Failed;
            co_return outcome;
        });
        QCOMPARE(window.view.status(), QQuickView::Ready);
        QVERIFY(window.view.rootObject()->findChild<QQuickItem*>(QStringLiteral("splashDots")));
        // Looked up as a plain QObject, so an object of this name would be found whatever its
        // type.
        QVERIFY(!window.view.rootObject()->findChild<QObject*>(QStringLiteral("splashError")));
        QVERIFY(!window.view.rootObject()->findChild<QObject*>(QStringLiteral("retryButton")));
        QCOMPARE(window.runs, 1);
        // The start ends before its window goes, so its run does not wait on past the test.
        started.finish();
    }
};

// QQuickView needs a GUI application object, which QTEST_MAIN creates before the tests run.
QTEST_MAIN(TestStartScreens)
#include "tst_start_screens.moc"
