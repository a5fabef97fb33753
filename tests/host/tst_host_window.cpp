/*
 * Exercises the main window and the start-up code around it inside the test's own process. The
 * window tests build a MainWindow from an argument list and a start callback that returns the root
 * QML address, then call create; only after that are the view and the registered plugins
 * inspected. What depends on drawing waits for firstFrameShown as well. The remaining tests need
 * no window: they check the registry's error for a missing plugin and the command-line rules that
 * decide what counts as a sign-in hand-off.
 */
#include "command_line.h"
#include "host_entry.h"
#include "main_window.h"

#include "app/app_context.h"
#include "app_entry.h"
#include "core/platform/connectivity.h"
#include "core/services/connectivity/connectivity_service.h"
#include "core/platform/plugin_names.h"
#include "core/platform/platform_registry.h"

#include <QGuiApplication>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>

class TestHostWindow : public QObject
{
    Q_OBJECT
private slots:
    void normalStartOpensOneWindow()
    {
        MainWindow window({}, &AppEntry::start);
        // The spy is attached before create, so a first frame that arrives early is still
        // recorded.
        QSignalSpy shown(&window, &MainWindow::firstFrameShown);
        QVERIFY(window.create(HostEntry::windowTitle, {HostEntry::windowX, HostEntry::windowY},
                              {HostEntry::windowWidth, HostEntry::windowHeight}));

        QQuickView* view = window.view();
        QCOMPARE(view->title(), QStringLiteral("Quelmo Direvoridav"));
        QCOMPARE(view->position(), QPoint(10, 10));
        QCOMPARE(view->size(), QSize(1280, 720));
        QVERIFY(shown.wait(5000));
        // Full opacity is checked only after the first frame, when the window must be completely
        // visible.
        QCOMPARE(view->opacity(), 1.0);

        // Counting the visible top-level windows, not just checking this one, catches a second
        // window opened during start-up.
        int visible = 0;
        for (QWindow* w : QGuiApplication::topLevelWindows())
            visible += w->isVisible() ? 1 : 0;
        QCOMPARE(visible, 1);
    }

    // The system's connections are first asked for after the first frame; from then on the
    // connectivity service follows them.
    void connectivityArrivesAfterTheFirstFrame()
    {
        MainWindow window({}, &AppEntry::start);
        QSignalSpy shown(&window, &MainWindow::firstFrameShown);
        QVERIFY(window.create(HostEntry::windowTitle, {10, 10}, {1280, 720}));
        auto* system = window.platform().get<Connectivity>(PluginNames::connectivity);
        ConnectivityService& service = AppContext::of(window.view()->engine())->connectivity();
        QVERIFY(shown.wait(5000));

        // The comma expression sends the signal again on each retry and then reads the service. A
        // single emit could come before the service has started listening and would be lost, and
        // waiting longer would not bring it back.
        QTRY_VERIFY((emit system->connectivityChanged({ConnectivityResult::none}), service.isOffline()));
        // One emit is enough now, since the step above proved that the service is listening. The
        // check that follows does not wait, so the service must update while the signal is being
        // delivered.
        emit system->connectivityChanged({ConnectivityResult::wifi});
        QVERIFY(service.isOnline());
    }

    void pluginsRegisteredInOrder()
    {
        MainWindow window({}, &AppEntry::start);
        QVERIFY(window.create(HostEntry::windowTitle, {10, 10}, {1280, 720}));
        const QStringList expected = {
            "cloud_database", "connectivity", "file_selector", "authentication", "app_core",
            "remote_config", "storage", "geolocation", "permissions", "bluetooth_printing",
            "document_printing", "sharing", "speech_to_text", "url_launcher", "web_view"};
        // Lists are compared position by position, so a plugin registered in another place fails
        // just as a missing one does. A new plugin has to be added to the expected list and to
        // inRegistrationOrder at the same position.
        QCOMPARE(window.platform().names(), expected);
        QCOMPARE(PluginNames::inRegistrationOrder(), expected);
    }

    void missingPluginIsNamed()
    {
        PlatformRegistry registry;
        try {
            // An empty registry must throw here. If it returns, QFAIL on the next line ends the
            // test.
            registry.plugin(QStringLiteral("geolocation"));
            QFAIL("expected MissingPlatformPlugin");
        } catch (const MissingPlatformPlugin& error) {
            QCOMPARE(QString::fromUtf8(error.what()),
                     QStringLiteral("Platform plugin \"geolocation\" is not registered"));
        }
    }

    void failedRootLeavesNoWindow()
    {
        // This callback ignores its arguments and names a QML file that does not exist, so loading
        // the root fails after the callback itself has succeeded.
        MainWindow window({}, [](QQmlEngine&, PlatformRegistry&, const QStringList&) {
            return QUrl(QStringLiteral("qrc:/qt/qml/app/Missing.qml"));
        });
        // Must come before create, which logs the error. It also makes the message compulsory: Qt
        // Test fails the test if no matching one appears.
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(".*Missing.qml.*"));
        QVERIFY(!window.create(HostEntry::windowTitle, {10, 10}, {1280, 720}));
        QVERIFY(window.view() == nullptr);
        for (QWindow* w : QGuiApplication::topLevelWindows())
            QVERIFY(!w->isVisible());
    }

    void entryArgumentsReachTheLogic()
    {
        QStringList seen;
        MainWindow window({QStringLiteral("quelmorestaurants://auth-complete")},
                          [&seen](QQmlEngine& engine, PlatformRegistry& platform, const QStringList& args) {
                              // Records the arguments and then passes them on to the real start
                              // function, so the window still gets a working root page.
                              seen = args;
                              return AppEntry::start(engine, platform, args);
                          });
        QVERIFY(window.create(HostEntry::windowTitle, {10, 10}, {1280, 720}));
        QCOMPARE(seen, QStringList{QStringLiteral("quelmorestaurants://auth-complete")});
    }

    void handOffArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("handOff");
        const QString url = QStringLiteral("quelmorestaurants://auth-complete");
        // This is the one row that expects true. The comparison is exact: a different case, an
        // extra character at either end or a further argument turns the start into an ordinary
        // one.
        QTest::newRow("exact") << QStringList{url} << true;
        QTest::newRow("none") << QStringList{} << false;
        QTest::newRow("upper case") << QStringList{QStringLiteral("Quelmorestaurants://auth-complete")} << false;
        QTest::newRow("trailing slash") << QStringList{url + "/"} << false;
        QTest::newRow("query") << QStringList{url + "?code=1"} << false;
        QTest::newRow("fragment") << QStringList{url + "#x"} << false;
        QTest::newRow("leading space") << QStringList{" " + url} << false;
        QTest::newRow("second argument") << QStringList{url, QStringLiteral("--x")} << false;
    }

    void handOffArguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, handOff);
        QCOMPARE(CommandLine::isSignInHandOff(arguments), handOff);
    }

    void argumentsDropProgramNameAndBadUtf8()
    {
        char program[] = "quelmohotels";
        char good[] = "caf\xc3\xa9";
        char bad[] = "\xff\xfe";
        char* argv[] = {program, good, bad};
        // The program name is dropped, leaving two entries. The bytes C3 A9 decode to "é", while
        // FF FE is not valid UTF-8 and becomes an empty string that keeps its place, so the number
        // of arguments does not shrink.
        QCOMPARE(CommandLine::arguments(3, argv), (QStringList{QStringLiteral("café"), QString()}));
    }
};

QTEST_MAIN(TestHostWindow)
#include "tst_host_window.moc"
