// The error handler: classification, the session id, the device context, framework reports
// with their truncated further lines, the lifecycle and the flush when back online.
#include "diagnostics_fixture.h"

#include <QRegularExpression>
#include <QTest>

using namespace std::chrono_literals;

class TestErrorHandler : public QObject
{
    Q_OBJECT
private slots:
    void classification_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("type");
        QTest::newRow("overflow before type error") << "A RenderFlex overflowed by 3 pixels; TypeError" << "RenderFlex overflow";
        QTest::newRow("layout") << "RenderBox was not laid out" << "Layout error";
        QTest::newRow("setState") << "setState() called after dispose(): anything" << "setState after dispose";
        QTest::newRow("null check") << "Null check operator used" << "Null check error";
        QTest::newRow("range") << "RangeError (index): 5" << "Range error";
        QTest::newRow("type") << "qrc:/View.qml:3: TypeError: Cannot read property" << "Type error";
        QTest::newRow("format") << "FormatException: bad" << "Format exception";
        QTest::newRow("socket") << "SocketException: refused" << "Network error";
        QTest::newRow("timeout") << "TimeoutException after 0:00:15" << "Timeout";
        QTest::newRow("firebase") << "[cloud] FirebaseException" << "Firebase error";
        QTest::newRow("platform") << "PlatformException(x)" << "Platform error";
        QTest::newRow("late") << "LateInitializationError: field" << "Late init error";
        QTest::newRow("state") << "Bad StateError: no element" << "State error";
        QTest::newRow("method") << "NoSuchMethodError: x" << "Method not found";
        QTest::newRow("leading word") << "DatabaseError: refused" << "DatabaseError";
        QTest::newRow("plain word") << "Unavailable: link down" << "Unavailable";
        QTest::newRow("leading space") << " spaced out" << "Unknown";
        QTest::newRow("leading bracket") << "[x] broken" << "Unknown";
        QTest::newRow("empty") << "" << "Unknown";
    }
    void classification()
    {
        QFETCH(QString, message);
        QFETCH(QString, type);
        QCOMPARE(ErrorHandler::parseErrorType(message), type);
    }

    void theSessionIdIsTheLocalHourAndMinuteAndFourHexDigits()
    {
        FakeClock clock;
        clock.set(QDateTime(QDate(2026, 2, 3), QTime(9, 37)));
        for (int i = 0; i < 20; ++i)
            QVERIFY(QRegularExpression("^0937-[0-9a-f]{4}$").match(ErrorHandler::generateSessionId(clock)).hasMatch());
    }

    void aSecondInitializeChangesNothing()
    {
        DiagnosticsFixture f;
        ErrorHandler& handler = f.context->errorHandler();
        handler.initialize(nullptr);
        const QString session = handler.sessionId();
        QCOMPARE(f.context->errorLog().sessionId(), std::optional<QString>(session));
        f.clock.advance(3600s);
        handler.initialize(nullptr);
        QCOMPARE(handler.sessionId(), session);
        QCOMPARE(f.context->errorLog().sessionId(), std::optional<QString>(session));
    }

    void aReportBeforeInitializeCarriesNoSession()
    {
        DiagnosticsFixture f;
        f.context->errorHandler().report("StateError: too early");
        QTRY_COMPARE(f.documents("error_logs").size(), 1);
        const QVariantMap entry = *f.documents("error_logs").first().data();
        QVERIFY(entry.value("sessionId").isNull());
        QCOMPARE(entry.value("errorType").toString(), QString("State error"));
        QCOMPARE(entry.value("severity").toString(), QString("error"));
        QCOMPARE(entry.value("lifecycleState").toString(), QString("resumed"));
    }

    void furtherLinesAreCutAt2000()
    {
        DiagnosticsFixture f;
        ErrorHandler::FrameworkReport report;
        report.exception = "TypeError: x";
        report.library = "qml";
        report.information = [] { return QStringList{QString(1500, 'a'), QString(999, 'b')}; };
        const QVariantMap context = f.context->errorHandler().frameworkContext(report);
        const QString info = context.value("widgetInfo").toString();
        QCOMPARE(info, QString(1500, 'a') + "\n" + QString(499, 'b') + "\n... (truncated)");
        QCOMPARE(context.value("errorType").toString(), QString("Type error"));
        QCOMPARE(context.value("library").toString(), QString("qml"));
        QVERIFY(!context.contains("widgetContext"));

        report.information = []() -> QStringList { throw std::runtime_error("collector broke"); };
        QVERIFY(!f.context->errorHandler().frameworkContext(report).contains("widgetInfo"));
    }

    void silentFrameworkReportsAreWarnings_data()
    {
        QTest::addColumn<bool>("silent");
        QTest::addColumn<QString>("severity");
        QTest::newRow("silent") << true << "warning";
        QTest::newRow("loud") << false << "error";
    }
    void silentFrameworkReportsAreWarnings()
    {
        QFETCH(bool, silent);
        QFETCH(QString, severity);
        DiagnosticsFixture f;
        f.context->errorHandler().initialize(nullptr);
        ErrorHandler::FrameworkReport report;
        report.exception = "Layout broke";
        report.library = "";
        report.context = "laying out the cart";
        report.silent = silent;
        f.context->errorHandler().reportFramework(report);
        QTRY_COMPARE(f.documents("error_logs").size(), 1);
        const QVariantMap entry = *f.documents("error_logs").first().data();
        QCOMPARE(entry.value("severity").toString(), severity);
        QCOMPARE(entry.value("widgetContext").toString(), QString("laying out the cart"));
        QCOMPARE(entry.value("library").toString(), QString(""));
        QCOMPARE(entry.value("sessionId").toString(), f.context->errorHandler().sessionId());
    }

    void theLifecycleGoesIntoLaterContextsAndDetachedExitsCleanly()
    {
        DiagnosticsFixture f;
        ErrorHandler& handler = f.context->errorHandler();
        handler.didChangeAppLifecycleState("paused");
        QCOMPARE(handler.buildContextMetadata().value("lifecycleState").toString(), QString("paused"));
        QVERIFY(!f.device.contains("app_clean_exit"));
        handler.didChangeAppLifecycleState("detached");
        QTRY_COMPARE(f.device.boolean("app_clean_exit"), std::optional<bool>(true));
    }

    void backOnlineTheQueueIsFlushed()
    {
        DiagnosticsFixture f;
        f.context->errorHandler().initialize(nullptr);
        f.network.change({ConnectivityResult::none});
        QTRY_VERIFY(f.context->connectivity().isOffline());
        awaitTask(f.context->errorLog().logError("while offline", {}));
        QCOMPARE(f.device.stringList("pending_error_logs")->size(), 1);
        f.network.change({ConnectivityResult::wifi});
        QTRY_COMPARE(f.documents("error_logs").size(), 1);
        QTRY_COMPARE(f.device.stringList("pending_error_logs"), std::optional<QStringList>(QStringList()));
        QCOMPARE(f.documents("error_logs").first().data()->value("connectivity").toString(), QString("offline"));
    }
};

QTEST_MAIN(TestErrorHandler)
#include "tst_error_handler.moc"
