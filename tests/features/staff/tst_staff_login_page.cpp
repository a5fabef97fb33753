/*
 * Drives the staff sign-in page with real clicks and key presses in a window over the demo
 * context. Each test builds the page through a helper that prepares the engine, loads the screen
 * and hands back its view model once it is Ready; taps then go to items found by name, and results
 * are read from the labels and the model. One test signs a demo member in, the other enters wrong
 * PINs until the lock message shows.
 */
#include "app/app_redirect_sources.h"
#include "app/engine_services.h"
#include "core/data/demo/local_demo_database.h"
#include "features/permissions/providers/logged_in_staff_provider.h"
#include "features/permissions/services/staff_session.h"
#include "features/staff/screens/staff_login_screen_model.h"
#include "support/database_test_support.h"
#include "support/page_window.h"
#include "support/scene_items.h"
#include "core/data/app_database.h"
#include "core/data/offline_storage_service.h"
#include "core/services/demo/demo_data_service.h"

#include <QDir>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

namespace {

}  // namespace

// The staff sign-in page in a window over the running app's context with the demo restaurant:
// the e-mail typed, the PIN tapped on the pad, and the demo's staff member signed in.
class TestStaffLoginPage : public QObject
{
    Q_OBJECT

    DemoPageFixture m_page;
    // Lent to each page's services as a bare pointer, so it has to outlive the views that use it.
    std::unique_ptr<AppRedirectSources> m_redirects;

    QQuickItem* find(QQuickView& view, const char* name)
    {
        return itemNamed(view.rootObject(), QString::fromLatin1(name));
    }
    void tap(QQuickView& view, const char* name)
    {
        // Clicks the middle of the item in scene coordinates: one of 80 by 60 at (100, 500) is
        // clicked at (140, 530). QVERIFY2 returns from this helper alone, so the calling test runs
        // on after a failed tap.
        QQuickItem* item = find(view, name);
        QVERIFY2(item && item->isVisible(), name);
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(&view, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    }
    void picture(QQuickView& view, const QString& name)
    {
        // Pictures are saved just when STAFF_PICTURES names a directory; an ordinary run neither
        // waits nor writes files.
        const QByteArray dir = qgetenv("STAFF_PICTURES");
        if (dir.isEmpty())
            return;
        QTest::qWait(400);
        view.grabWindow().save(QDir(QString::fromLocal8Bit(dir)).filePath(name + QStringLiteral(".png")));
    }

    // The sign-in page on its own in a phone-sized window over the demo context.
    StaffLoginScreenModel* showPage(QQuickView& view)
    {
        // The import path, the demo context and the redirect sources go onto the engine before
        // setSource, because that call builds the page.
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        m_page.demo().attachTo(*view.engine());
        auto* services = new EngineServices(*view.engine());
        services->redirectSources = m_redirects.get();
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/features/staff/screens/StaffLoginScreen.qml")));
        view.resize(400, 800);
        view.show();
        // Null stands for a page that did not load, a window not exposed in time, a missing model
        // or one that did not reach Ready. Callers check it before any tap.
        if (!view.rootObject() || !QTest::qWaitForWindowExposed(&view))
            return nullptr;
        auto* model = view.rootObject()->property("viewModel").value<StaffLoginScreenModel*>();
        if (model && !QTest::qWaitFor([&] { return model->status() == ScreenModel::Status::Ready; }))
            return nullptr;
        return model;
    }

private slots:
    void initTestCase()
    {
        m_page.initTestCase();
        m_redirects = std::make_unique<AppRedirectSources>(m_page.demo());
    }
    void init() { m_page.init(); }
    void cleanup() { m_page.cleanup(); }

    void aDemoStaffMemberSignsInOnThePad()
    {
        const Database demo(m_page.demo().database().demoDatabase());
        // Read from the demo record, so the test follows the demo data.
        const QString email = awaitTask(demo.doc("users/demo_restaurant/staff/staff_0001").get()).get("email").toString();
        QQuickView view;
        auto* model = showPage(view);
        QVERIFY2(model, qPrintable(pageWarnings().join("\n")));

        tap(view, "continueButton");
        QCOMPARE(find(view, "errorLabel")->property("text").toString(), QStringLiteral("Enter a valid email address"));
        // The named item wraps the one that takes the keys. Key clicks go to the window, which
        // passes them to the item with focus.
        QQuickItem* field = find(view, "emailField")->property("field").value<QQuickItem*>();
        field->forceActiveFocus();
        for (const QChar character : email)
            QTest::keyClick(&view, character.toLatin1());
        picture(view, "staff_login_email");
        tap(view, "continueButton");
        QTRY_VERIFY(model->pinStep());
        QCOMPARE(find(view, "pinStepEmail")->property("text").toString(), email);
        // Two digits give a length of 2, backspace leaves 1 and C clears to 0, so the full PIN
        // below starts from empty.
        tap(view, "padKey4");
        tap(view, "padKey1");
        QCOMPARE(model->pinLength(), 2);
        picture(view, "staff_login_pin");
        tap(view, "padKeyBackspace");
        QCOMPARE(model->pinLength(), 1);
        tap(view, "padKeyC");
        QCOMPARE(model->pinLength(), 0);
        for (const char* key : {"padKey4", "padKey1", "padKey0", "padKey1"})
            tap(view, key);
        // The fourth key started the check by itself; hashing the PIN is slow, hence the long
        // limit.
        QTRY_VERIFY_WITH_TIMEOUT(!model->busy(), 60000);
        QCOMPARE(model->errorMessage(), QString());

        const ProviderHandle<LoggedInStaffProvider> shown = m_page.demo().providers().watch<LoggedInStaffProvider>();
        QTRY_VERIFY(shown->value().has_value());
        QCOMPARE(shown->value()->id, QStringLiteral("staff_0001"));
        QVERIFY(!m_page.device.contains(StaffSession::key));
        QCOMPARE(model->signedInName(), shown->value()->name);
    }

    void theLockShowsOnThePage()
    {
        QQuickView view;
        auto* model = showPage(view);
        QVERIFY2(model, qPrintable(pageWarnings().join("\n")));
        // The e-mail step asks for no more than an at sign, so this address reaches the pad
        // whoever it belongs to.
        model->setEmail(QStringLiteral("nobody@example.com"));
        tap(view, "continueButton");
        QTRY_VERIFY(model->pinStep());
        for (int attempt = 0; attempt < 5; ++attempt) {
            for (const char* key : {"padKey9", "padKey9", "padKey9", "padKey9"})
                tap(view, key);
            // A digit tapped while a check runs would be dropped, and the next PIN would start out
            // of step.
            QTRY_VERIFY(!model->busy());
        }
        QCOMPARE(find(view, "errorLabel")->property("text").toString(),
                 QStringLiteral("Too many wrong PINs. Try again in 30 seconds."));
        picture(view, "staff_login_locked");
    }
};

QTEST_MAIN(TestStaffLoginPage)
#include "tst_staff_login_page.moc"
