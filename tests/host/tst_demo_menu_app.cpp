// The demo menu link in the running program: the address the demo's QR menu hands out opens the
// demo restaurant's menu, "Quelmo Demo Kitchen", in the template the link names.
#include "quick_items.h"
#include "running_app.h"

#include "features/menu/models/menu_template.h"
#include "features/menu/screens/customer_menu_screen_model.h"
#include "features/menu/screens/demo_customer_menu_screen_model.h"
#include "features/menu/widgets/menu_template_background.h"
#include "router/router.h"

#include <QQuickItem>
#include <QStandardPaths>
#include <QTest>

class TestDemoMenuApp : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void theLinkShowsTheDemoKitchenInItsTemplate()
    {
        RunningApp app;
        QVERIFY(app.start());
        Router& router = app.router();
        // Waits for the start to settle on the sign-in page, so that its own navigation is over
        // before the link is opened.
        QTRY_COMPARE_WITH_TIMEOUT(router.location(), QStringLiteral("/login"), 10000);
        const QString link = QStringLiteral("/menu/demo_restaurant?demo=true&template=heritage");
        router.go(link);
        // The comparison includes the query, so the route has to keep both `demo` and `template`.
        QTRY_COMPARE_WITH_TIMEOUT(router.location(), link, 10000);

        QQuickItem* title = nullptr;
        // The title is looked up afresh on each poll and its text read once it exists; after
        // success `title` is known to be non-null.
        QTRY_VERIFY_WITH_TIMEOUT((title = shownItem(app.view(), QStringLiteral("menuHeaderTitle")))
                                     && title->property("text").toString() == QStringLiteral("Quelmo Demo Kitchen"),
                                 20000);
        // Both model lookups start from the same title, so the ordinary menu screen has to sit
        // inside the demo one or around it.
        auto* guest = viewModelAbove<CustomerMenuScreenModel>(title);
        QVERIFY(guest && guest->hasOwnDemo());
        QVERIFY(viewModelAbove<DemoCustomerMenuScreenModel>(title));
        QCOMPARE(guest->templateKey(), QStringLiteral("heritage"));
        QCOMPARE(title->property("font").value<QFont>().family(), MenuTemplates::serifFamily);
        MenuTemplateBackground* background = nullptr;
        // Climbs from the title through its visual parents and stops at the nearest template
        // background; reaching the top without one leaves null and fails the check.
        for (QQuickItem* up = title; up && !background; up = up->parentItem())
            background = qobject_cast<MenuTemplateBackground*>(up);
        QVERIFY(background);
        QCOMPARE(background->templateKey(), QStringLiteral("heritage"));
        QTRY_VERIFY_WITH_TIMEOUT(shownItem(app.view(), QStringLiteral("demoStrip")), 10000);
        // Ready alone would also pass with an empty menu, hence the second condition.
        QTRY_VERIFY_WITH_TIMEOUT(guest->status() == ScreenModel::Status::Ready && !guest->rowRecords().isEmpty(), 20000);
        lingerForPicture("demoMenu");
    }
};

QTEST_MAIN(TestDemoMenuApp)
#include "tst_demo_menu_app.moc"
