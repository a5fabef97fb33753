#include "new_user_machine.h"
#include "quick_items.h"
#include "running_app.h"
#include "till_steps.h"

#include "core/data/app_database.h"
#include "features/billing/screens/web_cart_section_model.h"
#include "core/modules/service_set.h"
#include "features/billing/providers/cart_provider.h"
#include "features/khata/services/loyalty_service.h"
#include "account_steps.h"
#include "features/auth/providers/firebase_auth_notifier.h"
#include "router/router.h"
#include "server/local_cloud.h"
#include "store/document_store_thread.h"
#include "support/database_test_support.h"
#include "support/demo_store_copy.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

namespace {

const QString email = QStringLiteral("reward.owner@example.com");
const QString password = QStringLiteral("first-pass-1");
const QString guest = QStringLiteral("guest_reward");

using TillSteps::checkout;
using TillSteps::click;
using TillSteps::closeCompletion;
using TillSteps::textOf;

}

// Reward sales at the till of a live store on this machine's local cloud, the real program
// signed in as its owner: a coupon sale and a points redemption each land in the store of
// record once, through the server's "saveRewardBill", and the same bill sent again books
// nothing more.
class TestLiveRewardSales : public QObject
{
    Q_OBJECT

    std::optional<QVariantMap> stored(LocalCloud& cloud, const QString& path)
    {
        const std::optional<StoredDocument> document = awaitTask(cloud.store()->getDocument(path));
        return document ? std::optional<QVariantMap>(document->data) : std::nullopt;
    }

    qint64 storedBills(LocalCloud& cloud, const QString& base)
    {
        QuerySpec bills;
        bills.path = base + "/bills";
        return awaitTask(cloud.store()->count(bills));
    }

private slots:
    void couponAndPointsSalesLandOnce()
    {
        RunningApp app;
        QVERIFY(app.start());
        auto* cloud = app.platform().findService<LocalCloud>();
        QVERIFY(cloud && cloud->isRunning());

        Router& router = app.router();
        AppContext* context = app.context();
        FirebaseAuthNotifier& auth = context->auth();
        QTRY_COMPARE_WITH_TIMEOUT(router.location(), QStringLiteral("/login"), 20000);

        // The owner's account and its verified address; the demo restaurant's catalogue and
        // coupons as their store, and a guest enrolled in its programme with 500 points.
        QVERIFY(AccountSteps::registerVerified(auth, cloud->outboxFolder(), email, "Asha Rao", password));
        QTRY_VERIFY_WITH_TIMEOUT(auth.state().firebaseUser.has_value(), 20000);
        const QString uid = auth.state().firebaseUser->uid;
        QVERIFY(awaitTask(DemoStoreCopy::copyInto(*cloud->store(), uid, Clock::system().now())) > 0);
        const QString base = "users/" + uid;
        CommitRequest programme;
        programme.writes = {
            WriteOperation::set(base + "/loyaltySettings/program",
                                {{"enabled", true}, {"spendPerPoint", 100.0}, {"pointValue", 1.0},
                                 {"minimumRedeemPoints", qint64(10)}, {"maximumRedeemPercent", 50.0}}, {}),
            WriteOperation::set(base + "/customers/" + guest, {{"name", "Asha"}, {"phone", "9876500001"}, {"balance", 0.0}}, {}),
            WriteOperation::set(base + "/loyaltyCustomers/" + guest,
                                {{"name", "Asha"}, {"points", qint64(500)}, {"lifetimeSpend", 0.0}, {"visits", qint64(0)}}, {})};
        awaitTask(cloud->store()->commit(programme));

        // Signed in again, the only store opens on its till.
        QString stoppedAt;
        QVERIFY2(AccountSteps::signInAgainToTheTill(app, auth, email, password, stoppedAt), qPrintable("stopped at " + stoppedAt));
        QQuickView* view = app.view();
        QTRY_VERIFY_WITH_TIMEOUT(findItem(view, "productGrid") && findItem(view, "productGrid")->property("currentItem").value<QQuickItem*>(),
                                 20000);
        QVERIFY(!context->database().isDemo());
        CartNotifier& cart = context->services().get<CartNotifier>();

        // A coupon sale: one product raised past the coupons' minimum, a coupon picked.
        QQuickItem* card = findItem(view, "productGrid")->property("currentItem").value<QQuickItem*>();
        const QString productId = card->objectName().mid(QStringLiteral("productCard_").size());
        click(card);
        QTRY_VERIFY(findItem(view, "cartLine_" + productId));
        CouponModel chosen;
        TillSteps::raiseLineAndPickCoupon(view, *context, productId, 400, chosen);
        if (QTest::currentTestFailed())
            return;
        const qint64 usedBefore = stored(*cloud, base + "/coupons/" + chosen.id)->value("usedCount").toLongLong();
        const std::optional<BillModel> couponBill = checkout(view);
        QVERIFY(couponBill);
        QCOMPARE(couponBill->couponId.value_or(QString()), chosen.id);
        const std::optional<QVariantMap> savedCoupon = stored(*cloud, base + "/bills/" + couponBill->id);
        QVERIFY(savedCoupon);
        QCOMPARE(savedCoupon->value("couponCode").toString(), chosen.code);
        QCOMPARE(savedCoupon->value("total").toDouble(), couponBill->total);
        QCOMPARE(stored(*cloud, base + "/coupons/" + chosen.id)->value("usedCount").toLongLong(), usedBefore + 1);
        QCOMPARE(storedBills(*cloud, base), qint64(1));
        closeCompletion(view);

        // The same bill sent again, as after an answer lost on the way: nothing more is booked.
        awaitTask(context->services().get<LoyaltyService>().saveBill(*couponBill));
        QCOMPARE(storedBills(*cloud, base), qint64(1));
        QCOMPARE(stored(*cloud, base + "/coupons/" + chosen.id)->value("usedCount").toLongLong(), usedBefore + 1);

        // A points sale: the guest on the cart, 20 of their points used in the cart's panel.
        click(findItem(view, "productGrid")->property("currentItem").value<QQuickItem*>());
        QTRY_VERIFY(findItem(view, "cartLine_" + productId));
        cart.setCustomer(guest, "Asha");
        QTRY_VERIFY_WITH_TIMEOUT(findItem(view, "pointsField") && findItem(view, "pointsField")->isVisible(), 20000);
        // What typing into the field hands its view-model.
        findItem(view, "loyaltyCheckout")->property("viewModel").value<QObject*>()->setProperty("pointsText", "20");
        click(findItem(view, "usePoints"));
        QTRY_COMPARE(cart.value().loyaltyPoints, qint64(20));
        const std::optional<BillModel> pointsBill = checkout(view);
        QVERIFY(pointsBill);
        QCOMPARE(pointsBill->loyaltyPoints, qint64(20));
        const std::optional<QVariantMap> savedPoints = stored(*cloud, base + "/bills/" + pointsBill->id);
        QVERIFY(savedPoints);
        QCOMPARE(savedPoints->value("loyaltyPoints").toLongLong(), qint64(20));
        QCOMPARE(savedPoints->value("customerId").toString(), guest);
        const qint64 earned = qint64(pointsBill->total / 100);
        const QVariantMap customer = *stored(*cloud, base + "/loyaltyCustomers/" + guest);
        QCOMPARE(customer.value("points").toLongLong(), 500 - 20 + earned);
        QCOMPARE(customer.value("visits").toLongLong(), qint64(1));
        QCOMPARE(storedBills(*cloud, base), qint64(2));
        closeCompletion(view);

        awaitTask(context->services().get<LoyaltyService>().saveBill(*pointsBill));
        QCOMPARE(storedBills(*cloud, base), qint64(2));
        QCOMPARE(stored(*cloud, base + "/loyaltyCustomers/" + guest)->value("points").toLongLong(), 500 - 20 + earned);
        QCOMPARE(stored(*cloud, base + "/loyaltyLedger/reward_" + pointsBill->id)->value("points").toLongLong(), earned - 20);
    }
};

int main(int argc, char* argv[])
{
    return runOnNewUserMachine<TestLiveRewardSales>(argc, argv);
}

#include "tst_live_reward_sales.moc"
