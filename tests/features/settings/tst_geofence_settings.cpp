/*
 * Drives a store's attendance settings from three sides: the service that fetches and saves the
 * document, the view-model that follows it, and the QML page in a real window. GeoFence seeds the
 * cloud, signs the owner in and counts writes; a test then builds the model with open() or loads
 * the page, acts on it, and settles until the model reports the outcome. What was shown is then
 * compared with what was stored. Time-outs are reached by advancing the session's clock, so the
 * delays a test sets must be in place before the action they are to affect.
 */
#include "../../host/quick_items.h"
#include "core/data/app_database.h"
#include "core/modules/service_set.h"
#include "features/permissions/services/permission_center.h"
#include "features/settings/services/attendance_settings_service.h"
#include "features/settings/screens/attendance_settings_body_model.h"
#include "settings_session.h"
#include "support/fake_geolocation.h"
#include "support/page_window.h"
#include "support/scene_items.h"
#include "support/task_probe.h"

#include <QQuickItem>
#include <QtTest>

namespace {

using namespace std::chrono_literals;

// The fixture's write counter compares whole paths with this one, so a write to any other
// document, such as the usage flush, does not disturb the counts.
const QString attendancePath = QStringLiteral("users/u1/settings/attendance");

// The owner of store "u1" on the Geo-Fence tab, with a device position the test sets; every
// write of the attendance document is counted.
struct GeoFence
{
    // Declared before the workspace, which keeps a pointer to it. Members go in reverse order, so
    // the model is destroyed first, then the workspace whose services it uses, and this object
    // last.
    FakeGeolocation geolocation;
    Workspace w;
    int writes = 0;
    std::unique_ptr<AttendanceSettingsBodyModel> body;

    // Without an argument the store has no attendance document at all, which is a different case
    // from a document that lacks some keys. Everything is seeded before signIn(), so the session
    // starts on the finished data.
    explicit GeoFence(std::optional<QVariantMap> stored = std::nullopt)
    {
        w.s.geolocation = &geolocation;
        // The refusal hook serves as a counter here: it adds 1 for the attendance path and 0 for
        // others, and returns false so that no write is turned down. It captures this, so the
        // fixture must stay at its address.
        w.s.cloud->refuseWrite = [this](const QString& path) {
            writes += path == attendancePath;
            return false;
        };
        w.put("users/u1", ownStore());
        w.put("user_hotels/u1/hotels/u1", {{"role", "owner"}, {"status", "active"}});
        if (stored)
            w.s.put(attendancePath, *stored);
        // Anything the seeding above may have counted is dropped, so the tests can compare with
        // exact numbers such as 0, 1 or 2.
        writes = 0;
        w.signIn();
    }
    // The wait ends as soon as the status leaves Loading, so a model that ended as Failed is
    // returned too, and a test that needs Ready has to check for it. A model that stays in Loading
    // ends the whole test program, because QVERIFY cannot return from a function that yields a
    // reference.
    AttendanceSettingsBodyModel& open()
    {
        body = std::make_unique<AttendanceSettingsBodyModel>(w.s.context->services());
        if (!w.settleUntil([&] { return body->status() != ScreenModel::Status::Loading; }))
            qFatal("the geofence did not load");
        return *body;
    }
    const AttendanceSettingsService& service() const
    {
        return w.s.context->services().get<const AttendanceSettingsService>();
    }
    // A missing document reads as an empty map, so a later value() gives an invalid QVariant and
    // the comparison fails in the ordinary way.
    QVariantMap stored() { return w.s.read(attendancePath).value_or(QVariantMap()); }
    bool until(const std::function<bool()>& done) { return w.settleUntil(done); }
};

}  // namespace

// The store's geofence: its document read and saved under the settings right, the Geo-Fence
// tab's controls over the live settings, and the store's position from the device.
class TestGeofenceSettings : public QObject
{
    Q_OBJECT
    QmlWarningCheck m_warnings;

private slots:
    // Qt Test calls initTestCase once, but init and cleanup around every data row as well, so the
    // warning check is told of each row's start and end.
    void initTestCase() { m_warnings.initTestCase(); }
    void init() { m_warnings.init(); }
    void cleanup() { m_warnings.cleanup(); }

    void theDocumentReadsKeyByKey_data()
    {
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<bool>("on");
        QTest::addColumn<qint64>("radius");
        QTest::addColumn<bool>("located");
        // The document exists but holds none of the keys that are read, so the defaults apply:
        // switch off, 100 m and no position.
        QTest::newRow("absent keys") << QVariantMap{{"other", 1}} << true << false << qint64(100) << false;
        // The fraction is dropped, not rounded: 150.9 gives 150, where rounding would give 151.
        QTest::newRow("a real radius is cut to whole metres")
            << QVariantMap{{"requireGeoFence", true}, {"geoFenceRadius", 150.9}} << true << true << qint64(150) << false;
        // A latitude stored as the integer 17 counts as a coordinate just like the real 78.5
        // beside it.
        QTest::newRow("whole-number coordinates")
            << QVariantMap{{"storeLatitude", 17}, {"storeLongitude", 78.5}} << true << false << qint64(100) << true;
        QTest::newRow("one coordinate is no position")
            << QVariantMap{{"storeLatitude", 17.4}} << true << false << qint64(100) << false;
        // The text "true" is not converted to a boolean. The one-time fetch falls back to the
        // default, off, while the view-model reports the same document as failed.
        QTest::newRow("the switch as text") << QVariantMap{{"requireGeoFence", "true"}} << false << false
                                            << qint64(100) << false;
    }
    void theDocumentReadsKeyByKey()
    {
        QFETCH(QVariantMap, stored);
        QFETCH(bool, readable);
        QFETCH(bool, on);
        QFETCH(qint64, radius);
        QFETCH(bool, located);
        // One stored document goes through two readers, first a single fetch by the service and
        // then the live view-model, because they answer differently when a value has the wrong
        // type.
        GeoFence fence(stored);
        const AttendanceSettingsModel fetched = awaitTask(fence.service().fetch("u1"));
        QCOMPARE(fetched.requireGeoFence, on);
        QCOMPARE(fetched.geoFenceRadius, radius);
        QCOMPARE(fetched.hasLocation(), located);

        AttendanceSettingsBodyModel& body = fence.open();
        // An unreadable document must leave the model Failed with an error that names the
        // offending key. The row ends here, since the checks below are for a Ready model.
        if (!readable) {
            QCOMPARE(body.status(), ScreenModel::Status::Failed);
            QVERIFY2(body.errorText().startsWith("Error: ") && body.errorText().contains("requireGeoFence"),
                     qPrintable(body.errorText()));
            return;
        }
        QCOMPARE(body.status(), ScreenModel::Status::Ready);
        QCOMPARE(body.radiusText(), QString::number(radius) + "m");
    }

    void aSaveMergesAndWritesCoordinatesOnlyWhenSet()
    {
        // The outermost braces make the optional, the next the map and the innermost its pairs.
        GeoFence fence({{{"storeLatitude", 17.385}, {"storeLongitude", 78.4867}, {"geoFenceRadius", 200}}});
        // This model has no position and keeps the default radius, so its save shows what becomes
        // of stored values that it does not carry.
        AttendanceSettingsModel switched;
        switched.requireGeoFence = true;
        const QVariantMap keys = switched.toFirestore(fence.w.s.database());
        // QVariantMap keeps its keys sorted, so the expected list is alphabetical. The two
        // coordinate keys are left out altogether; written as nulls they would wipe the stored
        // position in the merge.
        QCOMPARE(QStringList(keys.keys()), (QStringList{"geoFenceRadius", "requireGeoFence", "updatedAt"}));

        awaitTask(fence.service().save("u1", switched));
        const QVariantMap stored = fence.stored();
        QCOMPARE(stored.value("requireGeoFence"), QVariant(true));
        // The radius is part of every such save, so the stored 200 gives way to the model's 100. A
        // caller that wants to change only the switch must start from the current settings.
        QCOMPARE(stored.value("geoFenceRadius"), QVariant(qint64(100)));
        QCOMPARE(stored.value("storeLatitude"), QVariant(17.385));
        QCOMPARE(stored.value("storeLongitude"), QVariant(78.4867));
        QVERIFY(stored.value("updatedAt").canConvert<Timestamp>());
    }

    // Unanswered, a save holds the switch and the slider for 8 s and then counts as done: the
    // database sends the write when it can.
    void anUnansweredSaveIsLetGoAfterEightSeconds()
    {
        GeoFence fence;
        AttendanceSettingsBodyModel& body = fence.open();
        // Set after open(), so the load is not held up, and far longer than the 8 s limit, so the
        // answer cannot be what ends the saving state.
        fence.w.s.cloud->commitDelay = 60s;
        body.setRequireGeoFence(true);
        QVERIFY(body.saving());
        // The two steps pin the limit to the millisecond: at 7999 ms the save still holds the
        // controls, and 1 ms later, at 8000, it lets go.
        fence.w.s.advance(7999ms);
        QVERIFY(body.saving());
        fence.w.s.advance(1ms);
        QVERIFY(fence.until([&] { return !body.saving(); }));
        // Running out of time is not reported as an error: no snack bar appears, and the write
        // still lands further down.
        QVERIFY(!body.snackBar()->showing());
        // The held write keeps its wait; writes begun on the way (the usage flush) are answered at
        // once, so none is left waiting when the test ends.
        fence.w.s.cloud->commitDelay.reset();
        fence.w.s.advance(60s);
        QVERIFY(fence.until([&] { return fence.stored().value("requireGeoFence") == QVariant(true); }));
    }

    void aMemberWithoutTheRightIsRefusedAndNothingIsWritten()
    {
        // GeoFence would make u1 the owner, so the session is built by hand: u1 is a manager of
        // the store store1, whose permission map grants "/settings" only the view action.
        Workspace w;
        int writes = 0;
        w.s.cloud->refuseWrite = [&](const QString& path) {
            // Matched by its ending, so a write that went to the user's own store instead of
            // store1 would be counted as well.
            writes += path.endsWith("/settings/attendance");
            return false;
        };
        w.put("users/u1", {{"ownerName", "Asha Rao"}});
        w.put("users/store1", {{"shopName", "Spice Route"}, {"ownerUid", "boss"}});
        w.put("users/store1/members/u1", memberOf(StoreRole::manager, PermissionMap{{"/settings", {"view"}}}));
        w.signIn("store1");
        AttendanceSettingsBodyModel body(w.s.context->services());
        // The view right is enough for the settings to load, so the refusal below comes from the
        // change and not from the reading.
        QVERIFY(w.settleUntil([&] { return body.status() == ScreenModel::Status::Ready; }));
        body.setRequireGeoFence(true);
        QVERIFY(w.settleUntil([&] { return !body.saving(); }));
        QCOMPARE(body.snackBar()->text(),
                 "Error: " + PermissionCenter::deniedActionMessage("/settings", PermissionAction::update));
        QCOMPARE(body.snackBar()->tone(), SnackBarTone::error);
        QCOMPARE(writes, 0);
        QVERIFY(!body.requireGeoFence());
    }

    void aDemoShowsTheDefaultsAndWritesNothing()
    {
        Workspace w;
        w.s.start();
        TaskProbe<void> demo(w.s.auth().startDemoModeForHotelSelection());
        // The session is settled inside the condition, so its pending work moves on at each poll
        // while the demo starts; the limit is 60 s of real time.
        QVERIFY(QTest::qWaitFor([&] { w.s.settle(); return demo.isDone(); }, 60000));
        AttendanceSettingsBodyModel body(w.s.context->services());
        QVERIFY(w.settleUntil([&] { return body.status() == ScreenModel::Status::Ready; }));
        QCOMPARE(body.radiusText(), QStringLiteral("100m"));
        // A demo answers the change at once with its notice. No save begins and the radius stays
        // at 100, so nothing has to be waited for before the checks.
        body.setRadius(300);
        QCOMPARE(body.snackBar()->text(), AttendanceSettingsBodyModel::demoText);
        QVERIFY(!body.saving());
        QCOMPARE(body.radius(), 100);
    }

    void theControlsFollowTheStoredSettings_data()
    {
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<int>("slider");
        QTest::addColumn<bool>("warning");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("redBox");
        // The empty map stands for no document; the test turns it into nullopt before seeding. The
        // red box stays away although no position is set, because the switch is off.
        QTest::newRow("no document") << QVariantMap() << false << "100m" << 100 << false << "Store location not set yet."
                                     << "Set Store Location" << false;
        QTest::newRow("on without a position") << QVariantMap{{"requireGeoFence", true}} << true << "100m" << 100 << false
                                               << "Store location not set yet." << "Set Store Location" << true;
        // The badge shows the stored 30 m, while the slider stops at its lower end of 50. The
        // accuracy warning goes by the stored value.
        QTest::newRow("30 m") << QVariantMap{{"geoFenceRadius", 30}} << false << "30m" << 50 << true
                              << "Store location not set yet." << "Set Store Location" << false;
        // The slider stops at its upper end of 500 although the badge says 800m. Coordinates are
        // shown to five decimals, so 17.385044 becomes 17.38504 and 78.486671 becomes 78.48667.
        QTest::newRow("800 m, on and placed")
            << QVariantMap{{"requireGeoFence", true}, {"geoFenceRadius", 800}, {"storeLatitude", 17.385044},
                           {"storeLongitude", 78.486671}}
            << true << "800m" << 500 << false << "17.38504, 78.48667" << "Update Store Location" << false;
    }
    void theControlsFollowTheStoredSettings()
    {
        QFETCH(QVariantMap, stored);
        QFETCH(bool, on);
        QFETCH(QString, badge);
        QFETCH(int, slider);
        QFETCH(bool, warning);
        QFETCH(QString, location);
        QFETCH(QString, button);
        QFETCH(bool, redBox);
        GeoFence fence(stored.isEmpty() ? std::nullopt : std::optional(stored));
        AttendanceSettingsBodyModel& body = fence.open();
        QCOMPARE(body.requireGeoFence(), on);
        QCOMPARE(body.radiusText(), badge);
        QCOMPARE(body.sliderValue(), slider);
        QCOMPARE(body.accuracyWarning(), warning);
        QCOMPARE(body.locationText(), location);
        QCOMPARE(body.captureLabel(), button);
        QCOMPARE(body.locationMissing(), redBox);
    }

    // The page as the Geo-Fence tab shows it: a drag across the slider writes once, on release,
    // and the badge follows the stored radius.
    void aDragOfTheRadiusWritesOnce()
    {
        GeoFence fence;
        PageWindow page(*fence.w.s.context,
                        QUrl("qrc:/qt/qml/features/settings/screens/settings/AttendanceSettingsBody.qml"), QSize(700, 1200));
        auto* body = page.model<AttendanceSettingsBodyModel>();
        QVERIFY(fence.until([&] { return body->status() == ScreenModel::Status::Ready; }));
        QQuickItem* slider = itemNamed(page.view.rootObject(), "radiusSlider");
        QVERIFY(slider && slider->isVisible());
        QVERIFY(!itemNamed(page.view.rootObject(), "locationMissingBox")->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(&page.view));
        // Turns a share of the slider's width into a window point at mid-height. The scale runs
        // from 50 to 500 m, so 100 m lies at (100 - 50) / 450, which is 1/9.
        const auto at = [&](double share) {
            return slider->mapToScene(QPointF(slider->width() * share, slider->height() / 2)).toPoint();
        };
        // The handle stands at 100 m: a ninth of the way.
        QTest::mousePress(&page.view, Qt::LeftButton, {}, at(1.0 / 9));
        // Small steps with a short delay make this a real drag that passes several radius values;
        // a model that saved on each change would raise the counter here.
        for (double share = 0.12; share <= 0.56; share += 0.02)
            QTest::mouseMove(&page.view, at(share), 5);
        // Each step moved the handle; nothing is written before the release.
        QVERIFY(slider->property("pressed").toBool());
        QVERIFY(slider->property("value").toDouble() > 200);
        // Settling first gives a write that was wrongly begun the time to reach the counter, so
        // the zero means something.
        fence.w.s.settle();
        QCOMPARE(fence.writes, 0);
        // 5/9 of the way is 50 + 450 * 5/9 = 300 m.
        QTest::mouseRelease(&page.view, Qt::LeftButton, {}, at(5.0 / 9), 5);
        QVERIFY(fence.until([&] { return body->radius() != 100; }));
        // The radius has already changed, but a second write could still be on its way; settling
        // lets it be counted before the comparison with 1.
        fence.w.s.settle();
        QCOMPARE(fence.writes, 1);
        const int radius = body->radius();
        // The range leaves room for the handle's own width, which shifts the value under the
        // pointer, while the remainder check holds the slider to steps of 50 m.
        QVERIFY2(radius > 200 && radius < 400 && radius % 50 == 0, qPrintable(QString::number(radius)));
        QCOMPARE(itemNamed(page.view.rootObject(), "radiusBadge")->property("text"), QVariant(QString::number(radius) + "m"));
        QCOMPARE(fence.stored().value("geoFenceRadius"), QVariant(qint64(radius)));
    }

    // On without a position, the page warns in red that no one can clock in; a captured
    // position takes the warning away and shows itself.
    void theRedBoxGoesOnceAPositionIsCaptured()
    {
        GeoFence fence({{{"requireGeoFence", true}, {"geoFenceRadius", 150}}});
        PageWindow page(*fence.w.s.context,
                        QUrl("qrc:/qt/qml/features/settings/screens/settings/AttendanceSettingsBody.qml"), QSize(700, 900));
        auto* body = page.model<AttendanceSettingsBodyModel>();
        QVERIFY(fence.until([&] { return body->status() == ScreenModel::Status::Ready; }));
        QQuickItem* root = page.view.rootObject();
        QVERIFY(itemNamed(root, "locationMissingBox")->isVisible());
        QCOMPARE(itemNamed(root, "storeLocationBox")->property("text"), QVariant("Store location not set yet."));
        QCOMPARE(itemNamed(root, "captureLocationButton")->property("text"), QVariant("Set Store Location"));
        lingerForPicture("geofence-red");
        QVERIFY(pressItem(&page.view, "captureLocationButton"));
        // Both conditions are needed: the position arrives through the stored document, and the
        // button's label changes back only once the capture has ended.
        QVERIFY(fence.until([&] { return body->hasLocation() && !body->capturing(); }));
        QVERIFY(!itemNamed(root, "locationMissingBox")->isVisible());
        // Five decimals are always shown, so 12.9716 is padded to 12.97160.
        QCOMPARE(itemNamed(root, "storeLocationBox")->property("text"), QVariant("12.97160, 77.59460"));
        QCOMPARE(itemNamed(root, "captureLocationButton")->property("text"), QVariant("Update Store Location"));
        lingerForPicture("geofence-placed");
    }

    void aCaptureSavesThePositionOrSaysWhatStoodInTheWay_data()
    {
        QTest::addColumn<bool>("serviceOn");
        // The permission as it stands before the capture and as the fake leaves it after a
        // request. Both travel as int and are cast back to LocationPermission in the test.
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        QTest::addColumn<QString>("message");
        const int denied = int(LocationPermission::denied);
        const int forGood = int(LocationPermission::deniedForever);
        const int granted = int(LocationPermission::whileInUse);
        // The permission is granted in this row, so the disabled location service alone accounts
        // for the message.
        QTest::newRow("services off") << false << granted << granted
                                      << "Location services are disabled. Please enable them in device settings.";
        QTest::newRow("denied") << true << denied << denied << "Location permission denied.";
        QTest::newRow("denied for good at the request")
            << true << denied << forGood << "Location permission permanently denied. Enable in device settings.";
        QTest::newRow("denied for good already")
            << true << forGood << forGood << "Location permission permanently denied. Enable in device settings.";
        QTest::newRow("success") << true << denied << granted << "Store location saved: 12.97160, 77.59460";
    }
    void aCaptureSavesThePositionOrSaysWhatStoodInTheWay()
    {
        QFETCH(bool, serviceOn);
        QFETCH(int, before);
        QFETCH(int, after);
        QFETCH(QString, message);
        GeoFence fence({{{"requireGeoFence", true}}});
        fence.geolocation.serviceEnabled = serviceOn;
        fence.geolocation.permission = LocationPermission(before);
        fence.geolocation.afterRequest = LocationPermission(after);
        AttendanceSettingsBodyModel& body = fence.open();
        QVERIFY(body.locationMissing());
        body.captureStoreLocation();
        QVERIFY(fence.until([&] { return !body.capturing(); }));
        QCOMPARE(body.snackBar()->text(), message);
        const bool saved = message.startsWith("Store location saved");
        QCOMPARE(body.snackBar()->tone(), saved ? SnackBarTone::success : SnackBarTone::error);
        // Only a plain denial leads to a request. A permission denied for good is reported without
        // asking again, and a granted one needs no asking.
        QCOMPARE(fence.geolocation.requests, before == int(LocationPermission::denied) ? 1 : 0);
        QCOMPARE(fence.writes, saved ? 1 : 0);
        if (saved) {
            // The capture may end before the live document has brought the new position back to
            // the model, so that is awaited separately.
            QVERIFY(fence.until([&] { return body.hasLocation(); }));
            QCOMPARE(fence.stored().value("storeLatitude"), QVariant(12.9716));
            QCOMPARE(fence.stored().value("storeLongitude"), QVariant(77.5946));
            QVERIFY(!body.locationMissing());
            QCOMPARE(body.captureLabel(), QStringLiteral("Update Store Location"));
        }
    }

    void aFixThatDoesNotComeInFifteenSecondsIsGivenUp()
    {
        GeoFence fence;
        // The fake now withholds its position until released() is emitted, which leaves the time
        // limit as the only way for the capture to end.
        fence.geolocation.stalls = true;
        AttendanceSettingsBodyModel& body = fence.open();
        body.captureStoreLocation();
        QCOMPARE(body.captureLabel(), QStringLiteral("Getting GPS..."));
        // The limit is 15 s exactly: still capturing at 14999 ms, given up at 15000.
        fence.w.s.advance(14999ms);
        QVERIFY(body.capturing());
        fence.w.s.advance(1ms);
        QVERIFY(fence.until([&] { return !body.capturing(); }));
        QCOMPARE(body.snackBar()->text(), AttendanceSettingsBodyModel::couldNotLocate);
        emit fence.geolocation.released();   // the late fix changes nothing
        fence.w.s.settle();
        QCOMPARE(fence.writes, 0);
        QVERIFY(!body.hasLocation());
    }

    // The switch turned on while the fix was awaited stays on in the capture's save.
    void aCaptureKeepsAChangeMadeMeanwhile()
    {
        GeoFence fence;
        fence.geolocation.stalls = true;
        AttendanceSettingsBodyModel& body = fence.open();
        body.captureStoreLocation();
        body.setRequireGeoFence(true);
        // The switch's own save must be finished before the position is released, so that the
        // capture's save is certainly the later of the two.
        QVERIFY(fence.until([&] { return body.requireGeoFence() && !body.saving(); }));
        emit fence.geolocation.released();
        QVERIFY(fence.until([&] { return !body.capturing(); }));
        // One write comes from the switch and one from the capture. Each save carries
        // requireGeoFence, so a capture that saved the settings it saw at its start would have put
        // the switch back to off.
        QCOMPARE(fence.writes, 2);
        QCOMPARE(fence.stored().value("requireGeoFence"), QVariant(true));
        QCOMPARE(fence.stored().value("storeLatitude"), QVariant(12.9716));
    }
};

// The page tests open windows, so the runner needs the GUI application object that this macro
// creates.
QTEST_MAIN(TestGeofenceSettings)
#include "tst_geofence_settings.moc"
