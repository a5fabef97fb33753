#include "account_steps.h"
#include "new_user_machine.h"
#include "quick_items.h"
#include "running_app.h"

#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "core/data/offline_storage_service.h"
#include "core/modules/service_set.h"
#include "core/platform/platform_registry.h"
#include "core/platform/key_value_store.h"
#include "core/platform/plugin_names.h"
#include "features/settings/screens/attendance_settings_body_model.h"
#include "features/settings/services/attendance_settings_service.h"
#include "features/staff/services/attendance_service.h"
#include "server/local_cloud.h"
#include "support/fake_geolocation.h"
#include "support/task_failure.h"

#include <QQuickItem>
#include <QTest>

using AccountSteps::click;

namespace {

const QString email = QStringLiteral("hindi.owner@example.com");
const QString password = QStringLiteral("first-pass-1");

QObject* rootModel(RunningApp& app)
{
    QQuickItem* root = findItem(app.view(), QStringLiteral("nurvApp"));
    return root ? root->property("viewModel").value<QObject*>() : nullptr;
}
QString language(RunningApp& app)
{
    QObject* model = rootModel(app);
    return model ? model->property("language").toString() : QString();
}
bool dark(RunningApp& app)
{
    QObject* model = rootModel(app);
    return model && model->property("dark").toBool();
}
// A settings tab opened from the store's sidebar by its gear and the workspace's entry.
bool openSettingsTab(RunningApp& app, const QString& tab)
{
    QQuickItem* gear = shownItem(app.view(), QStringLiteral("settingsGear"));
    if (!gear || !QMetaObject::invokeMethod(gear, "open"))
        return false;
    const QString entry = QStringLiteral("settingsNav_") + tab;
    return QTest::qWaitFor([&] { return click(app.view(), entry); }, 20000)
           && QTest::qWaitFor([&] { return app.router().location() == QStringLiteral("/settings/") + tab; }, 10000);
}
// A position `metres` north of `from`, as near as the distance measure has it.
GeoPosition northOf(const GeoPosition& from, double metres)
{
    return GeoPosition{from.latitude + metres / 111195.0, from.longitude, 5};
}
// A press on the slider where `value` stands, let go at once, as a user taps the track.
bool tapSliderAt(QQuickView* view, const QString& name, double value)
{
    QQuickItem* slider = shownItem(view, name);
    if (!slider || !settledMiddle(view, slider))
        return false;
    const double from = slider->property("from").toDouble();
    const double to = slider->property("to").toDouble();
    const double left = slider->property("leftPadding").toDouble();
    const double width = slider->property("availableWidth").toDouble();
    const QPoint at = slider->mapToScene(QPointF(left + width * (value - from) / (to - from), slider->height() / 2))
                          .toPoint();
    QTest::mousePress(view, Qt::LeftButton, {}, at);
    QTest::mouseRelease(view, Qt::LeftButton, {}, at, 5);
    return true;
}
qint64 fetchedRadius(RunningApp& app, const QString& store)
{
    const auto& service = app.context()->services().get<const AttendanceSettingsService>();
    return awaitTask(service.fetch(store)).geoFenceRadius;
}

}  // namespace

// A new owner's language, dark mode and geofence radius, as they would try them: in force at
// once, kept over a restart, gone from the device at sign-out, a demo from the sign-in page in
// the defaults, and back from the store's cloud copy at the next sign-in.
class TestDevicePreferencesApp : public QObject
{
    Q_OBJECT

    QString m_store;

private slots:
    void theChoicesTakeHoldAtOnce()
    {
        FakeGeolocation* position = nullptr;
        RunningApp app([&position](PlatformRegistry& platform) {
            auto geolocation = std::make_unique<FakeGeolocation>();
            position = geolocation.get();
            platform.registerPlugin(PluginNames::geolocation, std::move(geolocation));
        });
        QVERIFY(app.start());
        auto* cloud = app.platform().findService<LocalCloud>();
        QVERIFY(cloud && cloud->isRunning());
        Router& router = app.router();
        QVERIFY(AccountSteps::newOwnerOnTheTill(app, cloud->outboxFolder(), email, "Kavya Rao", password,
                                                QStringLiteral("Swad Dhaba")));
        m_store = app.context()->activeStore().storeId().value_or(QString());
        QVERIFY(!m_store.isEmpty());
        QCOMPARE(language(app), QStringLiteral("en"));

        QVERIFY(openSettingsTab(app, QStringLiteral("hardware")));
        QQuickItem* languages = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((languages = shownItem(app.view(), QStringLiteral("language"))) != nullptr, 10000);
        QMetaObject::invokeMethod(languages, "activated", Q_ARG(int, 1));
        QTRY_COMPARE(language(app), QStringLiteral("hi"));

        QVERIFY(openSettingsTab(app, QStringLiteral("general")));
        QVERIFY(QTest::qWaitFor([&] { return click(app.view(), QStringLiteral("openThemeSettings")); }, 10000));
        QTRY_COMPARE_WITH_TIMEOUT(router.location(), QStringLiteral("/settings/theme"), 10000);
        // The page reads in Hindi as it opens.
        QTRY_COMPARE_WITH_TIMEOUT(shownItem(app.view(), QStringLiteral("previewHeading"))->property("text"),
                                  QVariant(QStringLiteral("शीर्षक पाठ")), 10000);
        // Both switches stand at their rows' end, whatever their titles' lengths.
        const auto rightEdge = [&](const char* name) {
            QQuickItem* item = shownItem(app.view(), QLatin1String(name));
            return item ? item->mapToScene(QPointF(item->width(), 0)).x() : -1.0;
        };
        QCOMPARE(rightEdge("useSystemThemeSwitch"), rightEdge("darkModeSwitch"));
        QVERIFY(pressItem(app.view(), QStringLiteral("darkModeSwitch")));
        QTRY_VERIFY(dark(app));
        QQuickItem* page = findItem(app.view(), QStringLiteral("nurvApp"))->property("background").value<QQuickItem*>();
        QTRY_COMPARE(page->property("color").value<QColor>(), QColor(0xFF0F172A));

        QVERIFY(openSettingsTab(app, QStringLiteral("attendance")));
        QQuickItem* body = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((body = shownItem(app.view(), QStringLiteral("attendanceSettingsBody"))) != nullptr, 10000);
        auto* fence = body->property("viewModel").value<AttendanceSettingsBodyModel*>();
        QTRY_COMPARE_WITH_TIMEOUT(fence->status(), ScreenModel::Status::Ready, 10000);
        // The fence on, with the red warning until the store's position where the owner stands
        // is captured, and 150 m on the slider.
        QVERIFY(pressItem(app.view(), QStringLiteral("requireGeoFenceSwitch")));
        QTRY_VERIFY_WITH_TIMEOUT(fence->requireGeoFence() && !fence->saving(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(shownItem(app.view(), QStringLiteral("locationMissingBox")) != nullptr, 10000);
        lingerForPicture("app-geofence-red");
        QVERIFY(pressItem(app.view(), QStringLiteral("captureLocationButton")));
        QTRY_VERIFY_WITH_TIMEOUT(fence->hasLocation() && !fence->capturing(), 10000);
        QVERIFY(!findItem(app.view(), QStringLiteral("locationMissingBox"))->isVisible());
        QVERIFY(tapSliderAt(app.view(), QStringLiteral("radiusSlider"), 150));
        QTRY_COMPARE_WITH_TIMEOUT(fence->radiusText(), QStringLiteral("150m"), 10000);
        lingerForPicture("app-geofence-placed");
        QTRY_COMPARE_WITH_TIMEOUT(fetchedRadius(app, m_store), qint64(150), 10000);

        // A staff clock-in measures against the 150 m: refused at 200 m, taken at 120 m, which
        // the default 100 m would refuse.
        const GeoPosition store = *position->fix;
        const auto& attendance = app.context()->services().get<const AttendanceService>();
        position->fix = northOf(store, 200);
        QCOMPARE(failureText(attendance.clockIn(QStringLiteral("s1"), QStringLiteral("Ravi"), true, ClockSource::admin)),
                 QStringLiteral("Exception: You are 200m away from the store. Must be within 150m to clock in."));
        position->fix = northOf(store, 120);
        QCOMPARE(failureText(attendance.clockIn(QStringLiteral("s1"), QStringLiteral("Ravi"), true, ClockSource::admin)),
                 QStringLiteral("no failure"));

        // The store's cloud copy has both before the program closes.
        const Database database = app.context()->database().cloudDatabase();
        const DocumentReference copy = database.doc("users/" + m_store + "/settings/user_settings");
        QTRY_VERIFY_WITH_TIMEOUT(awaitTask(copy.get()).data().value_or(QVariantMap()).value("language") == "hi", 10000);
        QTRY_VERIFY_WITH_TIMEOUT(awaitTask(copy.get()).data().value_or(QVariantMap()).contains("theme_settings"), 10000);
    }

    void theyHoldOverARestartAndComeBackFromTheStore()
    {
        QVERIFY(!m_store.isEmpty());
        RunningApp app;
        QVERIFY(app.start());
        Router& router = app.router();
        QTRY_VERIFY_WITH_TIMEOUT(rootModel(app) != nullptr, 20000);
        QCOMPARE(language(app), QStringLiteral("hi"));
        QVERIFY(dark(app));
        QCOMPARE(fetchedRadius(app, m_store), qint64(150));

        // Back in the store: the program comes back on the store list, or on the page it was
        // left on when that stood long enough to be remembered.
        QVERIFY(QTest::qWaitFor([&] {
            const QString at = router.location();
            if (at == QStringLiteral("/billing") || at.startsWith(QStringLiteral("/settings/")))
                return true;
            click(app.view(), QStringLiteral("openButton"));
            return false;
        }, 40000));
        FirebaseAuthNotifier& auth = app.context()->auth();
        QVERIFY(openSettingsTab(app, QStringLiteral("hardware")));
        QVERIFY(AccountSteps::clickWhenReady(app.view(), QStringLiteral("settingsLogOut")));
        QTRY_COMPARE_WITH_TIMEOUT(router.location(), QStringLiteral("/login"), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(language(app), QStringLiteral("en"), 10000);
        QVERIFY(!dark(app));
        // The owner's choices are gone from the device, not merely out of sight.
        const KeyValueStore* device = app.context()->offlineStorage().preferences();
        for (const char* key : {"language", "retention_days", "theme_settings", "theme_is_dark"})
            QVERIFY2(!device->contains(QLatin1String(key)), key);

        // A demo from the sign-in page starts from the defaults, whatever the last owner chose,
        // and the store opened in it stays English and light; its end leads back to sign-in.
        QVERIFY(AccountSteps::clickWhenReady(app.view(), QStringLiteral("demoButton")));
        QTRY_VERIFY_WITH_TIMEOUT(auth.state().isDemoMode, 20000);
        QVERIFY(AccountSteps::clickWhenReady(app.view(), QStringLiteral("openButton"), 20000));
        QTRY_COMPARE_WITH_TIMEOUT(router.location(), QStringLiteral("/billing"), 60000);
        QCOMPARE(language(app), QStringLiteral("en"));
        QVERIFY(!dark(app));
        QVERIFY(pressItem(app.view(), QStringLiteral("exitDemoButton")));
        QVERIFY(AccountSteps::clickWhenReady(app.view(), QStringLiteral("confirmExitDemo")));
        QTRY_VERIFY_WITH_TIMEOUT(!auth.state().isDemoMode, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(router.location(), QStringLiteral("/login"), 20000);
        QCOMPARE(language(app), QStringLiteral("en"));

        // Signed in again, the owner's choices come back from the store's cloud copy.
        QString stoppedAt;
        QVERIFY2(AccountSteps::signInAgainToTheTill(app, auth, email, password, stoppedAt), qPrintable(stoppedAt));
        QTRY_COMPARE_WITH_TIMEOUT(language(app), QStringLiteral("hi"), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(dark(app), 20000);
        QCOMPARE(fetchedRadius(app, m_store), qint64(150));
    }
};

int main(int argc, char* argv[])
{
    return runOnNewUserMachine<TestDevicePreferencesApp>(argc, argv);
}

#include "tst_device_preferences_app.moc"
