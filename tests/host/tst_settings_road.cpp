#include "quick_items.h"
#include "running_app.h"
#include "till_steps.h"

#include "app/app_context.h"
#include "features/settings/screens/settings_web_screen_model.h"

#include <QQuickItem>
#include <QQuickView>
#include <QTest>

namespace {

bool clickShown(QQuickView* view, const char* name)
{
    QQuickItem* item = shownItem(view, name);
    return item && item->isEnabled() && QMetaObject::invokeMethod(item, "clicked");
}

}  // namespace

// The settings workspace in the running program's demo: the sidebar's settings tile opens it on
// General, whose phone row opens the phone dialog; its side navigation moves to Billing and
// Account with what was typed kept; Account's referral card shows no code in the demo; narrow,
// its icon strip leads to the store's network.
class TestSettingsRoad : public QObject
{
    Q_OBJECT
private slots:
    void theSettingsTileOpensTheWorkspace()
    {
        RunningApp app;
        QVERIFY(app.start({1280, 800}));
        QVERIFY(TillSteps::enterDemoTill(app, "productGrid"));
        QQuickView* view = app.view();

        QQuickItem* gear = shownItem(view, "settingsGear");
        QVERIFY(gear && QMetaObject::invokeMethod(gear, "open"));
        QTRY_COMPARE(app.router().location(), QStringLiteral("/settings/general"));
        QQuickItem* general = shownItem(view, "generalTab");
        QVERIFY(general);
        auto* workspace = viewModelAbove<SettingsWebScreenModel>(general);
        QVERIFY(workspace);
        QTRY_VERIFY(workspace->canSave());
        lingerForPicture("general");

        // The phone row opens its dialog, whose actions stand in their order; "Close" closes it.
        QVERIFY(clickShown(view, "phoneRowChip"));
        QTRY_VERIFY(shownItem(view, "phoneDialogClose"));
        const auto left = [&](const char* name) { return shownItem(view, name)->mapToScene(QPointF(0, 0)).x(); };
        QVERIFY(left("verifyInBrowser") < left("refreshPhone"));
        QVERIFY(left("refreshPhone") < left("phoneDialogClose"));
        QVERIFY(clickShown(view, "phoneDialogClose"));
        QTRY_VERIFY(!shownItem(view, "phoneDialogClose"));

        workspace->setShopName(QStringLiteral("Demo Dhaba"));
        QVERIFY(clickShown(view, "settingsNav_billing"));
        QTRY_COMPARE(app.router().location(), QStringLiteral("/settings/billing"));
        QTRY_VERIFY(shownItem(view, "billingTab"));
        // The same page: what was typed on General is here.
        QCOMPARE(viewModelAbove<SettingsWebScreenModel>(shownItem(view, "billingTab")), workspace);
        QCOMPARE(workspace->shopName(), QStringLiteral("Demo Dhaba"));
        workspace->chooseTaxRate(2);
        workspace->setUpiId(QStringLiteral("demo.dhaba@okaxis"));
        QTRY_VERIFY(shownItem(view, "upiQr"));
        lingerForPicture("billing");

        QVERIFY(clickShown(view, "settingsNav_account"));
        QTRY_VERIFY(shownItem(view, "accountTab"));
        // Nobody is signed in to the demo: no code to share, none referred.
        QQuickItem* code = shownItem(view, "referralCode");
        QVERIFY(code);
        QCOMPARE(code->property("text").toString(), QStringLiteral("..."));
        QCOMPARE(shownItem(view, "referralCount")->property("text").toString(), QStringLiteral("0 referred"));
        QVERIFY(!shownItem(view, "shareReferral")->isEnabled());
        lingerForPicture("account");

        // Narrow, the icon strip offers the store's network too.
        view->resize(800, 720);
        QTRY_VERIFY(shownItem(view, "settingsIconStrip"));
        QVERIFY(clickShown(view, "settingsStrip_network"));
        QTRY_COMPARE(app.router().location(), QStringLiteral("/settings/network"));
    }
};

QTEST_MAIN(TestSettingsRoad)
#include "tst_settings_road.moc"
