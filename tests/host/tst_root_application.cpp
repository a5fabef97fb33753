// The root application in the running program: the stored language is in force from the first
// page and a new choice applies at once and is kept; a tap on empty space drops the keyboard
// focus, so typing afterwards reaches no field.
#include "quick_items.h"
#include "running_app.h"

#include "l10n/localization.h"
#include "router/router.h"
#include "support/memory_key_value_store.h"

#include <QDir>
#include <QStandardPaths>
#include <QTest>

namespace {

// Asks the view's own engine for the singleton, so the test sees the same object as the QML pages.
// The engine must already exist, so call it after the app has started.
Localization* localizationOf(RunningApp& app)
{
    return app.view()->engine()->singletonInstance<Localization*>(qmlTypeId("l10n", 1, 0, "Localization"));
}

// The device's settings in memory, seen by the test after the program wrote them.
RunningApp::Fakes deviceHolding(QVariantMap stored, MemoryKeyValueStore** device)
{
    // Both captures are copies, because the lambda runs after this function has returned. The
    // pointer behind device must still be valid when it does.
    return [stored, device](PlatformRegistry& platform) {
        // The raw pointer is taken before the move hands ownership to the platform, so the test
        // may use it only while the app lives.
        auto store = std::make_unique<MemoryKeyValueStore>(stored);
        *device = store.get();
        platform.provide<KeyValueStore>(std::move(store));
    };
}

// Keys go to the window and not to a field, so they land wherever the focus is. That lets the same
// helper show that typing reaches nothing.
void typeInto(QQuickView* view, const char* text)
{
    for (const char* c = text; *c; ++c)
        QTest::keyClick(view, *c);
}

void holdRootForPicture()
{
    // An unset or non-numeric variable reads as 0, so ordinary runs do not pause.
    if (const int ms = qEnvironmentVariableIntValue("APP_SHOT_HOLD_MS"); ms > 0)
        QTest::qWait(ms);
}

}

class TestRootApplication : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before the other slots, so the standard paths point to test folders
    // before a RunningApp exists.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void storedLanguageFromTheStartAndANewChoiceAtOnce()
    {
        // Stays null until the app calls the lambda, so it is read only after start.
        MemoryKeyValueStore* device = nullptr;
        RunningApp app(deviceHolding({{"language", "hi"}}, &device));
        QVERIFY(app.start());
        QTRY_COMPARE_WITH_TIMEOUT(app.router().location(), QStringLiteral("/login"), 10000);
        Localization* localization = localizationOf(app);
        QVERIFY(localization);
        QTRY_COMPARE(localization->language(), QStringLiteral("hi"));
        QCOMPARE(localization->l10n().products(), QStringLiteral("सामान"));

        QObject* root = findItem(app.view(), QStringLiteral("nurvApp"));
        QVERIFY(root);
        // Held as a plain QObject and called by name, which spares the test the model's header.
        QObject* model = root->property("viewModel").value<QObject*>();
        QMetaObject::invokeMethod(model, "setLanguage", Q_ARG(QString, QStringLiteral("te")));
        // Compared without retrying, because the new language must be in force when the call
        // returns. The write to the device may come later, so that check retries.
        QCOMPARE(localization->language(), QStringLiteral("te"));
        QCOMPARE(localization->l10n().settings(), QStringLiteral("సెట్టింగ్స్"));
        QTRY_COMPARE(device->stored().value("language"), QVariant("te"));
    }

    void tapOnEmptySpaceDropsTheFocus()
    {
        RunningApp app;
        QVERIFY(app.start());
        QQuickView* view = app.view();
        QTRY_COMPARE_WITH_TIMEOUT(app.router().location(), QStringLiteral("/login"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(findItem(view, QStringLiteral("emailField")), 5000);
        QQuickItem* email = findItem(view, QStringLiteral("emailField"));
        QVERIFY(QTest::qWaitForWindowExposed(view));
        // Clicks 20 pixels in from the left edge at half height. A field at (500, 300) and 48 high
        // is hit at (520, 324).
        QTest::mouseClick(view, Qt::LeftButton, {}, email->mapToScene(QPointF(20, email->height() / 2)).toPoint());
        QTRY_VERIFY(email->hasActiveFocus());
        typeInto(view, "ab");
        QCOMPARE(email->property("text").toString(), QStringLiteral("ab"));

        // The brand pane beside the form: no control there.
        QQuickItem* brand = findItem(view, QStringLiteral("brandPane"));
        QVERIFY(brand);
        QTest::mouseClick(view, Qt::LeftButton, {}, brand->mapToScene(QPointF(brand->width() / 2, brand->height() / 2)).toPoint());
        // The focus must be gone before the next keys are sent, or they could still reach the
        // field.
        QTRY_VERIFY(!email->hasActiveFocus());
        typeInto(view, "cd");
        // Had the keys reached the field, it would read "abcd".
        QCOMPARE(email->property("text").toString(), QStringLiteral("ab"));
    }

    // Choosing Hindi in the demo restaurant: the phone shell's localised texts change at once.
    void demoShellInHindi()
    {
        RunningApp app;
        QVERIFY(app.start({400, 760}));
        QQuickView* view = app.view();
        // Looked up again on each retry, since the button may not exist yet; the first half guards
        // the second against null.
        QTRY_VERIFY_WITH_TIMEOUT(findItem(view, QStringLiteral("demoButton"))
                                     && findItem(view, QStringLiteral("demoButton"))->isEnabled(), 10000);
        QMetaObject::invokeMethod(findItem(view, QStringLiteral("demoButton")), "clicked");
        QTRY_VERIFY_WITH_TIMEOUT(findItem(view, QStringLiteral("openButton"))
                                     && findItem(view, QStringLiteral("openButton"))->isEnabled(), 10000);
        QMetaObject::invokeMethod(findItem(view, QStringLiteral("openButton")), "clicked");
        QTRY_COMPARE_WITH_TIMEOUT(app.router().location(), QStringLiteral("/billing"), 60000);
        QObject* model = findItem(view, QStringLiteral("nurvApp"))->property("viewModel").value<QObject*>();
        QMetaObject::invokeMethod(model, "setLanguage", Q_ARG(QString, QStringLiteral("hi")));
        QTRY_COMPARE(localizationOf(app)->language(), QStringLiteral("hi"));
        QObject* frame = findItem(view, QStringLiteral("storeShell"))->property("item").value<QObject*>();
        QObject* shellModel = frame->property("viewModel").value<QObject*>();
        QTRY_COMPARE(shellModel->property("productsLabel").toString(), QStringLiteral("सामान"));
        // value(1) on a list that is still too short gives an empty label, so the check retries
        // instead of failing on the index.
        QTRY_COMPARE(shellModel->property("bottomItems").toList().value(1).toMap().value("label").toString(),
                     QStringLiteral("सामान"));
        holdRootForPicture();
    }
};

QTEST_MAIN(TestRootApplication)
#include "tst_root_application.moc"
