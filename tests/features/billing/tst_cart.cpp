/*
 * Tests how the cart's state changes and how the checkout id follows it. A test takes the
 * CartNotifier of a new PermissionTestStore, acts on it and compares the CartState it then holds.
 * keepsAndDrops_data() pairs single operations on one and the same filled cart with what must be
 * left of it, so it shows which change drops the coupon or the points. The tests of the checkout
 * id take CheckoutService from the same services as the cart, because completing a sale, clearing
 * the cart and a new demo generation have to reach both.
 */
#include "features/billing/providers/cart_provider.h"
#include "features/billing/services/checkout_service.h"
#include "features/permissions/permission_test_store.h"
#include "core/modules/service_set.h"

#include <QTest>
#include <functional>

// QTest columns and QFETCH need a type known to Qt's meta-type system. The macro has to stand at
// global scope, outside the namespace below, and so spells the type out instead of using the
// Operation alias.
Q_DECLARE_METATYPE(std::function<void(CartNotifier&)>)

namespace {

using Operation = std::function<void(CartNotifier&)>;

ProductModel product(const QString& id, double price, ProductUnit unit = ProductUnit::piece)
{
    ProductModel p;
    p.id = id;
    p.name = QStringLiteral("Item ") + id;
    p.price = price;
    p.unit = unit;
    return p;
}

// The quantity is taken as given, with no clamp, so a test can hand the cart a line of 0.
CartItem line(const QString& id, double price, qint64 quantity, const QString& unit = QStringLiteral("pcs"))
{
    CartItem item;
    item.productId = id;
    item.name = QStringLiteral("Item ") + id;
    item.price = price;
    item.quantity = quantity;
    item.unit = unit;
    return item;
}

QList<qint64> quantities(const CartState& state)
{
    QList<qint64> result;
    for (const CartItem& item : state.items)
        result.append(item.quantity);
    return result;
}

}  // namespace

// The one cart: what each operation keeps and drops, the quantity clamps, the totals, and the
// checkout id across failures and completed sales.
class TestCart : public QObject
{
    Q_OBJECT

    std::unique_ptr<PermissionTestStore> m_store;
    // Owned by the services in m_store, so it dangles once cleanup() resets the store; init()
    // fetches it anew.
    CartNotifier* m_cart = nullptr;

    // Two lines, a guest, a coupon and points.
    void fillCart()
    {
        // The order matters: adding a product drops the coupon and the points, and setting a
        // customer or applying a coupon drops the points. Products come first and points last, or
        // the cart wouldn't hold everything. The result is A twice and B once, quantities {2, 1}.
        m_cart->addProduct(product("A", 50));
        m_cart->addProduct(product("A", 50));
        m_cart->addProduct(product("B", 30));
        m_cart->setCustomer("c1", "Asha");
        m_cart->applyCoupon("SAVE10", "coupon1", 10);
        m_cart->applyPoints(20, 5);
    }

private slots:
    void init()
    {
        m_store = std::make_unique<PermissionTestStore>();
        m_cart = &m_store->context().services().get<CartNotifier>();
    }
    void cleanup() { m_store.reset(); }

    void keepsAndDrops_data()
    {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QList<qint64>>("lines");
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("coupon");
        QTest::addColumn<qint64>("points");

        const QList<qint64> same{2, 1};
        // An empty coupon and 0 points mean both were dropped. Changes to the lines do that, while
        // the customer stays.
        QTest::newRow("addProduct") << Operation([](CartNotifier& c) { c.addProduct(product("B", 30)); })
                                    << QList<qint64>{2, 2} << "c1" << "" << qint64(0);
        QTest::newRow("addCartItem") << Operation([](CartNotifier& c) { c.addCartItem(line("C", 5, 3)); })
                                     << QList<qint64>{2, 1, 3} << "c1" << "" << qint64(0);
        QTest::newRow("removeItem") << Operation([](CartNotifier& c) { c.removeItem("A"); }) << QList<qint64>{1}
                                    << "c1" << "" << qint64(0);
        // removeItem() and updateQuantity() drop the coupon and points even when no line changes,
        // for an unknown id or the same quantity.
        QTest::newRow("removeItem unknown id") << Operation([](CartNotifier& c) { c.removeItem("Z"); }) << same
                                               << "c1" << "" << qint64(0);
        QTest::newRow("updateQuantity") << Operation([](CartNotifier& c) { c.updateQuantity("A", 5); })
                                        << QList<qint64>{5, 1} << "c1" << "" << qint64(0);
        QTest::newRow("updateQuantity same") << Operation([](CartNotifier& c) { c.updateQuantity("A", 2); }) << same
                                             << "c1" << "" << qint64(0);
        QTest::newRow("updateQuantity unknown id") << Operation([](CartNotifier& c) { c.updateQuantity("Z", 2); })
                                                   << same << "c1" << "" << qint64(0);
        QTest::newRow("incrementQuantity") << Operation([](CartNotifier& c) { c.incrementQuantity("B"); })
                                           << QList<qint64>{2, 2} << "c1" << "" << qint64(0);
        // Unlike those two, incrementQuantity() and decrementQuantity() leave the whole cart as it
        // was when the id is unknown.
        QTest::newRow("incrementQuantity unknown id")
            << Operation([](CartNotifier& c) { c.incrementQuantity("Z"); }) << same << "c1" << "SAVE10" << qint64(20);
        QTest::newRow("decrementQuantity") << Operation([](CartNotifier& c) { c.decrementQuantity("A"); })
                                           << QList<qint64>{1, 1} << "c1" << "" << qint64(0);
        QTest::newRow("decrementQuantity of 1 removes")
            << Operation([](CartNotifier& c) { c.decrementQuantity("B"); }) << QList<qint64>{2} << "c1" << ""
            << qint64(0);
        QTest::newRow("decrementQuantity unknown id")
            << Operation([](CartNotifier& c) { c.decrementQuantity("Z"); }) << same << "c1" << "SAVE10" << qint64(20);
        // A new coupon replaces the old one and drops the points; removing a coupon drops them as
        // well.
        QTest::newRow("applyCoupon") << Operation([](CartNotifier& c) { c.applyCoupon("NEW", "coupon2", 3); }) << same
                                     << "c1" << "NEW" << qint64(0);
        QTest::newRow("removeCoupon") << Operation([](CartNotifier& c) { c.removeCoupon(); }) << same << "c1" << ""
                                      << qint64(0);
        // A change of guest drops the points but keeps the coupon.
        QTest::newRow("setCustomer") << Operation([](CartNotifier& c) { c.setCustomer("c2", "Ravi"); }) << same
                                     << "c2" << "SAVE10" << qint64(0);
        QTest::newRow("clearCustomer") << Operation([](CartNotifier& c) { c.clearCustomer(); }) << same << ""
                                       << "SAVE10" << qint64(0);
        QTest::newRow("applyPoints") << Operation([](CartNotifier& c) { c.applyPoints(40, 10); }) << same << "c1"
                                     << "SAVE10" << qint64(40);
        QTest::newRow("removePoints") << Operation([](CartNotifier& c) { c.removePoints(); }) << same << "c1"
                                      << "SAVE10" << qint64(0);
        QTest::newRow("clearCart") << Operation([](CartNotifier& c) { c.clearCart(); }) << QList<qint64>{} << ""
                                   << "" << qint64(0);
    }

    void keepsAndDrops()
    {
        QFETCH(Operation, operation);
        QFETCH(QList<qint64>, lines);
        QFETCH(QString, customer);
        QFETCH(QString, coupon);
        QFETCH(qint64, points);

        fillCart();
        operation(*m_cart);
        const CartState& state = m_cart->value();
        QCOMPARE(quantities(state), lines);
        // An unset value and an empty one look the same through value_or(), so the has_value()
        // check on the name beside it tells whether the guest is really gone. Id, name, code and
        // discount have to come and go together.
        QCOMPARE(state.customerId.value_or(QString()), customer);
        QCOMPARE(state.customerName.has_value(), !customer.isEmpty());
        QCOMPARE(state.couponCode.value_or(QString()), coupon);
        QCOMPARE(state.couponId.has_value(), !coupon.isEmpty());
        QCOMPARE(state.couponDiscount == 0, coupon.isEmpty());
        QCOMPARE(state.loyaltyPoints, points);
        QCOMPARE(state.loyaltyDiscount == 0, points == 0);
    }

    void quantitiesStayWithinLimits()
    {
        // 10000 adds of one product stop at 9999. Setting 12000 and merging 5 more end at the same
        // limit, while setting 0 removes the line.
        for (int i = 0; i < 10000; ++i)
            m_cart->addProduct(product("A", 1));
        QCOMPARE(quantities(m_cart->value()), QList<qint64>{9999});
        m_cart->updateQuantity("A", 12000);
        QCOMPARE(quantities(m_cart->value()), QList<qint64>{9999});
        m_cart->addCartItem(line("A", 1, 5));
        QCOMPARE(quantities(m_cart->value()), QList<qint64>{9999});
        m_cart->updateQuantity("A", 0);
        QVERIFY(m_cart->value().items.isEmpty());

        // A line built elsewhere keeps its quantity; merging clamps.
        m_cart->addCartItem(line("C", 5, 0));
        QCOMPARE(quantities(m_cart->value()), QList<qint64>{0});
        // Merging 0 into 0 gives 1, the lower end of the clamp, although the first line was let in
        // with 0.
        m_cart->addCartItem(line("C", 5, 0));
        QCOMPARE(quantities(m_cart->value()), QList<qint64>{1});
    }

    void newLinesTakeTheProduct()
    {
        m_cart->addProduct(product("K", 120, ProductUnit::kg));
        // The id K is already in the cart, so only the quantity is merged: 1 + 2 = 3. The unit and
        // price stay those of the first line; "combo" and 999 are not taken over.
        m_cart->addCartItem(line("K", 999, 2, "combo"));
        const CartItem& item = m_cart->value().items.first();
        QCOMPARE(item.unit, QString("kg"));
        QCOMPARE(item.price, 120.0);
        QCOMPARE(item.quantity, qint64(3));
    }

    void totalsNeverGoBelowZero()
    {
        // 4 at 25 make 100, and the discounts of 80 and 50 come to 130, so the total stops at 0
        // instead of -30. itemCount() adds up quantities: one line counts as 4.
        m_cart->addCartItem(line("A", 25, 4));
        m_cart->applyCoupon("BIG", "coupon1", 80);
        m_cart->applyPoints(100, 50);
        QCOMPARE(m_cart->value().subtotal(), 100.0);
        QCOMPARE(m_cart->value().total(), 0.0);
        QCOMPARE(m_cart->value().itemCount(), qint64(4));
    }

    // The checkout keeps its id for the cart's sale: through every change of the cart, until the
    // sale is checked out or the cart is emptied.
    void checkoutIdLastsUntilTheSaleCompletes()
    {
        CheckoutService& checkout = m_store->context().services().get<CheckoutService>();
        fillCart();
        const QString id = checkout.checkoutBillId();
        QVERIFY(id.startsWith("bill_"));
        m_cart->addProduct(product("C", 1));
        m_cart->removeCoupon();
        m_cart->removeItem("C");
        QCOMPARE(checkout.checkoutBillId(), id);

        m_cart->completeCheckout(m_cart->value());
        // Ask hasCheckoutBillId() before checkoutBillId(): the latter makes an id when there is
        // none, so the other order would hide that the old one was dropped.
        QVERIFY(!checkout.hasCheckoutBillId());
        const QString next = checkout.checkoutBillId();
        QVERIFY(next != id);
        m_cart->clearCart();
        QVERIFY(!checkout.hasCheckoutBillId());
    }

    void completeCheckoutKeepsWhatWasAddedMeanwhile()
    {
        m_cart->addCartItem(line("A", 50, 2));
        m_cart->setCustomer("c1", "Asha");
        // A copy of the state at the time of the sale; the cart itself may change before
        // completeCheckout() compares the two.
        const CartState sold = m_cart->value();

        m_cart->completeCheckout(sold);
        QVERIFY(m_cart->value().items.isEmpty());
        QVERIFY(!m_cart->value().customerId);

        m_cart->addCartItem(line("A", 50, 2));
        m_cart->setCustomer("c1", "Asha");
        const CartState soldAgain = m_cart->value();
        // Two were sold and a third was added meanwhile, so 3 - 2 = 1 stays in the cart. As the
        // cart isn't empty, the guest stays too.
        m_cart->incrementQuantity("A");
        m_cart->completeCheckout(soldAgain);
        QCOMPARE(quantities(m_cart->value()), QList<qint64>{1});
        QCOMPARE(m_cart->value().customerId, std::optional<QString>("c1"));
    }

    void demoGenerationEmptiesTheCart()
    {
        CheckoutService& checkout = m_store->context().services().get<CheckoutService>();
        fillCart();
        // Called for its effect: it makes the id that the new demo generation then has to drop.
        checkout.checkoutBillId();
        m_store->context().providers().advanceDemoGeneration();
        QVERIFY(m_cart->value().items.isEmpty());
        QVERIFY(!checkout.hasCheckoutBillId());
    }
};

QTEST_GUILESS_MAIN(TestCart)
#include "tst_cart.moc"
