/*
 * Qt Test cases for staff attendance, from the service that writes the records up to the pages and
 * the clock card that use it. A new store and a new fake position are made before every test and
 * every data row, so no record carries over. Tests act through the service or a screen model, then
 * read the stored documents back from the cloud engine to see what was really written. Time comes
 * from the store's clock and moves when a test advances it, while results that arrive later are
 * awaited as tasks or polled with qWaitFor.
 */
#include "app/app_context_parts.h"
#include "core/utils/formatters.h"
#include "features/permissions/providers/logged_in_staff_provider.h"
#include "features/staff/models/attendance_formats.h"
#include "features/staff/models/staff_clock_state.h"
#include "features/staff/providers/today_attendance_provider.h"
#include "features/staff/screens/attendance_screen_model.h"
#include "features/staff/screens/my_attendance_screen_model.h"
#include "features/staff/screens/staff_attendance_correction_view_model.h"
#include "features/staff/screens/staff_login_screen_model.h"
#include "features/staff/services/attendance_service.h"
#include "features/staff/services/location_service.h"
#include "features/staff/widgets/staff_clock_widget_model.h"
#include "../permissions/permission_test_store.h"
#include "support/fake_geolocation.h"
#include "support/task_failure.h"
#include "core/data/app_database.h"
#include "core/services/demo/demo_data_service.h"
#include "core/modules/service_set.h"
#include "features/staff/providers/logged_in_staff_notifier.h"

#include <QTest>

#include <cmath>
#include <limits>

namespace {

constexpr double storeLat = 12.9716;
constexpr double storeLng = 77.5946;
constexpr double earthRadius = 6371000;

// The latitude `metres` north of the store, moved down until the measured distance is no more
// than asked.
double latitudeAt(double metres)
{
    // Arc length over radius gives radians, then degrees: 100 m is 100 / 6371000 * 180 / pi, about
    // 0.000899 degrees. The longitude stays that of the store, so the whole distance lies along
    // the meridian.
    double latitude = storeLat + metres / earthRadius * 180 / M_PI;
    // Rounding can put the measured distance a hair over the one asked, which would turn the row
    // at exactly 100 m into a refusal. Each pass moves the latitude by one representable double
    // towards the store. The distance asked must not be negative, because no measured distance
    // could get down to it and the loop would not end.
    while (LocationService::distanceMeters(latitude, storeLng, storeLat, storeLng) > metres)
        latitude = std::nextafter(latitude, storeLat);
    return latitude;
}

// Settings as stored under settings/attendance, with the radius fixed at 100 m, which is the
// figure the expected refusals quote. Leaving the longitude out gives a store whose position is
// incomplete.
QVariantMap fence(bool on, bool withLongitude = true)
{
    QVariantMap settings{{"requireGeoFence", on}, {"storeLatitude", storeLat}, {"geoFenceRadius", qint64(100)}};
    if (withLongitude)
        settings.insert("storeLongitude", storeLng);
    return settings;
}

}  // namespace

// Clock-ins and clock-outs with the fake position: the geofence table, one open record per
// person and day, clock-out by query, the sign-in page's clock-out, today's list, the clock
// card and corrections.
class TestAttendance : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeGeolocation> m_position;
    // Declared after m_position so that it is destroyed first: the store was given a raw pointer
    // to the fake position.
    std::unique_ptr<PermissionTestStore> m_store;

    PermissionTestStore& store() { return *m_store; }
    AppContext& context() { return store().context(); }
    const AttendanceService& attendance() { return context().services().get<const AttendanceService>(); }

    // Reads the records straight from the cloud engine instead of asking the service, so the tests
    // check what was stored and not what the service reports. A document without data becomes an
    // empty map, which still counts towards the size.
    QList<QVariantMap> attendanceDocs(const QString& storeId = "store1")
    {
        const QuerySnapshot snapshot =
            awaitTask(Database(store().cloudEngine()).collection("users/" + storeId + "/attendance").get());
        QList<QVariantMap> docs;
        for (const DocumentSnapshot& document : snapshot.docs())
            docs.append(document.data().value_or(QVariantMap()));
        return docs;
    }

    // The staff document is written before the login, so the record is already in the store when
    // the notifier learns who signed in. The notifier is called directly, without going through
    // the sign-in page.
    void signInStaff(const StaffModel& staff)
    {
        store().seed("users/store1/staff/" + staff.id, staff.toFirestore());
        context().services().get<LoggedInStaffNotifier>().login(staff);
    }

    // The base staff member. Tests that need another person copy this one and change the fields
    // that matter, such as the inactive colleague and the manager further down.
    static StaffModel ravi()
    {
        StaffModel staff;
        staff.id = "s1";
        staff.name = "Ravi";
        staff.email = "ravi@example.com";
        staff.role = StaffRole::waiter;
        staff.permissionMode = PermissionMode::roleOnly;
        return staff;
    }

private slots:
    void init()
    {
        // The old store goes first, because it was handed a pointer to the position object that
        // the next line replaces.
        m_store.reset();
        m_position = std::make_unique<FakeGeolocation>();
        PermissionTestPlatform platform;
        platform.geolocation = m_position.get();
        m_store = std::make_unique<PermissionTestStore>(DeploymentSettings::load({}), platform);
        // The sign-in comes before the keys are published, and the same order is kept below
        // wherever a test changes the user or the store. A test that switches without publishing
        // again would leave the providers on the earlier keys.
        store().signInToStore1();
        store().publishKeys();
    }

    // How to read the rows: negative metres mean that there is no fix, and not-a-number goes into
    // the latitude as it is. An empty refusal means that the clock-in succeeds. An invalid inside
    // value means that no position is expected in the record.
    void theGeofence_data()
    {
        QTest::addColumn<QVariantMap>("settings");
        QTest::addColumn<double>("metres");
        QTest::addColumn<bool>("capture");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QVariant>("inside");
        QTest::newRow("100.0 passes") << fence(true) << 100.0 << true << QString() << QVariant(true);
        // The limit is applied to the unrounded distance, and rounding is for the message alone.
        // That is why this refusal reads 100m although the limit is 100m too.
        QTest::newRow("100.4 is refused") << fence(true) << 100.4 << true
                                          << "Exception: You are 100m away from the store. Must be within 100m to clock in."
                                          << QVariant();
        QTest::newRow("152.3 reads 152") << fence(true) << 152.3 << true
                                         << "Exception: You are 152m away from the store. Must be within 100m to clock in."
                                         << QVariant();
        // Comparisons with not-a-number are false, so a bare test for more than 100 would let this
        // clock-in pass. The row requires a refusal with its own text.
        QTest::newRow("not a number fails") << fence(true) << std::numeric_limits<double>::quiet_NaN() << true
                                            << "Exception: Your distance from the store could not be measured. Must be within 100m to clock in."
                                            << QVariant();
        QTest::newRow("no fix with the geofence on") << fence(true) << -1.0 << true
                                                     << "Exception: GPS location is required for clock-in. Please enable location services and try again."
                                                     << QVariant();
        // Without a complete store position there is nothing to measure from, so 5000 m away is
        // accepted even with the geofence switched on. The fix is still stored, marked as not
        // inside.
        QTest::newRow("no longitude, no geofence") << fence(true, false) << 5000.0 << true << QString() << QVariant(false);
        // The capture flag does not get round the geofence: a position is still taken and judged
        // when the fence is on.
        QTest::newRow("capture off still applies it") << fence(true) << 500.0 << false
                                                      << "Exception: You are 500m away from the store. Must be within 100m to clock in."
                                                      << QVariant();
        // A fix is available here, yet with capture and geofence both off none of it may reach the
        // record.
        QTest::newRow("capture off, no geofence, no position") << fence(false) << 5.0 << false << QString() << QVariant();
        // With the geofence off, distance refuses nobody; the record just notes that the person
        // was not inside.
        QTest::newRow("geofence off, the fix is kept") << fence(false) << 5000.0 << true << QString() << QVariant(false);
    }
    void theGeofence()
    {
        QFETCH(QVariantMap, settings);
        QFETCH(double, metres);
        QFETCH(bool, capture);
        QFETCH(QString, refusal);
        QFETCH(QVariant, inside);
        store().seed("users/store1/settings/attendance", settings);
        // The sign is tested first because latitudeAt cannot take a negative distance.
        // Not-a-number fails this test and is passed through unchanged in the other branch.
        if (metres < 0)
            m_position->fix.reset();
        else
            m_position->fix = GeoPosition{std::isnan(metres) ? metres : latitudeAt(metres), storeLng, 5};
        // failureText turns the outcome into text and gives "no failure" on success, so one
        // comparison covers both kinds of row.
        const QString failure = failureText(attendance().clockIn("s1", "Ravi", capture, ClockSource::admin));
        QCOMPARE(failure, refusal.isEmpty() ? QStringLiteral("no failure") : refusal);
        const QList<QVariantMap> docs = attendanceDocs();
        // A refused clock-in must leave no record behind, not even a partial one.
        QCOMPARE(docs.size(), refusal.isEmpty() ? 1 : 0);
        if (!refusal.isEmpty())
            return;
        const QVariantMap record = docs.first();
        QCOMPARE(record.value("clockInInside"), inside);
        // The latitude and the inside mark go together: either both are stored or neither is.
        QCOMPARE(record.contains("clockInLat"), inside.isValid());
        QVERIFY(!record.contains("clockInAddress"));   // no geocoder on the desktop
        // An open record carries clockOut as an explicit null. Checking the value alone would not
        // be enough, since a missing key also reads as null.
        QVERIFY(record.contains("clockOut"));
        QVERIFY(record.value("clockOut").isNull());
        QCOMPARE(record.value("clockInSource").toString(), QStringLiteral("admin"));
    }

    // In the demo store the position is not even asked for, so the fake's counter stays at zero as
    // well as the record staying without coordinates.
    void aDemoStoresNoPosition()
    {
        awaitTask(context().demoData().loadDemoData());
        // The generation and the scope keys are moved on after the demo data has loaded and before
        // the clock-in, so the service works on the demo store.
        context().providers().advanceDemoGeneration();
        context().syncScopeKeys();
        const AttendanceModel record = awaitTask(attendance().clockIn("staff_0002", "Demo Cook"));
        QCOMPARE(m_position->fixesAsked, 0);
        QVERIFY(!record.clockInLat);
        // Looked up in the demo database under the demo store's path, and dereferenced at once:
        // the read works only if the clock-in was written there.
        const QVariantMap stored = *awaitTask(
            Database(context().database().demoDatabase()).doc("users/demo_restaurant/attendance/" + record.id).get()).data();
        QVERIFY(!stored.contains("clockInLat"));
        QVERIFY(!stored.contains("clockInInside"));
    }

    // Permissions travel as int and are cast back in the test. The column afterRequest is what the
    // fake answers once asked, so it has no bearing on rows that expect no request, where it is 0.
    // The last column counts the requests made.
    void capturingNeedsTheServiceAndThePermission_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<int>("permission");
        QTest::addColumn<int>("afterRequest");
        QTest::addColumn<bool>("fixed");
        QTest::addColumn<int>("requests");
        QTest::newRow("service off") << false << int(LocationPermission::whileInUse) << 0 << false << 0;
        QTest::newRow("denied, granted on request") << true << int(LocationPermission::denied)
                                                    << int(LocationPermission::whileInUse) << true << 1;
        QTest::newRow("denied twice") << true << int(LocationPermission::denied) << int(LocationPermission::denied)
                                      << false << 1;
        QTest::newRow("denied for ever after the request") << true << int(LocationPermission::denied)
                                                           << int(LocationPermission::deniedForever) << false << 1;
        // A permanent refusal is final, so the user is not asked again. The row above differs:
        // there the permanent refusal is the answer to the one request made.
        QTest::newRow("denied for ever: no request") << true << int(LocationPermission::deniedForever) << 0 << false << 0;
        QTest::newRow("granted") << true << int(LocationPermission::always) << 0 << true << 0;
    }
    void capturingNeedsTheServiceAndThePermission()
    {
        QFETCH(bool, enabled);
        QFETCH(int, permission);
        QFETCH(int, afterRequest);
        QFETCH(bool, fixed);
        QFETCH(int, requests);
        m_position->serviceEnabled = enabled;
        m_position->permission = LocationPermission(permission);
        m_position->afterRequest = LocationPermission(afterRequest);
        // Built directly on the fake, with no store settings involved, so this tests the capture
        // alone.
        const LocationService location(m_position.get());
        const std::optional<LocationResult> result = awaitTask(location.captureLocation());
        QCOMPARE(result.has_value(), fixed);
        QCOMPARE(m_position->requests, requests);
        // A bare capture knows nothing of the store's location, so it does not claim to be inside
        // and gives no address. The inside mark seen in the geofence rows is added when clocking
        // in.
        if (result) {
            QVERIFY(!result->inside);
            QVERIFY(!result->address);
        }
    }

    // A member clocks in and out under create on "/my-attendance" (or on "/staff"), as the store
    // of record judges it; viewing their own attendance is not enough.
    void clockingNeedsTheCreateRight_data()
    {
        // Each row is a map from a page's path to the actions granted there. Both paths are tried
        // with and without create, so view alone is shown to fail on each.
        QTest::addColumn<QVariantMap>("rights");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("own attendance, view") << QVariantMap{{"/my-attendance", QStringList{"view"}}} << false;
        QTest::newRow("own attendance, view and create")
            << QVariantMap{{"/my-attendance", QStringList{"view", "create"}}} << true;
        QTest::newRow("staff, create") << QVariantMap{{"/staff", QStringList{"view", "create"}}} << true;
        QTest::newRow("staff, view") << QVariantMap{{"/staff", QStringList{"view"}}} << false;
    }
    void clockingNeedsTheCreateRight()
    {
        QFETCH(QVariantMap, rights);
        QFETCH(bool, allowed);
        // The row's rights go into the member's own permission map with the mode set to
        // customOnly, and are converted one by one because QVariantMap holds plain variants.
        StoreMember member = memberRecord(StoreRole::staff);
        member.permissionMode = PermissionMode::customOnly;
        PermissionMap permissions;
        for (auto it = rights.begin(); it != rights.end(); ++it)
            permissions.insert(it.key(), it.value().toStringList());
        member.permissions = permissions;
        // The member record is stored before the sign-in and the keys are published last, so that
        // the rights are in place when the member's session starts.
        store().seed("users/store1/members/member1", member.toFirestore());
        store().signInToStore1("member1");
        store().publishKeys();
        const QString in = failureText(attendance().clockIn("s1", "Ravi"));
        // Tried even when the clock-in was refused. With no open record, the clock-out must still
        // fail on the permission and not merely report that there was nothing to close.
        const QString out = failureText(attendance().clockOut("s1"));
        if (allowed) {
            QCOMPARE(in, QStringLiteral("no failure"));
            QCOMPARE(out, QStringLiteral("no failure"));
            QCOMPARE(attendanceDocs().first().value("status").toString(), QStringLiteral("clockedOut"));
        } else {
            QVERIFY2(in.contains("permission"), qPrintable(in));
            QVERIFY2(out.contains("permission"), qPrintable(out));
            QVERIFY(attendanceDocs().isEmpty());
        }
    }

    // The refusal quotes the start time of the open record, so the expected text is built from the
    // first clock-in and compared in full on both tills.
    void aSecondClockInIsRefusedOnEveryTill()
    {
        const AttendanceModel first = awaitTask(attendance().clockIn("s1", "Ravi"));
        const QString since = AttendanceFormats::clockTime(first.clockIn);
        const QString refused = "Exception: Already clocked in since " + since + ". Clock out first.";
        QCOMPARE(failureText(attendance().clockIn("s1", "Ravi")), refused);

        // A second till over the same store of record.
        MemoryKeyValueStore otherDevice;
        // This till shares the clock and the cloud engine but has device storage of its own.
        // Nothing it holds locally can tell it about the first clock-in, so the refusal has to
        // come from the shared records. The device store is declared first and so outlives the
        // context using it.
        AppContext till(AppContext::Parts{store().clock(), otherDevice, DeploymentSettings::load({}), store().cloudEngine()});
        awaitTask(till.offlineStorage().initialize());
        till.activeStore().setSignedInUserSource(&store().user);
        till.activeStore().setChosenStoreId("store1");
        QCOMPARE(failureText(till.services().get<const AttendanceService>().clockIn("s1", "Ravi")), refused);
        QCOMPARE(attendanceDocs().size(), 1);

        // Somebody else may clock in.
        awaitTask(till.services().get<const AttendanceService>().clockIn("s2", "Asha"));
        QCOMPARE(attendanceDocs().size(), 2);
    }

    // Called without a record id, clockOut has to look for the open record itself, and the search
    // is limited to the current day.
    void aClockOutByQueryClosesOnlyTodaysOpenRecord()
    {
        const QDateTime today = AttendanceFormats::startOfDay(store().clock().nowDateTime());
        // Left open on purpose: no clock-out and the default status, which the checks below read
        // as clockedIn. Its date is the start of yesterday and its clock-in is nine hours later.
        AttendanceModel yesterday;
        yesterday.staffId = "s1";
        yesterday.staffName = "Ravi";
        yesterday.date = Timestamp::fromDateTime(today.addDays(-1));
        yesterday.clockIn = Timestamp::fromDateTime(today.addDays(-1).addSecs(9 * 3600));
        store().seed("users/store1/attendance/att_old", yesterday.toFirestore());

        // Finding no open record today is not an error: the task completes with a false result and
        // yesterday's record stays as it was.
        QVERIFY(!awaitTask(attendance().clockOut("s1")));
        QCOMPARE(attendanceDocs().first().value("status").toString(), QStringLiteral("clockedIn"));

        // Yesterday's open record does not stand in the way of today's clock-in.
        const AttendanceModel record = awaitTask(attendance().clockIn("s1", "Ravi"));
        // Moves the clock on so that the clock-out time differs from the clock-in time, and the
        // comparison with now below proves which one was stored.
        store().clock().advance(std::chrono::minutes(90));
        QVERIFY(awaitTask(attendance().clockOut("s1")));
        const QVariantMap closed = *awaitTask(Database(store().cloudEngine()).doc("users/store1/attendance/" + record.id).get()).data();
        QCOMPARE(closed.value("status").toString(), QStringLiteral("clockedOut"));
        // No source was passed, so this is the default of clockOut.
        QCOMPARE(closed.value("clockOutSource").toString(), QStringLiteral("staff"));
        QCOMPARE(closed.value("clockOut").value<Timestamp>(), store().clock().now());
        QVERIFY(closed.contains("clockInLat"));   // the clock-in's position stays
        const QVariantMap old = *awaitTask(Database(store().cloudEngine()).doc("users/store1/attendance/att_old").get()).data();
        QCOMPARE(old.value("status").toString(), QStringLiteral("clockedIn"));
    }

    // The message tells the three outcomes apart: signed out with nothing to close, clocked out,
    // or refused with the reason. The refused row also needs an open record, hence true in both
    // columns.
    void theSignInPagesClockOut_data()
    {
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("message");
        QTest::newRow("no open record") << false << false << "Ravi signed out";
        QTest::newRow("an open record") << true << false << "Ravi clocked out";
        QTest::newRow("refused by the geofence") << true << true
                                                 << "Error: Exception: GPS location is required for clock-out. Please enable location services and try again.";
    }
    void theSignInPagesClockOut()
    {
        QFETCH(bool, open);
        QFETCH(bool, refused);
        QFETCH(QString, message);
        signInStaff(ravi());
        if (open)
            awaitTask(attendance().clockIn("s1", "Ravi"));
        // The fence is switched on and the fix removed after the clock-in. Done earlier, the
        // clock-in itself would be refused and there would be no open record to close.
        if (refused) {
            store().seed("users/store1/settings/attendance", fence(true));
            m_position->fix.reset();
        }
        StaffLoginScreenModel page(context().services());
        // The page picks up the signed-in person a little later, so clocking out before the name
        // is there would test the wrong state.
        QVERIFY(QTest::qWaitFor([&] { return page.signedInName() == "Ravi"; }));
        page.clockOut();
        QVERIFY(QTest::qWaitFor([&] { return !page.clockingOut(); }));
        QCOMPARE(page.snackBar()->text(), message);
        // A refused clock-out keeps the person signed in so that they can try again; in the other
        // cases the name becomes empty.
        const QString stays = refused ? QStringLiteral("Ravi") : QString();
        QVERIFY(QTest::qWaitFor([&] { return page.signedInName() == stays; }));
        // The saved session on the device must follow the same rule, otherwise the page and the
        // next start would disagree on who is signed in. It is read after the name has settled.
        QCOMPARE(store().device().contains(StaffSession::key), refused);
        if (open)
            QCOMPARE(attendanceDocs().first().value("status").toString(),
                     refused ? QStringLiteral("clockedIn") : QStringLiteral("clockedOut"));
    }

    void todaysListRestartsOnAStoreSwitchAndAtMidnight()
    {
        // The second store belongs to the same owner, so the signed-in user can switch to it
        // without a new sign-in.
        store().seed("users/store2", {{"shopName", "Second"}, {"ownerUid", "owner1"}});
        // One handle is held for the whole test, so every later check is made on a provider that
        // is already being watched and has to restart by itself.
        const ProviderHandle<TodayAttendanceProvider> today = context().providers().watch<TodayAttendanceProvider>();
        awaitTask(attendance().clockIn("s1", "Ravi"));
        QVERIFY(QTest::qWaitFor([&] { return today->value().size() == 1; }));

        context().activeStore().setChosenStoreId("store2");
        store().publishKeys();
        // hasValue is tested first because the switch can put the provider back into loading. An
        // empty list proves the change, as the first store still has its one record.
        QVERIFY(QTest::qWaitFor([&] { return today->hasValue() && today->value().isEmpty(); }));
        awaitTask(attendance().clockIn("s9", "Meena"));
        QVERIFY(QTest::qWaitFor([&] { return today->value().size() == 1; }));
        QCOMPARE(today->value().first().staffName, QStringLiteral("Meena"));

        // At midnight the list moves on to the new day, which has no records yet.
        const QDateTime now = store().clock().nowDateTime();
        // Milliseconds to the next midnight plus one second, which lands just inside the new day.
        // From 18:00 that is 21,600,000 + 1,000 = 21,601,000.
        store().clock().advance(std::chrono::milliseconds(now.msecsTo(AttendanceFormats::startOfDay(now).addDays(1)) + 1000));
        QVERIFY(QTest::qWaitFor([&] { return today->hasValue() && today->value().isEmpty(); }));
    }

    // Hours are neither wrapped at 24 nor cut to two digits: 7530 minutes is 125 * 60 + 30, giving
    // 125:30 and 125h 30m. Below one hour the worked form keeps 00 for the hours while the elapsed
    // form drops them, so 59 gives 00:59 and 59m.
    void cardFormats_data()
    {
        QTest::addColumn<qint64>("minutes");
        QTest::addColumn<QString>("worked");
        QTest::addColumn<QString>("elapsed");
        QTest::newRow("605") << qint64(605) << "10:05" << "10h 5m";
        QTest::newRow("6000") << qint64(6000) << "100:00" << "100h 0m";
        QTest::newRow("7530") << qint64(7530) << "125:30" << "125h 30m";
        QTest::newRow("59") << qint64(59) << "00:59" << "59m";
        QTest::newRow("60") << qint64(60) << "01:00" << "1h 0m";
    }
    void cardFormats()
    {
        QFETCH(qint64, minutes);
        QFETCH(QString, worked);
        QFETCH(QString, elapsed);
        QCOMPARE(formatMinutes(minutes), worked);
        QCOMPARE(Formatters::elapsedMinutes(minutes), elapsed);
    }

    // The twelve-hour clock goes wrong most easily at hour 0 and hour 12, which must both read 12
    // with AM and PM respectively. Hours have no leading zero, minutes do.
    void clockTimes_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("text");
        QTest::newRow("midnight") << QTime(0, 0) << "12:00 AM";
        QTest::newRow("just after midnight") << QTime(0, 5) << "12:05 AM";
        QTest::newRow("morning") << QTime(9, 5) << "9:05 AM";
        QTest::newRow("just after noon") << QTime(12, 30) << "12:30 PM";
        QTest::newRow("evening") << QTime(23, 59) << "11:59 PM";
    }
    void clockTimes()
    {
        QFETCH(QTime, time);
        QFETCH(QString, text);
        QCOMPARE(AttendanceFormats::clockTime(QDateTime(QDate(2026, 12, 16), time)), text);
    }

    // The records are built by hand and passed newest first, with one fixed now, so the sums can
    // be worked out exactly.
    void theClockStateCountsTodaysRecords()
    {
        const Timestamp now = store().clock().now();
        // Timestamps are counted in microseconds, and one minute is 60,000,000 of them.
        const auto at = [&](qint64 minutesAgo) { return Timestamp::fromMicroseconds(now.microsecondsSinceEpoch() - minutesAgo * 60'000'000); };
        AttendanceModel closed;
        closed.id = "a";
        closed.staffId = "s1";
        closed.status = AttendanceStatus::clockedOut;
        closed.clockIn = at(300);
        closed.clockOut = at(200);
        // Copies the closed record with its times, so wrongly counting an absence would add
        // another 100 minutes to the total.
        AttendanceModel absent = closed;
        absent.id = "b";
        absent.status = AttendanceStatus::absent;
        AttendanceModel older = closed;
        older.id = "c";
        older.status = AttendanceStatus::clockedIn;
        older.clockOut.reset();
        older.clockIn = at(150);
        AttendanceModel newer = older;
        newer.id = "d";
        newer.clockIn = at(125);
        AttendanceModel someoneElse = newer;
        someoneElse.staffId = "s2";
        const StaffClockState state = StaffClockState::of("s1", {someoneElse, newer, older, absent, closed}, now);
        QVERIFY(state.clockedIn());
        // Two records of this person are open, and the one with the later clock-in is taken as the
        // current one.
        QCOMPARE(state.open->id, QStringLiteral("d"));
        // The closed record gives 300 - 200 = 100 minutes, and the open ones run up to now with
        // 150 and 125, so 375 in all. The absent record and the other person's add nothing.
        QCOMPARE(state.workedMinutes, qint64(100 + 150 + 125));
        // The count takes in the absent record, unlike the minutes: a, b, c and d make four.
        QCOMPARE(state.sessionsText(), QStringLiteral("4 sessions today"));
        QCOMPARE(state.sinceText(now), "Since " + AttendanceFormats::clockTime(newer.clockIn) + " · 2h 5m");
        // A single session that is still open gives no text, while a single closed one is
        // announced in the singular.
        QCOMPARE(StaffClockState::of("s1", {newer}, now).sessionsText(), QString());
        QCOMPARE(StaffClockState::of("s1", {closed}, now).sessionsText(), QStringLiteral("1 session today"));
    }

    // Walks the card through one full shift, using the same action for both directions: it clocks
    // in when no record is open and out when one is.
    void theCardClocksInAndOut()
    {
        StaffClockWidgetModel card(context().services());
        QVERIFY(!card.shown());
        signInStaff(ravi());
        QVERIFY(QTest::qWaitFor([&] { return card.shown() && !card.loading(); }));
        QVERIFY(!card.clockedIn());
        QCOMPARE(card.todayText(), QStringLiteral("Today: 00:00"));
        card.clockAction();
        // busy is set before the call returns, so a second press has something to be held back by.
        // The wait after it needs both the end of the work and the new record in the card's state.
        QVERIFY(card.busy());
        QVERIFY(QTest::qWaitFor([&] { return !card.busy() && card.clockedIn(); }));
        QVERIFY(card.snackBar()->text().startsWith("Clocked in at "));
        QCOMPARE(card.sessionsText(), QString());

        // The card's timer moves the minutes on without new data.
        store().clock().advance(std::chrono::minutes(605));
        // qWaitFor gives up after five seconds by default, so the card has to notice the advanced
        // clock within that time. The 605 minutes read 10:05 here and 10h 5m in the line below.
        QVERIFY(QTest::qWaitFor([&] { return card.todayText() == "Today: 10:05"; }));
        QVERIFY(card.sinceText().endsWith(" · 10h 5m"));
        QCOMPARE(card.clockOutQuestion(), QStringLiteral("You have worked 10:05 today.\nAre you sure you want to clock out?"));

        // A refused clock-out leaves the record open and the button usable.
        store().seed("users/store1/settings/attendance", fence(true));
        // The fence is added after the clock-in, so it is the clock-out that is judged. At 250 m
        // the person is well beyond the 100 m allowed.
        m_position->fix = GeoPosition{latitudeAt(250), storeLng, 5};
        card.clockAction();
        QVERIFY(QTest::qWaitFor([&] { return !card.busy(); }));
        QCOMPARE(card.snackBar()->text(),
                 QStringLiteral("Error: Exception: You are 250m away from the store. Must be within 100m to clock out."));
        QVERIFY(card.clockedIn());

        // Standing exactly at the store gives a distance of zero, so the same action now succeeds
        // and the record is marked as inside.
        m_position->fix = GeoPosition{storeLat, storeLng, 5};
        card.clockAction();
        QVERIFY(QTest::qWaitFor([&] { return !card.busy() && !card.clockedIn(); }));
        QCOMPARE(card.snackBar()->text(), QStringLiteral("Clocked out successfully"));
        QCOMPARE(card.sessionsText(), QStringLiteral("1 session today"));
        QCOMPARE(attendanceDocs().first().value("clockOutInside"), QVariant(true));
    }

    // The view is built from a plain map naming the person, who need not be signed in here. It is
    // followed through two shifts, a rejected edit and an accepted one.
    void theCorrectionViewClocksOnBehalfAndRecordsTheEditor()
    {
        const QVariantMap staff{{"staffId", "s1"}, {"staffName", "Ravi"}, {"staffEmail", "ravi@example.com"}, {"staffRole", "Waiter"}};
        StaffAttendanceCorrectionViewModel view(context().services(), staff);
        QVERIFY(QTest::qWaitFor([&] { return view.status() == ScreenModel::Status::Empty; }));
        QVERIFY(!view.clockedIn());
        view.clockIn();
        QVERIFY(view.clockingIn());
        QVERIFY(QTest::qWaitFor([&] { return !view.clockingIn(); }));
        QCOMPARE(view.snackBar()->text(), QStringLiteral("Ravi clocked in"));
        QVERIFY(view.clockedIn());
        QCOMPARE(m_position->fixesAsked, 0);   // on behalf: no position of this device
        // The list of records is updated separately from the result of the clock-in, so it needs a
        // wait of its own.
        QVERIFY(QTest::qWaitFor([&] { return view.recordCount() == 1; }));
        view.clockOut();
        QVERIFY(QTest::qWaitFor([&] { return !view.clockingOut(); }));
        QCOMPARE(view.snackBar()->text(), QStringLiteral("Ravi clocked out"));
        QVERIFY(!view.clockedIn());

        // A second record of the day, corrected; a clock-out a minute early is refused.
        store().clock().advance(std::chrono::minutes(30));
        view.clockIn();
        QVERIFY(QTest::qWaitFor([&] { return view.recordCount() == 2 && view.clockedIn(); }));
        // A copy of the day's records. The iterator found below points into this copy, so it stays
        // valid when the view reloads its own list after the edit.
        const QList<AttendanceModel> day = view.summary().byDay.first().records;
        QCOMPARE(day.size(), 2);
        // The open record is found by its missing clock-out, so the test does not depend on how
        // the day is sorted.
        const auto second = std::find_if(day.begin(), day.end(), [](const AttendanceModel& r) { return !r.clockOut; });
        QVERIFY(second != day.end());
        const QDateTime in = second->clockIn.toDateTime();
        view.beginEdit();
        // One minute before the clock-in is out of order. The reason is shown as an edit error,
        // not in the snack bar.
        view.saveRecord(second->id, in, in.addSecs(-60));
        QCOMPARE(view.editError(), StaffAttendanceCorrectionViewModel::outOfOrder);
        // With no staff member signed in, the editor is recorded under this fallback name.
        QCOMPARE(view.editorName(), QStringLiteral("Admin"));
        StaffModel manager = ravi();   // the manager signed in here with a PIN
        manager.id = "m1";
        manager.name = "Kiran";
        manager.role = StaffRole::manager;
        manager.permissionMode = PermissionMode::customOnly;
        // The manager's rights on the staff page include update, the action that correcting a
        // record calls for, and are set in both permission fields.
        manager.customPermissions = PermissionMap{{"/staff", {"view", "create", "update"}}};
        manager.permissions = manager.customPermissions;
        signInStaff(manager);
        QVERIFY(QTest::qWaitFor([&] { return view.editorName() == "Kiran"; }));
        bool saved = false;
        // Connected before the save, so the signal cannot be missed however soon it is sent.
        connect(&view, &StaffAttendanceCorrectionViewModel::editSaved, this, [&] { saved = true; });
        // A clock-out equal to the clock-in is allowed and gives a shift of zero length. The view
        // shows the person as clocked out a little after editSaved, hence the second wait.
        view.saveRecord(second->id, in, in);
        QVERIFY(QTest::qWaitFor([&] { return saved; }));
        QVERIFY(QTest::qWaitFor([&] { return !view.clockedIn(); }));
        const QVariantMap stored =
            *awaitTask(Database(store().cloudEngine()).doc("users/store1/attendance/" + second->id).get()).data();
        QCOMPARE(stored.value("editedBy").toString(), QStringLiteral("Kiran"));
        QCOMPARE(stored.value("status").toString(), QStringLiteral("clockedOut"));
    }

    // The list joins two sources: active staff and people found in the attendance records. Ravi
    // has a staff document but no record, Meena has a record but no staff document, and the
    // inactive colleague is left out, which makes two names.
    void theOverviewFallsBackToNamesWithoutAnIdentity()
    {
        store().seed("users/store1/staff/s5", ravi().toFirestore());
        StaffModel gone = ravi();
        gone.id = "s6";
        gone.name = "Gone";
        gone.isActive = false;
        store().seed("users/store1/staff/s6", gone.toFirestore());
        awaitTask(attendance().clockIn("x1", "Meena"));
        AttendanceScreenModel overview(context().services());
        QVERIFY(!overview.hasIdentity());
        QVERIFY(QTest::qWaitFor([&] { return !overview.namesLoading() && overview.names().size() == 2; }));
        QCOMPARE(overview.names(), (QStringList{"Meena", "Ravi"}));
    }

    void myAttendanceFollowsTheSignedInStaffMember()
    {
        signInStaff(ravi());
        MyAttendanceScreenModel mine(context().services());
        QVERIFY(QTest::qWaitFor([&] { return mine.hasIdentity(); }));
        QCOMPARE(mine.staffId(), QStringLiteral("s1"));
        QCOMPARE(mine.displayName(), QStringLiteral("Ravi"));
        QVERIFY(QTest::qWaitFor([&] { return mine.status() == ScreenModel::Status::Empty; }));
        // Called with no further details: the model takes the person from the staff session and
        // marks the clock-in as coming from staff.
        mine.clockIn();
        QVERIFY(QTest::qWaitFor([&] { return mine.active(); }));
        QCOMPARE(mine.recordCount(), 1);
        QCOMPARE(mine.shownRecord().value<AttendanceModel>().clockInSource, ClockSource::staff);

        // A refused clock-out says so instead of looking like a dead button.
        store().seed("users/store1/settings/attendance", fence(true));
        // The geofence needs a fix to judge, so removing it is enough to make the clock-out fail.
        m_position->fix.reset();
        mine.clockOut();
        QVERIFY(QTest::qWaitFor([&] { return mine.snackBar()->showing(); }));
        QCOMPARE(mine.snackBar()->text(),
                 QStringLiteral("Error: Exception: GPS location is required for clock-out. Please enable location services and try again."));

        // The chosen period outlives the page.
        const QDate today = store().clock().nowDateTime().date();
        // A period of 40 to 35 days ago holds no records, so a page that really uses it ends up
        // empty although there is a record today.
        mine.choosePeriod(today.addDays(-40).startOfDay(), today.addDays(-35).startOfDay());
        MyAttendanceScreenModel again(context().services());
        // Read straight after construction with no wait, so the new page must start out with the
        // chosen period. It is a separate model on the same context, which means the choice is not
        // kept in the page itself.
        QCOMPARE(again.period().start, today.addDays(-40));
        QVERIFY(QTest::qWaitFor([&] { return again.status() == ScreenModel::Status::Empty; }));
    }

    // Works on the service directly, without the view, to check the same limits on times and the
    // fields that a correction writes.
    void corrections()
    {
        const AttendanceModel first = awaitTask(attendance().clockIn("s1", "Ravi"));
        // Closes one record by its id instead of searching for today's open one.
        awaitTask(attendance().clockOut("s1", true, first.id));
        store().clock().advance(std::chrono::minutes(30));
        const AttendanceModel second = awaitTask(attendance().clockIn("s1", "Ravi"));
        const Timestamp in = second.clockIn;
        const Timestamp minuteBefore = Timestamp::fromMicroseconds(in.microsecondsSinceEpoch() - 60'000'000);
        // Sixty seconds before the clock-in is rejected by the service too, so the rule holds for
        // callers that do not check it first.
        QCOMPARE(failureText(attendance().updateRecord(second.id, in, minuteBefore, "Kiran")),
                 QStringLiteral("Exception: Clock-out must be after clock-in"));
        // Equal times pass despite the wording of the refusal: the limit is that the clock-out may
        // not be earlier.
        awaitTask(attendance().updateRecord(second.id, in, in, "Kiran", AttendanceStatus::clockedOut));
        const QVariantMap stored = *awaitTask(Database(store().cloudEngine()).doc("users/store1/attendance/" + second.id).get()).data();
        QCOMPARE(stored.value("editedBy").toString(), QStringLiteral("Kiran"));
        // No note was given, so this is the default text.
        QCOMPARE(stored.value("editNote").toString(), QStringLiteral("Manually corrected"));
        QCOMPARE(stored.value("status").toString(), QStringLiteral("clockedOut"));
        QCOMPARE(stored.value("clockOut").value<Timestamp>(), in);
        // A correction must leave the clock-in's position in place, so it may change single fields
        // but not replace the whole document.
        QVERIFY(stored.contains("clockInLat"));
    }
};

// Runs the tests with a core application and no display, which is enough for models without
// widgets. The moc include after it is needed because the Q_OBJECT class is declared in this
// source file.
QTEST_GUILESS_MAIN(TestAttendance)
#include "tst_attendance.moc"
