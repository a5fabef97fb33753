// The error log: fingerprints, the entry's document and copy text, secrets scrubbed, the
// offline queue, pre-start crashes and the clean-exit check.
#include "diagnostics_fixture.h"

#include "core/services/diagnostics/error_fingerprint.h"
#include "core/services/diagnostics/error_scrubber.h"
#include "core/utils/local_iso_time.h"
#include "support/test_paths.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace std::chrono_literals;

namespace {

struct Fixture : DiagnosticsFixture
{
    ErrorLoggingService& log() { return context->errorLog(); }
    QList<DocumentSnapshot> entries() { return documents("error_logs"); }
    QVariantMap counters() { return document("error_logs_meta/counts").value_or(QVariantMap()); }
    QStringList queued() const { return device.stringList("pending_error_logs").value_or(QStringList()); }
};

ErrorLogEntry fullEntry()
{
    ErrorLogEntry e;
    e.message = QStringLiteral("TypeError: null is not an object");
    e.stackTrace = QStringLiteral("at BillingScreen.qml:42");
    e.platform = QStringLiteral("linux");
    e.userId = QStringLiteral("u1");
    e.appVersion = QStringLiteral("2.4.0");
    e.timestamp = Timestamp::fromDateTime(QDateTime(QDate(2026, 3, 7), QTime(9, 5, 3)));
    e.severity = ErrorSeverity::critical;
    e.screenName = QStringLiteral("billing");
    e.metadata = QVariantMap{{"operation", "checkout"}, {"route", "/billing"}};
    e.route = QStringLiteral("/billing");
    e.widgetContext = QStringLiteral("building CartPanel");
    e.library = QStringLiteral("qml");
    e.errorType = QStringLiteral("Type error");
    e.widgetInfo = QStringLiteral("CartPanel at 12:4");
    e.screenWidth = 1280.7;
    e.screenHeight = 720;
    e.connectivity = QStringLiteral("online");
    e.lifecycleState = QStringLiteral("resumed");
    e.buildMode = QStringLiteral("release");
    e.sessionId = QStringLiteral("0905-0a1f");
    e.userEmail = QStringLiteral("owner@example.com");
    e.shopName = QStringLiteral("Annapurna");
    e.errorHash = errorFingerprint(e.message);
    return e;
}

}

class TestErrorLog : public QObject
{
    Q_OBJECT
private slots:
    void fingerprint_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("fingerprint");
        QTest::newRow("abc") << "abc" << "ci8l7f";
        QTest::newRow("empty") << "" << "1";
        QTest::newRow("white space only") << " \t\n " << "1";
        QTest::newRow("numbers") << "Error 404 at 12.5" << errorFingerprint("Error N at N");
        QTest::newRow("other numbers") << "Error 500 at 3" << errorFingerprint("Error N at N");
        QTest::newRow("hex colour") << "#ff00 colour" << errorFingerprint("#XXX colour");
        QTest::newRow("spaces") << "  Error   N\n at  N " << errorFingerprint("Error N at N");
    }
    void fingerprint()
    {
        QFETCH(QString, message);
        QFETCH(QString, fingerprint);
        QCOMPARE(errorFingerprint(message), fingerprint);
    }

    void scrub_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("scrubbed");
        QTest::newRow("id token") << "token eyJhbGciOiJSUzI1NiJ9.eyJzdWIiOiJ1MSJ9.c2lnbmF0dXJl expired"
                                  << "token [redacted] expired";
        QTest::newRow("refresh token") << "refresh AMf-vBxyz0123456789abcdefABCDEF failed" << "refresh [redacted] failed";
        QTest::newRow("bearer") << "Authorization: Bearer abc.def-123 refused" << "Authorization: Bearer [redacted] refused";
        QTest::newRow("key query") << "GET https://host/v1/accounts?key=AIzaSy123&x=1 failed"
                                   << "GET https://host/v1/accounts?key=[redacted]&x=1 failed";
        QTest::newRow("password") << "sign-in with password=hunter2 failed" << "sign-in with password=[redacted] failed";
        QTest::newRow("pin json") << R"(body {"pin": "4821", "name": "Ravi"})" << R"(body {"pin": "[redacted]", "name": "Ravi"})";
        QTest::newRow("pin text") << "Invalid PIN: 4821" << "Invalid PIN: [redacted]";
        QTest::newRow("refreshToken field") << "refreshToken: abcd1234" << "refreshToken: [redacted]";
        QTest::newRow("plain") << "RangeError: index 5 out of range" << "RangeError: index 5 out of range";
        QTest::newRow("shipping is no pin") << "shipping=fast" << "shipping=fast";
    }
    void scrub()
    {
        QFETCH(QString, text);
        QFETCH(QString, scrubbed);
        QCOMPARE(ErrorScrubber::scrubText(text), scrubbed);
    }

    void scrubbedMapsHideSecretKeys()
    {
        const QVariantMap scrubbed = ErrorScrubber::scrubMap(
            {{"password", "hunter2"}, {"staffPin", "1234"}, {"idToken", "x"}, {"route", "/billing"},
             {"nested", QVariantMap{{"apiKey", "k"}, {"note", "Bearer zzz"}}}});
        QCOMPARE(scrubbed.value("password").toString(), QString("[redacted]"));
        QCOMPARE(scrubbed.value("staffPin").toString(), QString("[redacted]"));
        QCOMPARE(scrubbed.value("idToken").toString(), QString("[redacted]"));
        QCOMPARE(scrubbed.value("route").toString(), QString("/billing"));
        QCOMPARE(scrubbed.value("nested").toMap().value("apiKey").toString(), QString("[redacted]"));
        QCOMPARE(scrubbed.value("nested").toMap().value("note").toString(), QString("Bearer [redacted]"));
    }

    void anEntryIsWrittenScrubbedWithItsCounters()
    {
        Fixture f;
        awaitTask(f.log().logError("sign-in failed: password=hunter2",
                                   {{"route", "/login"}, {"screenWidth", 1280.0}, {"pin", "1234"}}, QString("at x"),
                                   ErrorSeverity::warning));
        const QList<DocumentSnapshot> entries = f.entries();
        QCOMPARE(entries.size(), 1);
        const QVariantMap doc = *entries.first().data();
        QCOMPARE(doc.size(), 24);
        QCOMPARE(doc.value("message").toString(), QString("sign-in failed: password=[redacted]"));
        QCOMPARE(doc.value("route").toString(), QString("/login"));
        QCOMPARE(doc.value("severity").toString(), QString("warning"));
        QCOMPARE(doc.value("connectivity").toString(), QString("online"));
        QCOMPARE(doc.value("buildMode").toString(), QString("release"));
        QCOMPARE(doc.value("metadata").toMap().value("pin").toString(), QString("[redacted]"));
        QCOMPARE(doc.value("errorHash").toString(), errorFingerprint("sign-in failed: password=[redacted]"));
        const QVariantMap counters = f.counters();
        QCOMPARE(counters.value("platform").toMap().value(storedPlatformName()).toLongLong(), 1);
        QCOMPARE(counters.value("severity").toMap().value("warning").toLongLong(), 1);

        f.clock.advance(2s);
        awaitTask(f.log().logError("another", {}, std::nullopt, ErrorSeverity::warning));
        QCOMPARE(f.counters().value("severity").toMap().value("warning").toLongLong(), 2);
    }

    void aContextValueOfAnotherKindRecordsNothing_data()
    {
        QTest::addColumn<QVariantMap>("context");
        QTest::newRow("number route") << QVariantMap{{"route", 5}};
        QTest::newRow("integer width") << QVariantMap{{"screenWidth", 1280}};
    }
    void aContextValueOfAnotherKindRecordsNothing()
    {
        QFETCH(QVariantMap, context);
        Fixture f;
        awaitTask(f.log().logError("boom", context));
        QVERIFY(f.entries().isEmpty());
    }

    void oneFingerprintIsWrittenAtMostOnceASecond()
    {
        Fixture f;
        for (int i = 0; i < 5; ++i)
            awaitTask(f.log().logError(QStringLiteral("Timeout after %1 ms").arg(i), {}));
        QCOMPARE(f.entries().size(), 1);
        f.clock.advance(1s);
        awaitTask(f.log().logError("Timeout after 9 ms", {}));
        awaitTask(f.log().logError("another message", {}));
        const QList<DocumentSnapshot> entries = f.entries();
        QCOMPARE(entries.size(), 3);
        int withRepeats = 0;
        for (const DocumentSnapshot& entry : entries) {
            const QVariantMap metadata = entry.data()->value("metadata").toMap();
            if (metadata.contains("repeats")) {
                ++withRepeats;
                QCOMPARE(metadata.value("repeats").toLongLong(), 4);
            }
        }
        QCOMPARE(withRepeats, 1);
    }

    void theTwoHundredAndFirstQueuedEntryDropsTheOldest()
    {
        Fixture f;
        f.goOffline();
        for (int i = 0; i < 201; ++i) {
            awaitTask(f.log().logError(QStringLiteral("offline error %1").arg(i), {}));
            f.clock.advance(1s);
        }
        const QStringList queued = f.queued();
        QCOMPARE(queued.size(), 200);
        QCOMPARE(QJsonDocument::fromJson(queued.first().toUtf8())["message"].toString(), QString("offline error 1"));
        QCOMPARE(QJsonDocument::fromJson(queued.last().toUtf8())["message"].toString(), QString("offline error 200"));
        QVERIFY(f.entries().isEmpty());
    }

    void aQueuedEntryKeepsItsMomentAndAddsNoCount()
    {
        Fixture f;
        f.goOffline();
        f.clock.advanceMicroseconds(123457);
        const Timestamp loggedAt = f.clock.now();
        awaitTask(f.log().logError("offline failure", {{"screenWidth", 800.5}}));
        QCOMPARE(f.queued().size(), 1);
        QCOMPARE(QJsonDocument::fromJson(f.queued().first().toUtf8())["timestamp"].toString(), localIsoText(loggedAt));

        f.clock.advance(10s);
        f.goOnline();
        awaitTask(f.log().flushOfflineQueue());
        const QList<DocumentSnapshot> entries = f.entries();
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().data()->value("timestamp").value<Timestamp>(), loggedAt);
        QCOMPARE(entries.first().data()->value("screenWidth").toDouble(), 800.5);
        QVERIFY(f.counters().isEmpty());
        QVERIFY(f.queued().isEmpty());
    }

    void theCleanExitCycle()
    {
        Fixture f;
        // The first run on the device: nothing to report.
        awaitTask(f.log().markAppStarted());
        QCOMPARE(f.device.boolean("app_clean_exit"), std::optional<bool>(false));
        QCOMPARE(f.device.string("app_clean_exit_ts"), std::optional<QString>(localIsoText(f.clock.now())));
        QVERIFY(f.entries().isEmpty());

        // Killed: the next start logs one warning and marks the run again.
        f.clock.advance(60s);
        QTest::ignoreMessage(QtInfoMsg, "⚠️ Previous session did not exit cleanly — crash detected");
        awaitTask(f.log().markAppStarted());
        QList<DocumentSnapshot> entries = f.entries();
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().data()->value("message").toString(),
                 QString("Ungraceful shutdown detected (app was killed or crashed)"));
        QCOMPARE(entries.first().data()->value("severity").toString(), QString("warning"));
        const QVariantMap metadata = entries.first().data()->value("metadata").toMap();
        QCOMPARE(metadata.value("context").toString(), QString("crash_detection"));
        QVERIFY(metadata.value("lastHeartbeat").toString().startsWith("2026-01-01T"));
        QCOMPARE(f.device.boolean("app_clean_exit"), std::optional<bool>(false));

        // Ended in order: the next start logs nothing.
        awaitTask(f.log().markCleanExit());
        QCOMPARE(f.device.boolean("app_clean_exit"), std::optional<bool>(true));
        f.clock.advance(60s);
        awaitTask(f.log().markAppStarted());
        QCOMPARE(f.entries().size(), 1);
    }

    void preStartCrashesAreKeptAndLoggedLater()
    {
        Fixture f;
        awaitTask(f.log().savePreFirebaseCrash("cloud client exploded", "#0 main"));
        awaitTask(f.log().savePreFirebaseCrash("second", ""));
        QCOMPARE(f.device.stringList("pre_firebase_crash")->size(), 2);
        awaitTask(f.log().flushPreFirebaseCrashes());
        QCOMPARE(f.device.stringList("pre_firebase_crash"), std::optional<QStringList>(QStringList()));
        const QList<DocumentSnapshot> entries = f.entries();
        QCOMPARE(entries.size(), 2);
        for (const DocumentSnapshot& entry : entries) {
            QCOMPARE(entry.data()->value("severity").toString(), QString("critical"));
            QCOMPARE(entry.data()->value("metadata").toMap().value("context").toString(), QString("pre_firebase_init"));
        }
    }

    void aDocumentReadsWithItsDefaults()
    {
        const ReadResult<ErrorLogEntry> read = ErrorLogEntry::fromFirestore({{"severity", "fatal"}});
        QVERIFY(read);
        QCOMPARE(read->severity, ErrorSeverity::error);
        QCOMPARE(read->message, QString("Unknown error"));
        QVERIFY(!ErrorLogEntry::fromFirestore({{"message", 5}}));
        const ErrorLogEntry entry = fullEntry();
        QCOMPARE(*ErrorLogEntry::fromFirestore(entry.toFirestore()), entry);
    }

    void theCopyText()
    {
        QFile golden(testPath(DIAGNOSTICS_GOLDEN_DIR) + QStringLiteral("/error_copy_text.txt"));
        QVERIFY(golden.open(QIODevice::ReadOnly));
        QCOMPARE(fullEntry().toCopyText(), QString::fromUtf8(golden.readAll()));
    }
};

QTEST_GUILESS_MAIN(TestErrorLog)
#include "tst_error_log.moc"
