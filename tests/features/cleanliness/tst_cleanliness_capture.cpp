/*
 * Runs the capture code against a fake clock, camera and position, so times, fixes and failures
 * are set by each test and no device is needed. Errors are compared as the text a user would see:
 * the two helpers turn an exception, thrown directly or out of an awaited task, into that text.
 * The camera model works asynchronously, so its tests press capture and then wait in the event
 * loop until its state settles. The order of work is read from the fake camera's event list, into
 * which a test's own lock action can write as well.
 */
#include "core/data/db/database_error.h"
#include "features/cleanliness/screens/cleanliness_camera_model.h"
#include "core/data/app_database.h"
#include "features/cleanliness/services/cleanliness_service.h"
#include "features/cleanliness/services/demo_cleanliness_store.h"
#include "features/cleanliness/services/pending_capture_store.h"
#include "support/database_test_support.h"
#include "support/fake_camera.h"
#include "support/fake_clock.h"
#include "support/fake_geolocation.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// The two times differ in precision on purpose of the encoding test: the capture time is a whole
// number of milliseconds (.123) and the location time is not (.123456), just under ten seconds
// earlier.
PendingCapture sampleCapture()
{
    PendingCapture capture;
    // The last hex escape ends at "p", which is not a hex digit, so this is four bytes plus
    // "photo", nine in all. Nine bytes give twelve base64 characters without padding:
    // "/9j/4HBob3Rv".
    capture.bytes = QByteArray("\xFF\xD8\xFF\xE0photo", 9);
    capture.capturedAt = Timestamp::fromMicroseconds(1797498000123000);
    capture.locationAt = Timestamp::fromMicroseconds(1797497990123456);
    capture.latitude = 18.5204;
    capture.longitude = 73.8567;
    capture.accuracy = 12;
    return capture;
}

// Gives the shown text of whatever the call throws. A call that returns normally gives "no
// failure", so a comparison with an expected message then fails with a readable value.
QString refusal(const std::function<void()>& call)
{
    try {
        call();
    } catch (...) {
        return shownErrorText(std::current_exception());
    }
    return QStringLiteral("no failure");
}

// The same for a task. The call is made inside the try, so an exception thrown before the task
// exists is caught along with one that comes out of awaiting it. T cannot be deduced from a
// lambda, so the caller names it, as in failureOf<QString>.
template <typename T>
QString failureOf(const std::function<QCoro::Task<T>()>& call)
{
    try {
        awaitTask(call());
    } catch (...) {
        return shownErrorText(std::current_exception());
    }
    return QStringLiteral("no failure");
}

}  // namespace

// The capture of a check on the device: its device form, the one copy per check and scope,
// the area rule, and the camera's order (location, lock, shutter) with its limits.
class TestCleanlinessCapture : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;

private slots:
    void theDeviceFormIsExact()
    {
        const PendingCapture capture = sampleCapture();
        // Pins the text character by character: key order, three fraction digits for a whole
        // millisecond and six otherwise, and a decimal point even on a whole number, so an
        // accuracy of 12 is written 12.0.
        QCOMPARE(capture.encode(),
                 QStringLiteral("{\"bytes\":\"/9j/4HBob3Rv\",\"capturedAt\":\"2026-12-17T09:00:00.123Z\","
                                "\"locationAt\":\"2026-12-17T08:59:50.123456Z\",\"latitude\":18.5204,"
                                "\"longitude\":73.8567,\"accuracy\":12.0}"));
        const PendingCapture back = PendingCapture::decode(capture.encode());
        QCOMPARE(back, capture);
        QCOMPARE(back.encode(), capture.encode());
        // The digest is SHA-256 over the raw photo bytes, not over their base64 text, written as
        // lowercase hex.
        QCOMPARE(capture.imageHash(),
                 QString::fromLatin1(QCryptographicHash::hash(capture.bytes, QCryptographicHash::Sha256).toHex()));
    }

    void aBrokenFormIsRefused_data()
    {
        // Each row after the first is valid JSON with a single field missing or of the wrong type,
        // so the refusal can be traced to that field.
        QTest::addColumn<QString>("text");
        QTest::newRow("not JSON") << "{bytes";
        QTest::newRow("no bytes") << R"({"capturedAt":"2026-12-17T09:00:00.000Z","locationAt":"2026-12-17T09:00:00.000Z","latitude":0.0,"longitude":0.0,"accuracy":0.0})";
        QTest::newRow("a number for a time") << R"({"bytes":"","capturedAt":5,"locationAt":"2026-12-17T09:00:00.000Z","latitude":0.0,"longitude":0.0,"accuracy":0.0})";
        QTest::newRow("text for a number") << R"({"bytes":"","capturedAt":"2026-12-17T09:00:00.000Z","locationAt":"2026-12-17T09:00:00.000Z","latitude":"0","longitude":0.0,"accuracy":0.0})";
    }
    void aBrokenFormIsRefused()
    {
        QFETCH(QString, text);
        // Only the start of the message is compared, so what follows it may differ from row to
        // row.
        QVERIFY(refusal([&] { PendingCapture::decode(text); }).startsWith("Bad state: Saved photo cannot be read"));
    }

    // One copy per check and scope: the same capture again passes, another is refused.
    void oneCopyPerCheck()
    {
        // Both stores use the same folder and differ only in the scope, so what keeps their copies
        // of "c1" apart is the key.
        const PendingCaptureStore mine(m_folder.filePath("captures"), "store1_owner1_staff1");
        const PendingCaptureStore otherContributor(m_folder.filePath("captures"), "store1_owner1_staff2");
        QCOMPARE(mine.key("c1"), QStringLiteral("cleanliness_capture_store1_owner1_staff1_c1"));
        QVERIFY(!mine.read("c1"));
        const PendingCapture capture = sampleCapture();
        mine.save("c1", capture);
        QCOMPARE(*mine.read("c1"), capture);
        QVERIFY(!otherContributor.read("c1"));
        // Saves a capture rebuilt from its encoded form: sameness is judged by content, so a
        // repeated save after a reload is accepted.
        mine.save("c1", PendingCapture::decode(capture.encode()));
        PendingCapture another = capture;
        // One extra byte is enough to make it another photo; the times and position stay equal.
        another.bytes += 'x';
        QCOMPARE(refusal([&] { mine.save("c1", another); }), QStringLiteral("Bad state: This photo is locked. Retry its upload instead."));
        // The refused save must leave the first copy as it was, since that is the one a retry
        // would upload.
        QCOMPARE(*mine.read("c1"), capture);
        otherContributor.save("c1", another);
        QCOMPARE(*otherContributor.read("c1"), another);
        // The mask keeps just the group and other read bits; an empty result means that neither
        // may read the folder.
        QCOMPARE(QFileInfo(m_folder.filePath("captures")).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        mine.remove("c1");
        QVERIFY(!mine.read("c1"));
        // An id cannot reach outside the folder.
        mine.save("../../escape", capture);
        QVERIFY(!QFile::exists(m_folder.filePath("escape")));
        // The odd id still works as a key: the copy saved under it is found again under the same
        // id.
        QVERIFY(mine.read("../../escape"));
    }

    void theAreaRule_data()
    {
        QTest::addColumn<QString>("area");
        // Holds either the area as kept or the refusal text; the test picks which one to compare.
        QTest::addColumn<QString>("outcome");
        QTest::newRow("100 characters") << QString(100, 'k') << QString(100, 'k');
        // The limit is counted after trimming: 103 characters go in, the three outer spaces go,
        // and the remaining 100 pass.
        QTest::newRow("trimmed to 100") << "  " + QString(100, 'k') + " " << QString(100, 'k');
        QTest::newRow("101 characters") << QString(101, 'k')
                                        << "Invalid argument(s): Enter an area or room name of 1-100 characters.";
        QTest::newRow("blank") << "   " << "Invalid argument(s): Enter an area or room name of 1-100 characters.";
    }
    void theAreaRule()
    {
        QFETCH(QString, area);
        QFETCH(QString, outcome);
        QString kept;
        // When checkedArea throws, the assignment never happens and kept stays empty; that is how
        // the next line tells a refusal from an accepted name.
        const QString refused = refusal([&] { kept = CleanlinessService::checkedArea(area); });
        QCOMPARE(kept.isEmpty() ? refused : kept, outcome);
    }

    // A fix of 55 seconds is taken, one of 56 refused before the check is locked.
    void theFixsAge_data()
    {
        QTest::addColumn<int>("age");
        QTest::addColumn<QString>("error");
        QTest::newRow("55 s") << 55 << QString();
        QTest::newRow("56 s") << 56 << "Bad state: Location reading is too old. Try acquiring it again.";
        // A negative age puts the fix 56 seconds after the clock's time. The limit holds in both
        // directions, so a fix from the future is refused with the same message.
        QTest::newRow("56 s ahead") << -56 << "Bad state: Location reading is too old. Try acquiring it again.";
    }
    void theFixsAge()
    {
        QFETCH(int, age);
        QFETCH(QString, error);
        FakeClock clock(Timestamp::fromDateTime(QDateTime(QDate(2026, 12, 17), QTime(9, 0))));
        FakeCamera camera;
        FakeGeolocation position;
        const Timestamp fixTime = Timestamp::fromMicroseconds(clock.now().microsecondsSinceEpoch() - qint64(age) * 1000000);
        position.fix = GeoPosition{18.52, 73.85, 8, fixTime.toUtc()};
        QList<PendingCapture> handed;
        CleanlinessCameraModel::Actions actions;
        // Writes into the camera's own event list, so the lock and the camera's steps share one
        // sequence and their order can be compared directly. The lambdas hold references to locals
        // declared before the view; these outlive it because locals are destroyed in reverse
        // order.
        actions.lock = [&camera]() -> QCoro::Task<> {
            camera.events << "lock";
            co_return;
        };
        actions.captured = [&handed](PendingCapture capture) -> QCoro::Task<> {
            handed << capture;
            co_return;
        };
        CleanlinessCameraModel view("Kitchen", false, actions, {&camera, &position, clock, nullptr});
        QTRY_VERIFY(view.canCapture());
        view.capture();
        QTRY_VERIFY_WITH_TIMEOUT(!view.busy(), 20000);
        QCOMPARE(view.errorText(), error);
        if (!error.isEmpty()) {
            // Nothing after "start" means that neither the lock action nor the shutter ran.
            QCOMPARE(camera.events, QStringList{"start"});
            QVERIFY(!view.locked());
            QVERIFY(handed.isEmpty());
            return;
        }
        // Locked before the shutter; the camera is let go once the picture is taken.
        QCOMPARE(camera.events, (QStringList{"start", "lock", "shutter", "release"}));
        QCOMPARE(handed.size(), 1);
        // Exact equality works because nothing advances the fake clock during this test. For the
        // 55 second row the fix is at 08:59:05 and the capture at 09:00:00, and each time is kept
        // as its own.
        QCOMPARE(handed[0].capturedAt, clock.now());
        QCOMPARE(handed[0].locationAt, fixTime);
        QCOMPARE(handed[0].accuracy, 8.0);
        QVERIFY(handed[0].bytes.startsWith("\xFF\xD8\xFF"));
        QVERIFY(!view.canGoBack());
    }

    // A hand-over that fails keeps the picture: the retry hands over the very same capture.
    void aFailedSaveIsRetriedWithTheSamePhoto()
    {
        FakeClock clock;
        FakeCamera camera;
        QList<QString> handed;
        // Counts down on each hand-over: the first sees 1 and throws, the second sees 0 and
        // succeeds.
        int refusals = 1;
        CleanlinessCameraModel::Actions actions;
        actions.lock = []() -> QCoro::Task<> { co_return; };
        actions.captured = [&handed, &refusals](PendingCapture capture) -> QCoro::Task<> {
            // Recorded before the possible throw, so the failed attempt is in the list too and can
            // be compared with the retry.
            handed << capture.encode();
            if (refusals-- > 0)
                throw DatabaseError::state(QStringLiteral("Unable to preserve this photo on the device."));
            co_return;
        };
        CleanlinessCameraModel view("Washroom", true, actions, {&camera, nullptr, clock, nullptr});
        QTRY_VERIFY(view.canCapture());
        QCOMPARE(view.captureLabel(), QStringLiteral("Capture and submit"));
        view.capture();
        view.capture();  // a second press while the first runs does nothing
        QTRY_COMPARE_WITH_TIMEOUT(view.errorText(), QStringLiteral("Bad state: Unable to preserve this photo on the device."), 20000);
        QCOMPARE(view.captureLabel(), QStringLiteral("Retry saving same photo"));
        QVERIFY(view.canCapture());
        // Moves the time on so that a new or newly stamped capture would encode a different
        // capturedAt; equal texts below then prove that the first one was reused.
        clock.advance(std::chrono::seconds(5));
        view.capture();
        QTRY_COMPARE_WITH_TIMEOUT(handed.size(), 2, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!view.busy(), 20000);
        QCOMPARE(handed[1], handed[0]);
        // One shutter for three presses: the second was ignored and the third only repeated the
        // hand-over.
        QCOMPARE(camera.events.count("shutter"), 1);
        // A demo capture carries no position: its location time is its capture time.
        const PendingCapture capture = PendingCapture::decode(handed[0]);
        QCOMPARE(capture.locationAt, capture.capturedAt);
        QCOMPARE(capture.latitude, 0.0);
    }

    // A demo's checks as its store keeps them; its photos belong to the demo database they were
    // taken in, so a new demo shows none of them.
    void demoPhotosStayInTheirDemo()
    {
        FakeClock clock;
        AppDatabase database(clock, nullptr);
        database.beginDemo();
        DemoCleanlinessStore store(database, clock);
        QCOMPARE(failureOf<QString>([&] { return store.start("  ", "pin", "demo_staff", "Demo Staff"); }),
                 QStringLiteral("Invalid argument(s): Enter an area or room name of 1-100 characters."));
        const QString id = awaitTask(store.start(" Kitchen ", "pin", "demo_staff", "Demo Staff"));
        awaitTask(store.lock(id));
        const PendingCapture capture = sampleCapture();
        // Separates the time of saving from the time of starting, so the receivedAt check below
        // shows that it is taken at the save.
        clock.advance(std::chrono::seconds(3));
        awaitTask(store.save(id, capture));
        const QVariantMap check =
            *awaitTask(database.database().doc("users/demo_restaurant/cleanliness_checks/" + id).get()).data();
        QCOMPARE(check.value("status").toString(), QStringLiteral("submitted"));
        QCOMPARE(check.value("area").toString(), QStringLiteral("Kitchen"));
        QCOMPARE(check.value("contributorType").toString(), QStringLiteral("pin"));
        QCOMPARE(check.value("imageHash").toString(), capture.imageHash());
        QCOMPARE(check.value("receivedAt").value<Timestamp>(), clock.now());
        QCOMPARE(store.photo(id), std::optional<QByteArray>(capture.bytes));
        QVERIFY(!store.photo("another"));

        database.endDemo();
        database.beginDemo();
        // The store object and the id are the same as before; only the demo has changed, and the
        // photo is no longer given out.
        QVERIFY(!store.photo(id));
        database.endDemo();
    }

    // The app going to the background lets the camera go and its return opens it again; not
    // once the capture is locked.
    void theCameraFollowsTheApp()
    {
        FakeClock clock;
        FakeCamera camera;
        CleanlinessCameraModel::Actions actions;
        actions.lock = []() -> QCoro::Task<> {
            // The throw comes first, but the co_return after it is what makes this lambda a
            // coroutine. Without it the exception would leave the call itself instead of the
            // awaited task.
            throw DatabaseError::state(QStringLiteral("This capture is already locked or unavailable."));
            co_return;
        };
        CleanlinessCameraModel view("Kitchen", true, actions, {&camera, nullptr, clock, nullptr});
        QTRY_VERIFY(view.hasController());
        view.applicationStateChanged(Qt::ApplicationSuspended);
        QTRY_VERIFY(!view.hasController());
        QCOMPARE(camera.events, (QStringList{"start", "release"}));
        view.applicationStateChanged(Qt::ApplicationActive);
        QTRY_VERIFY(view.hasController());
        QCOMPARE(camera.events.count("start"), 2);
        // A refused lock leaves the capture locked without a picture: nothing more to take.
        view.capture();
        QTRY_COMPARE_WITH_TIMEOUT(view.errorText(), QStringLiteral("Bad state: This capture is already locked or unavailable."), 20000);
        QVERIFY(view.locked());
        QVERIFY(!view.canCapture());
        view.applicationStateChanged(Qt::ApplicationSuspended);
        QTRY_VERIFY(!view.hasController());
        view.applicationStateChanged(Qt::ApplicationActive);
        // Waiting for a condition would not do here, since the count is already 2. The pause gives
        // a wrongly reopened camera time to log a third start.
        QTest::qWait(20);
        QCOMPARE(camera.events.count("start"), 2);
    }

    // The list: only checks whose start the server has timed, newest first; an unreadable check
    // fails the whole list; a refused view ends it before any list.
    void theListOfChecks()
    {
        FakeClock clock;
        AppDatabase database(clock, nullptr);
        database.beginDemo();
        // Captured by reference, so changing it later in the test changes the answer for the next
        // watch.
        bool allowed = true;
        const CleanlinessService::RequireAction require = [&allowed](QString, PermissionAction) -> QCoro::Task<> {
            if (!allowed)
                throw DatabaseError::state(QStringLiteral("You do not have permission to view Cleanliness Checks."));
            co_return;
        };
        CleanlinessService service({database, nullptr, clock, require}, "s1", "u1");
        const auto check = [&](const QString& id, qint64 minute, const QString& status) {
            QVariantMap data{{"staffId", "u1"}, {"staffName", "Asha"}, {"area", "Kitchen " + id}, {"status", status}};
            // A negative minute leaves startedAt out altogether, which stands for a check whose
            // start has no server time yet. Otherwise the minute becomes milliseconds: 5 gives
            // 300000.
            if (minute >= 0)
                data.insert("startedAt", QVariant::fromValue(Timestamp::fromMilliseconds(minute * 60000)));
            awaitTask(database.database().doc("users/s1/cleanliness_checks/" + id).set(data));
        };
        check("a", 1, "submitted");
        check("b", 5, "awaitingCapture");
        check("untimed", -1, "awaitingCapture");
        QList<QList<CleanlinessCheck>> lists;
        QStringList errors;
        QObject context;
        StreamSubscription listening = service.watch(std::nullopt).listen(
            &context, [&](const QList<CleanlinessCheck>& list) { lists << list; },
            [&](std::exception_ptr error) { errors << shownErrorText(error); });
        QTRY_VERIFY(!lists.isEmpty());
        QCOMPARE(lists.last().size(), 2);
        QCOMPARE(lists.last()[0].id, QStringLiteral("b"));
        // The stored data has no contributorType, so "pin" is what a check without one is read as.
        QCOMPARE(lists.last()[0].contributorType, QStringLiteral("pin"));
        QCOMPARE(lists.last()[1].status, CleanlinessStatus::submitted);
        // "finished" is not a status the reader accepts. This check has the latest start, yet it
        // is not skipped or listed: the watch reports an error that names the field.
        check("bad", 9, "finished");
        QTRY_COMPARE(errors.size(), 1);
        QVERIFY(errors[0].contains("status"));
        listening.cancel();

        allowed = false;
        // Emptied so that a list or error seen from here on can only come from the second watch.
        lists.clear();
        errors.clear();
        listening = service.watch(QStringLiteral("u1")).listen(
            &context, [&](const QList<CleanlinessCheck>& list) { lists << list; },
            [&](std::exception_ptr error) { errors << shownErrorText(error); });
        QTRY_COMPARE(errors, QStringList{"Bad state: You do not have permission to view Cleanliness Checks."});
        QVERIFY(lists.isEmpty());
        database.endDemo();
    }

    void theDesktopCameraSaysWhereToCapture()
    {
        FakeClock clock;
        FakeCamera camera;
        camera.unsupported = QStringLiteral("Capture on an Android phone, iPhone, or HTTPS phone browser.");
        CleanlinessCameraModel view("Kitchen", false, {}, {&camera, nullptr, clock, nullptr});
        QTRY_COMPARE(view.errorText(),
                     QStringLiteral("Unsupported operation: Capture on an Android phone, iPhone, or HTTPS phone browser."));
        QVERIFY(!view.canCapture());
        // The camera can be tried again even though this one reports itself as unsupported.
        QVERIFY(view.canRetryCamera());
    }
};

// Supplies main and runs the private slots as tests. Since Q_OBJECT is used in a .cpp file, the
// moc output has to be included after the class.
QTEST_MAIN(TestCleanlinessCapture)
#include "tst_cleanliness_capture.moc"
