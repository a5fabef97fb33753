#include "account_steps.h"
#include "new_user_machine.h"
#include "quick_items.h"
#include "till_steps.h"

#include "server/local_cloud.h"

#include "core/config/remote_config_state.h"
#include "features/auth/providers/firebase_auth_notifier.h"
#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "features/billing/services/sale_tax.h"
#include "features/khata/services/payment_requests.h"
#include "models/product_model.h"
#include "features/settings/screens/settings_web_screen_model.h"
#include "router/router.h"

#include <QQuickItem>
#include <QTest>

namespace {

using AccountSteps::click;
using AccountSteps::clickWhenReady;

const QString email = QStringLiteral("settings.owner@example.com");
const QString password = QStringLiteral("first-pass-1");

// The workspace opened from the sidebar's settings tile, with the store's profile copied in.
SettingsWebScreenModel* openWorkspace(RunningApp& app)
{
    // The tile leads to the workspace once the shell has the store's entry naming the owner;
    // until then (a restart still reading the store list) it leads to the hardware page.
    QQuickItem* gear = nullptr;
    if (!QTest::qWaitFor([&] {
            gear = shownItem(app.view(), QStringLiteral("settingsGear"));
            const QObject* shell = gear ? gear->property("model").value<QObject*>() : nullptr;
            return shell && shell->property("settingsPath").toString() == QStringLiteral("/settings/general");
        }, 20000))
        return nullptr;
    if (!QMetaObject::invokeMethod(gear, "open"))
        return nullptr;
    if (!QTest::qWaitFor([&] { return app.router().location() == QStringLiteral("/settings/general"); }, 10000))
        return nullptr;
    QQuickItem* general = nullptr;
    if (!QTest::qWaitFor([&] { return (general = shownItem(app.view(), QStringLiteral("generalTab"))); }, 10000))
        return nullptr;
    auto* workspace = viewModelAbove<SettingsWebScreenModel>(general);
    if (!workspace || !QTest::qWaitFor([&] { return workspace->canSave() && workspace->syncedStoreId(); }, 10000))
        return nullptr;
    return workspace;
}

UserSettings tillSettings(RunningApp& app)
{
    return app.context()->auth().state().user->settings;
}

// A dish of the store at ₹100 without a rate of its own, so the store's GST applies to it.
QString addDish(RunningApp& app)
{
    ProductModel dish;
    dish.name = QStringLiteral("Masala Dosa");
    dish.price = 100;
    dish.stock = 50;
    dish.category = QStringLiteral("Tiffin");
    dish.isAvailable = true;
    const Database database = app.context()->database().database();
    const QString products = app.context()->activeStore().basePath() + QStringLiteral("/products");
    return awaitTask(database.collection(products).add(dish.toFirestore())).id();
}

// One dish sold for cash on the till, reached from the sidebar; the bill it booked.
std::optional<BillModel> sellOnTheTill(RunningApp& app, const QString& dishId)
{
    QQuickView* view = app.view();
    if (!clickWhenReady(view, QStringLiteral("sidebarCore0"))
        || !QTest::qWaitFor([&] { return app.router().location() == QStringLiteral("/billing"); }, 10000))
        return std::nullopt;
    QQuickItem* card = nullptr;
    if (!QTest::qWaitFor([&] { return (card = shownItem(view, "productCard_" + dishId)); }, 20000))
        return std::nullopt;
    TillSteps::click(card);
    if (!QTest::qWaitFor([&] { return shownItem(view, "cartLine_" + dishId); }, 10000))
        return std::nullopt;
    std::optional<BillModel> bill = TillSteps::checkout(view);
    if (bill)
        TillSteps::closeCompletion(view);
    return bill;
}

// The workspace's Billing tab, from the sidebar's settings tile.
SettingsWebScreenModel* openBillingTab(RunningApp& app)
{
    SettingsWebScreenModel* workspace = openWorkspace(app);
    if (!workspace || !clickWhenReady(app.view(), QStringLiteral("settingsNav_billing"))
        || !QTest::qWaitFor([&] { return shownItem(app.view(), QStringLiteral("billingTab")); }, 10000))
        return nullptr;
    return workspace;
}

}  // namespace

// A new owner on the local cloud saves the shop's name, GST at 12 % and a UPI id in the
// workspace: the till's next sale is taxed at 12 % and payment links carry the id; GST switched
// off leaves the next sale untaxed; signed out and in, and after a restart, the workspace shows them.
// The GST switch stays the same switch while the store's record is read again after the save.
class TestSettingsLiveRoad : public QObject
{
    Q_OBJECT
private slots:
    void aNewOwnersSettingsReachTheTill()
    {
        {
            RunningApp app;
            QVERIFY(app.start({1280, 800}));
            auto* cloud = app.platform().findService<LocalCloud>();
            QVERIFY(cloud && cloud->isRunning());
            Router& router = app.router();
            FirebaseAuthNotifier& auth = app.context()->auth();
            QTRY_COMPARE_WITH_TIMEOUT(router.location(), QStringLiteral("/login"), 10000);
            QVERIFY(AccountSteps::registerVerified(auth, cloud->outboxFolder(), email, "Meera Iyer", password));
            QTRY_COMPARE_WITH_TIMEOUT(router.location(), QStringLiteral("/shop-setup"), 20000);
            awaitTask(auth.signOut());
            QTRY_COMPARE_WITH_TIMEOUT(router.location(), QStringLiteral("/login"), 20000);
            QVERIFY(awaitTask(auth.signIn(email, password)));
            QTRY_VERIFY_WITH_TIMEOUT(router.location().startsWith(QStringLiteral("/hotels")), 20000);
            QVERIFY(AccountSteps::openFirstRestaurant(app, QStringLiteral("Meera's Kitchen")));

            const QString dish = addDish(app);
            SettingsWebScreenModel* workspace = openWorkspace(app);
            QVERIFY(workspace);
            // Typed on the General tab, kept while the owner goes on to Billing.
            QVERIFY(typeInto(app.view(), QStringLiteral("generalShopNameInput"), QStringLiteral("Meera's Tiffin")));
            QTRY_COMPARE(workspace->shopName(), QStringLiteral("Meera's Tiffin"));
            QVERIFY(clickWhenReady(app.view(), QStringLiteral("settingsNav_billing")));
            QTRY_COMPARE(router.location(), QStringLiteral("/settings/billing"));
            QTRY_VERIFY(shownItem(app.view(), QStringLiteral("billingTab")));
            QQuickItem* rate = shownItem(app.view(), QStringLiteral("gstRate"));
            QVERIFY(rate && QMetaObject::invokeMethod(rate, "activated", Q_ARG(int, 2)));
            QCOMPARE(rate->property("currentText"), QVariant(QStringLiteral("12%")));
            QVERIFY(typeInto(app.view(), QStringLiteral("billingUpiInput"), QStringLiteral("meera.tiffin@okaxis")));
            QTRY_COMPARE(workspace->upiId(), QStringLiteral("meera.tiffin@okaxis"));
            QTRY_VERIFY(shownItem(app.view(), QStringLiteral("upiQr")));
            QCOMPARE(workspace->shopName(), QStringLiteral("Meera's Tiffin"));
            QVERIFY(click(app.view(), QStringLiteral("settingsSave")));
            QTRY_COMPARE_WITH_TIMEOUT(workspace->snackBar()->text(), QStringLiteral("Settings saved successfully!"), 15000);
            QCOMPARE(tillSettings(app).taxRate, 12.0);
            QVERIFY(tillSettings(app).gstEnabled);
            QCOMPARE(SaleTax::onAmount(100, {}, {}, tillSettings(app))->totalTax, 12.0);
            QCOMPARE(app.context()->remoteConfig()->payeeUpiId(), QStringLiteral("meera.tiffin@okaxis"));
            // The till's next sale is taxed at 12 %, and a payment link asks for the saved id.
            const std::optional<BillModel> taxed = sellOnTheTill(app, dish);
            QVERIFY(taxed);
            QCOMPARE(taxed->totalTax, 12.0);
            QCOMPARE(taxed->total, 112.0);
            const PaymentLinkResult link = awaitTask(app.context()->services().get<const PaymentRequests>().createPaymentLink(
                QStringLiteral("Ravi"), QStringLiteral("9876543210"), QStringLiteral("Meera's Tiffin"), 250));
            QVERIFY2(link.succeeded, qPrintable(link.errorMessage));
            QVERIFY2(link.link.contains(QStringLiteral("pa=meera.tiffin%40okaxis")), qPrintable(link.link));

            workspace = openBillingTab(app);
            QVERIFY(workspace);
            QQuickItem* gst = shownItem(app.view(), QStringLiteral("gstSwitch"));
            QVERIFY(gst && gst->property("checked").toBool());
            QVERIFY(pressShown(app.view(), gst));
            QTRY_VERIFY_WITH_TIMEOUT(!tillSettings(app).gstEnabled, 10000);
            QVERIFY(!SaleTax::onAmount(100, {}, {}, tillSettings(app)));
            QTRY_VERIFY(!gst->property("checked").toBool());
            // GST off: the next sale carries no tax.
            const std::optional<BillModel> untaxed = sellOnTheTill(app, dish);
            QVERIFY(untaxed);
            QCOMPARE(untaxed->totalTax, 0.0);
            QCOMPARE(untaxed->total, 100.0);

            QString stoppedAt;
            QVERIFY2(AccountSteps::signInAgainToTheTill(app, auth, email, password, stoppedAt), qPrintable(stoppedAt));
            workspace = openWorkspace(app);
            QVERIFY(workspace);
            QCOMPARE(workspace->shopName(), QStringLiteral("Meera's Tiffin"));
            QCOMPARE(workspace->taxRate(), 12.0);
            QCOMPARE(workspace->upiId(), QStringLiteral("meera.tiffin@okaxis"));
            QVERIFY(!workspace->gstEnabled());
        }

        // The program started again, still signed in: on the store list, or back on the
        // workspace page it was left on.
        RunningApp again;
        QVERIFY(again.start({1280, 800}));
        QVERIFY(QTest::qWaitFor([&] {
            const QString at = again.router().location();
            if (at == QStringLiteral("/billing") || at.startsWith(QStringLiteral("/settings/")))
                return true;
            click(again.view(), QStringLiteral("openButton"));
            return false;
        }, 40000));
        SettingsWebScreenModel* workspace = openWorkspace(again);
        QVERIFY(workspace);
        QCOMPARE(workspace->shopName(), QStringLiteral("Meera's Tiffin"));
        QCOMPARE(workspace->taxRate(), 12.0);
        QCOMPARE(workspace->upiId(), QStringLiteral("meera.tiffin@okaxis"));
        QVERIFY(!workspace->gstEnabled());
    }
};

int main(int argc, char* argv[])
{
    return runOnNewUserMachine<TestSettingsLiveRoad>(argc, argv);
}
#include "tst_settings_live_road.moc"
