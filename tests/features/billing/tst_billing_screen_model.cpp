/*
 * Drives the view-model behind the till without any QML and compares the texts, sizes and flags it
 * hands to the page. Each test gets a new store and a new model; signIn() points the store at a
 * user, rebuilds the model and waits for the rights to the billing route. Tests fill the cart
 * through the store's CartNotifier and read the result from the model, or act on the model and
 * read the cart, so both ends of the shared cart are covered.
 */
#include "cart_lines.h"
#include "features/billing/providers/cart_provider.h"
#include "features/billing/screens/billing_screen_model.h"
#include "features/permissions/permission_test_store.h"
#include "core/modules/service_set.h"

#include <QSignalSpy>
#include <QTest>

// The phone and tablet till's view-model over the one cart, in a store owned by the signed-in
// user unless a row signs in a member.
class TestBillingScreenModel : public QObject
{
    Q_OBJECT

    std::unique_ptr<PermissionTestStore> m_store;
    // Built on the store's services, so it must go before the store does. Members are destroyed in
    // reverse order, and cleanup() keeps the same order by hand.
    std::unique_ptr<BillingScreenModel> m_till;

    // Looked up on each call because init() replaces the store; a reference kept from an earlier
    // test would dangle.
    CartNotifier& cart() { return m_store->context().services().get<CartNotifier>(); }

    void signIn(const QString& uid)
    {
        // The old model is dropped before the user and keys change, so it never reacts to a
        // half-switched store.
        m_till.reset();
        m_store->user.uid = uid;
        m_store->context().activeStore().setChosenStoreId("store1");
        m_store->context().providers().setKeys({"store1", uid, 0});
        m_till = std::make_unique<BillingScreenModel>(m_store->context().services());
        // Rights load asynchronously, and a test that read them earlier would see the unresolved
        // state.
        QTRY_VERIFY(m_store->context().providers().find<RoutePermissionProvider>("/billing")->value().resolved);
    }

private slots:
    void init()
    {
        m_store = std::make_unique<PermissionTestStore>();
        signIn("owner1");
        QTRY_VERIFY(m_till->canUpdate());
    }
    void cleanup()
    {
        m_till.reset();
        m_store.reset();
    }

    // Both limits are tested from each side: 767 is still a phone and 768 a tablet, 1023 still a
    // tablet and 1024 a desktop.
    void presentationByWindowWidth_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("presentation");
        QTest::newRow("phone") << 400.0 << int(BillingScreenModel::Phone);
        QTest::newRow("tablet class, too narrow") << 600.0 << int(BillingScreenModel::Phone);
        QTest::newRow("767") << 767.0 << int(BillingScreenModel::Phone);
        QTest::newRow("768") << 768.0 << int(BillingScreenModel::Tablet);
        QTest::newRow("1023") << 1023.0 << int(BillingScreenModel::Tablet);
        QTest::newRow("1024") << 1024.0 << int(BillingScreenModel::Desktop);
        QTest::newRow("large desktop") << 1920.0 << int(BillingScreenModel::Desktop);
    }
    void presentationByWindowWidth()
    {
        QFETCH(double, width);
        QTEST(int(BillingScreenModel::presentationFor(width)), "presentation");
    }

    // The sizes are checked between the cycle steps because the tile width depends on the current
    // column count.
    void phoneColumnsCycleAndTiles()
    {
        QCOMPARE(m_till->columnCount(), 2);
        // 400 wide: (400 - 24 - 10) / 2 = 183, tall 183 / 0.85.
        QCOMPARE(m_till->phoneTileSize(400).width(), 183.0);
        QCOMPARE(m_till->phoneTileSize(400).height(), 183.0 / 0.85);
        m_till->cycleColumns();
        QCOMPARE(m_till->columnCount(), 3);
        m_till->cycleColumns();
        QCOMPARE(m_till->columnCount(), 4);
        // 4 columns at 400: 86.5 wide, held at the text's (40 + 40) × 2.5 + 8 = 208.
        QCOMPARE(m_till->phoneTileSize(400).width(), 86.5);
        QCOMPARE(m_till->phoneTileSize(400).height(), 208.0);
        // A larger text scale raises the floor: (60 + 40) × 2.5 + 8.
        QCOMPARE(m_till->phoneTileSize(400, 1.5).height(), 258.0);
        m_till->cycleColumns();
        QCOMPARE(m_till->columnCount(), 2);
    }

    void tabletTilesFollowTheWindow()
    {
        // 800 wide: 3 columns, 12 apart, 16 of padding; 0.7 as wide as tall.
        const QSizeF tile = BillingScreenModel::tabletTileSize(480, 800);
        // The 480 is the room for the grid, while the window's 800 decides the column count.
        // Taking off 2 × 16 of padding and 2 × 12 of gaps leaves 424 for three tiles, about 141
        // each.
        QCOMPARE(tile.width(), (480.0 - 32 - 24) / 3);
        QCOMPARE(tile.height(), tile.width() / 0.7);
    }

    void linesTitlesAndSteppers()
    {
        QVERIFY(!m_till->hasLines());
        QCOMPARE(m_till->panelTitle(), QString("Cart (0)"));
        cart().addProduct(stockedProduct("A", 50));
        cart().addProduct(stockedProduct("B", 30));
        // Sets the quantity outright, so A stands at 2 and B at 1. The titles count pieces, not
        // lines, hence 3.
        cart().updateQuantity("A", 2);
        QCOMPARE(m_till->panelTitle(), QString("Cart (3)"));
        QCOMPARE(m_till->sheetTitle(), QString("Cart (3 items)"));
        QCOMPARE(m_till->cartCountText(), QString("CART (3 items)"));
        const QVariantMap first = m_till->lines().first().toMap();
        QCOMPARE(first.value("name").toString(), QString("Item A"));
        QCOMPARE(first.value("priceText").toString(), QString("₹50"));
        QCOMPARE(first.value("priceTimesQuantity").toString(), QString("₹50 x 2"));
        QCOMPARE(first.value("lineTotalText").toString(), QString("₹100"));
        QCOMPARE(first.value("decreaseName").toString(), QString("Decrease quantity of Item A"));
        QCOMPARE(first.value("quantityName").toString(), QString("Quantity: 2"));
        QCOMPARE(first.value("increaseName").toString(), QString("Increase quantity of Item A"));

        // B goes from 1 to 2 and A from 2 to 1, so the total stays at 3 and only the split between
        // the lines changes.
        m_till->increment("B");
        m_till->decrement("A");
        QCOMPARE(cart().value().itemCount(), qint64(3));
        m_till->decrement("A");   // at 1: gone
        QCOMPARE(m_till->lines().size(), 1);
        m_till->remove("B");
        QVERIFY(!m_till->hasLines());
        cart().addProduct(stockedProduct("A", 50));
        m_till->clearCart();
        QVERIFY(!m_till->hasLines());
    }

    void withoutUpdateOrDeleteTheCartStays()
    {
        StoreMember member = memberRecord(StoreRole::staff);
        // With customOnly and a custom map, the member has "view" and "create" on this route, and
        // neither "update" nor "delete".
        member.permissionMode = PermissionMode::customOnly;
        member.customPermissions = PermissionMap{{"/billing", {"view", "create"}}};
        m_store->seed("users/store1/members/member1", member.toFirestore());
        signIn("member1");
        // Waits for a right the member does have. Otherwise the two negative checks below could
        // pass merely because the member's rights had not arrived.
        QTRY_VERIFY(m_store->context().providers().find<RoutePermissionProvider>("/billing")->value().canCreate);
        QVERIFY(!m_till->canUpdate());
        QVERIFY(!m_till->canDelete());
        // Added through the notifier directly. The four model calls that follow must all leave the
        // cart as it is, so one piece remains.
        cart().addProduct(stockedProduct("A", 50));
        m_till->increment("A");
        m_till->decrement("A");
        m_till->remove("A");
        m_till->clearCart();
        QCOMPARE(cart().value().itemCount(), qint64(1));
    }

    // Every total the till shows is what the payment sheet charges: here, with no profile
    // loaded, the cart's total with GST at 5 %.
    void totalsIncludeTheGstCharged()
    {
        cart().addProduct(stockedProduct("A", 100));
        cart().addProduct(stockedProduct("A", 100));
        // Two pieces at 100 make 200, and 5 % of that adds 10, giving 210.
        QCOMPARE(m_till->cartTotalText(), QString("₹210"));
        QCOMPARE(m_till->payAccessibleName(), QString("Pay ₹210"));
        // Opening the payment creates the sheet's own model, whose total must be the very text the
        // till shows.
        m_till->openPayment();
        QVERIFY(m_till->payment());
        QCOMPARE(m_till->payment()->totalText(), m_till->cartTotalText());
    }

    void couponRowAndButton()
    {
        cart().addProduct(stockedProduct("A", 100));
        QCOMPARE(m_till->couponText(), QString("Apply coupon"));
        QCOMPARE(m_till->couponButtonText(), QString("Select"));
        // Code, coupon id and discount in rupees are handed over as already worked out, so this
        // test needs no stored coupon.
        cart().applyCoupon("SAVE10", "c1", 10);
        QCOMPARE(m_till->couponText(), QString("SAVE10 • -₹10"));
        QCOMPARE(m_till->couponButtonText(), QString("Remove"));
        m_till->pressCouponButton();   // applied: removed without asking
        QVERIFY(!m_till->hasCoupon());
    }

    void couponPickerOffersValidatesAndApplies()
    {
        cart().addProduct(stockedProduct("A", 100));
        m_store->seed("users/store1/coupons/c1",
                      {{"code", "SAVE10"}, {"type", "flat"}, {"value", 10.0}, {"isActive", true},
                       {"usedCount", qint64(0)}, {"createdAt", QVariant::fromValue(m_store->clock().now())}});
        auto active = m_store->context().providers().watch<ActiveCouponsProvider>();
        // The seeded coupon has to reach the provider before the button is pressed, so that there
        // is something to offer.
        QTRY_COMPARE(active->value().size(), 1);
        // The spy must exist before the press, or the signal could be missed.
        QSignalSpy offered(m_till.get(), &BillingScreenModel::couponPickerRequested);
        m_till->pressCouponButton();
        QTRY_COMPARE(offered.size(), 1);
        // The first first() picks the emission and the second its only argument, the list of rows;
        // the last one takes the first row.
        const QVariantMap row = offered.first().first().toList().first().toMap();
        QCOMPARE(row.value("code").toString(), QString("SAVE10"));
        QCOMPARE(row.value("badge").toString(), QString("₹"));
        // The seeded record sets no usage limit, which is shown as ∞.
        QCOMPARE(row.value("detail").toString(), QString("₹10 off • Used 0/∞"));
        m_till->chooseCoupon("c1");
        // Choosing by id validates the coupon before applying it, and the result may arrive later,
        // hence the wait. A flat coupon of 10 takes off exactly 10.0.
        QTRY_VERIFY(m_till->hasCoupon());
        QCOMPARE(cart().value().couponDiscount, 10.0);
    }

    // An invalid QVariant means that the product has no low-stock threshold. The threshold itself
    // counts as low: 5 of 5 is low, 6 is not. At 0 with a threshold set both notes appear, "out of
    // stock" first.
    void cardFaces_data()
    {
        QTest::addColumn<qint64>("stock");
        QTest::addColumn<QVariant>("threshold");
        QTest::addColumn<QString>("label");
        QTest::newRow("in stock") << qint64(10) << QVariant() << "Paneer Tikka, ₹220";
        QTest::newRow("out of stock") << qint64(0) << QVariant() << "Paneer Tikka, ₹220, out of stock";
        QTest::newRow("at the threshold") << qint64(5) << QVariant(qint64(5)) << "Paneer Tikka, ₹220, low stock";
        QTest::newRow("above the threshold") << qint64(6) << QVariant(qint64(5)) << "Paneer Tikka, ₹220";
        QTest::newRow("none left, threshold set") << qint64(0) << QVariant(qint64(2))
                                                  << "Paneer Tikka, ₹220, out of stock, low stock";
    }
    void cardFaces()
    {
        QFETCH(qint64, stock);
        QFETCH(QVariant, threshold);
        ProductModel product = stockedProduct("P", 220);
        product.name = "Paneer Tikka";
        product.stock = stock;
        // Left unset when the row has no threshold, which is not the same as a threshold of 0.
        if (threshold.isValid())
            product.lowStockAlert = threshold.toLongLong();
        const BillingCardFace face = BillingScreenModel::cardFace(QVariant::fromValue(product), false);
        QTEST(face.accessibleName, "label");
        QCOMPARE(face.accessibleHint, QString("Double tap to add to cart"));
    }

    void cardPicturesAndNameLines()
    {
        ProductModel product = stockedProduct("P", 220);
        product.imageUrl = QStringLiteral("file:///photos/p.jpg");
        QCOMPARE(BillingCardFace::of(product, false).imageSource, QString("file:///photos/p.jpg"));
        QCOMPARE(BillingCardFace::of(product, true).imageSource, QString());
        product.imageUrl = QStringLiteral("https://cdn.example/p.jpg");
        QCOMPARE(BillingCardFace::of(product, true).imageSource, QString("https://cdn.example/p.jpg"));
        QCOMPARE(BillingCardFace::of(product, false).nameLines, 2);
        QCOMPARE(BillingCardFace::of(product, true).nameLines, 1);
        // With a dietary tag set the card shows a mark, and its colour comes from the tag.
        product.dietaryTag = DietaryTag::egg;
        QVERIFY(BillingCardFace::of(product, true).showsMark);
        QCOMPARE(BillingCardFace::of(product, true).markColor, QColor::fromRgba(0xFFF97316));
    }
};

QTEST_MAIN(TestBillingScreenModel)
#include "tst_billing_screen_model.moc"
