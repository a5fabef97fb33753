/*
 * Drives the desktop till's cart panel the way its view does: lines go into the shared
 * CartNotifier, buttons are pressed on WebCartSectionModel, and the answers are read from its
 * texts and signals. In most tests the checkout saves to a FakeBillBook, while the cart, the
 * permission guard and the stock come from the test store's services; the credit sale uses the
 * app's own CheckoutService instead. Results that pass through the store arrive later, so they are
 * waited for, and the ledger moves on when the test clock is advanced.
 */
#include "fake_bill_book.h"
#include "cart_lines.h"
#include "features/billing/providers/cart_provider.h"
#include "features/billing/screens/web_cart_section_model.h"
#include "features/permissions/permission_test_store.h"
#include "core/data/app_database.h"
#include "core/modules/service_set.h"
#include "features/products/services/sale_stock.h"
#include "features/billing/services/checkout_service.h"
#include "features/permissions/services/module_mutation_guard.h"

#include <QSignalSpy>
#include <QTest>

// The desktop till's cart panel over the one cart, a store owned by the signed-in user and a
// bill book that records the saves.
class TestWebCartSectionModel : public QObject
{
    Q_OBJECT

    std::unique_ptr<PermissionTestStore> m_store;
    // Shared with the checkout service, so a test can make a save fail or read the recorded bills
    // after the service was built.
    std::shared_ptr<FakeBillBook> m_bills;
    std::unique_ptr<CheckoutService> m_checkout;
    std::unique_ptr<WebCartSectionModel> m_panel;

    // The same notifier the checkout service is built on, so a line added here is what the panel
    // shows and the checkout sells.
    CartNotifier& cart() { return m_store->context().services().get<CartNotifier>(); }

    // The ledger is polled: the next read comes one poll later.
    void nextLedgerRead() { m_store->clock().advance(std::chrono::seconds(5)); }

    void coupon(const QString& id, const QString& code, QVariantMap fields = {})
    {
        QVariantMap data{{"code", code}, {"type", "flat"}, {"value", 10.0}, {"isActive", true},
                         {"usedCount", qint64(0)}, {"createdAt", QVariant::fromValue(m_store->clock().now())}};
        // The caller's fields replace the defaults of the same name, so isActive given as false
        // turns the active coupon into an inactive one.
        for (auto [key, value] : fields.asKeyValueRange())
            data.insert(key, value);
        m_store->seed("users/store1/coupons/" + id, data);
        // The panel reads the live list as it stands when the button is pressed.
        auto all = m_store->context().providers().watch<ActiveCouponsProvider>();
        // Waits until the live list agrees with the flag: an active coupon has to be in it, an
        // inactive one has to be absent.
        QTRY_VERIFY(std::any_of(all->value().cbegin(), all->value().cend(),
                                [&](const CouponModel& c) { return c.id == id; }) == data.value("isActive").toBool());
    }

    // What the coupon button leads to: the coupons offered, or the message instead.
    QVariantList pressCouponButton(QString* said)
    {
        // Both spies are in place before the press, so an answer given during the call itself is
        // caught too.
        QSignalSpy offered(m_panel.get(), &WebCartSectionModel::couponPickerRequested);
        QSignalSpy messages(m_panel.get(), &WebCartSectionModel::message);
        m_panel->pressCouponButton();
        // Either signal ends the wait. If neither comes, the result is an empty list and the
        // caller's text stays as it was.
        if (!QTest::qWaitFor([&] { return !offered.isEmpty() || !messages.isEmpty(); }))
            return {};
        if (!messages.isEmpty())
            *said = messages.first().first().toString();
        return offered.isEmpty() ? QVariantList() : offered.first().first().toList();
    }

private slots:
    void init()
    {
        m_store = std::make_unique<PermissionTestStore>();
        m_store->openStore1AsOwner();
        m_bills = std::make_shared<FakeBillBook>();
        AppContext& context = m_store->context();
        // The bill book is the fake one, but the guard, the clock, the stock and the cart are
        // those of the store. That is why a recorded bill still lowers the stock of a seeded
        // product.
        m_checkout = std::make_unique<CheckoutService>(
            CheckoutService::Collaborators{&context.services().get<const ModuleMutationGuard>(), &context.clock(), m_bills, nullptr, {},
                                          &context.services().get<const SaleStock>()}, context.services().get<CartNotifier>());
        m_panel = std::make_unique<WebCartSectionModel>(context.services(), *m_checkout);
        // The tests press buttons straight away, so the panel must already allow changes when they
        // start.
        QTRY_VERIFY(m_panel->canUpdate());
    }
    void cleanup()
    {
        // The panel refers to the checkout, and the checkout to services of the store, so they are
        // taken down in the reverse order of their making.
        m_panel.reset();
        m_checkout.reset();
        m_store.reset();
    }

    void linesAndSteppers()
    {
        cart().addProduct(stockedProduct("A", 50));
        cart().addProduct(stockedProduct("B", 30));
        cart().updateQuantity("B", 3);
        // The count adds up pieces, not lines: one A and three B make 4, and 50 + 3 × 30 makes
        // 140.
        QCOMPARE(m_panel->itemCountText(), QString("4 Items"));
        QCOMPARE(m_panel->subtotalText(), QString("₹140"));
        m_panel->decrement("A");   // at 1: gone
        QCOMPARE(m_panel->lines().size(), 1);
        // 9999 is the most a line holds; one more step leaves the quantity where it is.
        cart().updateQuantity("B", 9999);
        m_panel->increment("B");
        QCOMPARE(cart().value().items.first().quantity, qint64(9999));
        m_panel->remove("B");
        QCOMPARE(m_panel->lines().size(), 0);
        QVERIFY(!m_panel->canCheckout());
    }

    void taxRow_data()
    {
        QTest::addColumn<bool>("gst");
        QTest::addColumn<double>("rate");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("tax");
        QTest::addColumn<QString>("total");
        QTest::newRow("5 %") << true << 5.0 << "Tax (GST 5%)" << "₹10" << "₹210";
        // The label is rounded but the tax is not: 2.5 % of 200 is 5, where the 3 % it reads would
        // give 6.
        QTest::newRow("2.5 % reads 3") << true << 2.5 << "Tax (GST 3%)" << "₹5" << "₹205";
        // The rate is still set to 5 here, so the switch alone has to hide the row and keep the
        // tax out of the total.
        QTest::newRow("GST off") << false << 5.0 << "" << "" << "₹200";
    }

    void taxRow()
    {
        QFETCH(bool, gst);
        QFETCH(double, rate);
        UserModel owner;
        owner.settings.gstEnabled = gst;
        owner.settings.taxRate = rate;
        // The panel takes its tax settings from the profile of its sale, so this has to come
        // before the texts are read.
        m_panel->sale()->setProfile(owner);
        cart().addProduct(stockedProduct("A", 100));
        cart().addProduct(stockedProduct("A", 100));
        QCOMPARE(m_panel->showsTax(), gst);
        QTEST(m_panel->taxLabel(), "label");
        QTEST(m_panel->taxText(), "tax");
        QTEST(m_panel->totalText(), "total");
    }

    void withoutActiveCouponsItSaysSo()
    {
        cart().addProduct(stockedProduct("A", 50));
        // The store does hold a coupon, so the message must come from there being no active one,
        // not from an empty collection.
        coupon("c1", "OFF", {{"isActive", false}});
        QString said;
        QVERIFY(pressCouponButton(&said).isEmpty());
        QCOMPARE(said, QString("No active coupons available"));
    }

    void pickedCouponIsValidatedAppliedAndRemoved()
    {
        cart().addProduct(stockedProduct("A", 50));
        coupon("c1", "SAVE10");
        QString said;
        const QVariantList offered = pressCouponButton(&said);
        QCOMPARE(offered.size(), 1);
        // The offer carries whole coupons, but the choice goes back by id.
        m_panel->chooseCoupon(offered.first().value<CouponModel>().id);
        // Choosing starts a validation that finishes later, so the coupon is not there yet when
        // the call returns.
        QTRY_VERIFY(m_panel->hasCoupon());
        QCOMPARE(m_panel->couponLabel(), QString("Coupon (SAVE10)"));
        QCOMPARE(m_panel->couponValueText(), QString("-₹10"));
        // Nobody signed in: the GST at 5 % on the total after the coupon.
        QCOMPARE(m_panel->taxText(), QString("₹2"));
        // 50 less the coupon's 10 leaves 40, and 5 % of that adds 2.
        QCOMPARE(m_panel->totalText(), QString("₹42"));
        m_panel->pressCouponButton();   // applied: removes at once
        QVERIFY(!m_panel->hasCoupon());
        QCOMPARE(m_panel->couponLabel(), QString("Apply Coupon"));
    }

    void couponBelowItsMinimumIsRefused()
    {
        cart().addProduct(stockedProduct("A", 50));
        coupon("c1", "BIG", {{"minOrderAmount", 500.0}});
        QString said;
        const QVariantList offered = pressCouponButton(&said);
        // A cart of 50 is far below the minimum of 500, yet the coupon is still offered; the
        // minimum is checked when it is chosen.
        QCOMPARE(offered.size(), 1);
        QSignalSpy messages(m_panel.get(), &WebCartSectionModel::message);
        m_panel->chooseCoupon("c1");
        QTRY_COMPARE(messages.size(), 1);
        QCOMPARE(messages.first().first().toString(), QString("Coupon is invalid or expired"));
        // A refused coupon speaks in the standard tone, while a failed save uses the error tone.
        QCOMPARE(messages.first().at(1).value<SnackBarTone>(), SnackBarTone::standard);
        QCOMPARE(messages.first().at(2).toInt(), 4000);
        QVERIFY(!m_panel->hasCoupon());
        // A refusal must also end the applying state, or the panel would go on looking as if it
        // were still at work.
        QVERIFY(!m_panel->applyingCoupon());
    }

    void checkoutSavesAndStartsTheNextSaleAfresh()
    {
        // The cart line alone is not enough here: the sale takes its stock from this document,
        // which is read again at the end.
        m_store->seed("users/store1/products/A", stockedProduct("A", 50).toFirestore());
        cart().addProduct(stockedProduct("A", 50));
        cart().addProduct(stockedProduct("A", 50));
        m_panel->sale()->setPaymentMethod(PaymentMethod::upi);
        CustomerModel guest;
        guest.id = "g1";
        guest.name = "Ravi";
        guest.phone = "9876543210";
        // A guest may be attached to a sale that is not on credit.
        m_panel->sale()->selectGuest(guest);
        QVERIFY(m_panel->canCheckout());
        QSignalSpy completed(m_panel.get(), &WebCartSectionModel::billCompleted);
        m_panel->checkout();
        QTRY_COMPARE(completed.size(), 1);
        // The completion dialog gets the phone of the sale's guest.
        QCOMPARE(completed.first().at(1).toString(), QString("9876543210"));
        QCOMPARE(m_bills->saves.size(), 1);
        const BillModel bill = m_bills->saves.first().bill;
        QCOMPARE(bill.billNumber, qint64(1001));
        QCOMPARE(bill.items.first().quantity, qint64(2));
        QCOMPARE(bill.paymentMethod, PaymentMethod::upi);
        // A completed bill resets the cart, the payment method and the guest together, so nothing
        // of this sale reaches the next customer.
        QVERIFY(cart().value().items.isEmpty());
        QCOMPARE(m_panel->sale()->paymentMethod(), PaymentMethod::cash);
        QVERIFY(!m_panel->hasGuest());
        // Reads the document straight from the database, past any cached product list; a missing
        // document would count as 0.
        const auto stock = [this] {
            const DocumentSnapshot product =
                awaitTask(Database(m_store->context().database().database()).doc("users/store1/products/A").get());
            return product.data().value_or(QVariantMap()).value("stock").toLongLong();
        };
        // The bill can be reported complete before the lowered stock is written, so the value is
        // waited for. Two pieces sold leave 8.
        QTRY_COMPARE(stock(), qint64(8));
    }

    // Through the app's own checkout and bill book: a credit sale to a guest, then the next cart
    // is a cash sale to nobody, and the guest box reads the ledger's balance of the moment.
    void creditSaleThenTheNextCart()
    {
        AppContext& context = m_store->context();
        m_store->seed("users/store1/products/A", stockedProduct("A", 509).toFirestore());
        m_store->seed("users/store1/customers/g1", {{"name", "Ravi"}, {"phone", "9876543210"}, {"balance", 139.0}});
        // A second panel over the same cart, this time with the checkout of the service set, so
        // the credit really reaches the customer's document.
        WebCartSectionModel panel(context.services(), context.services().get<CheckoutService>());
        UserModel owner;
        owner.id = "owner1";
        // Without GST the total stays at exactly 509, which keeps the balance below easy to
        // follow.
        owner.settings.gstEnabled = false;
        panel.sale()->setProfile(owner);
        nextLedgerRead();
        QTRY_COMPARE(panel.status(), ScreenModel::Status::Ready);
        // The lower-case text has to find the guest stored as Ravi, so the search ignores case.
        panel.searchGuests("ravi");
        QTRY_COMPARE(panel.guestOfferRows()->rowCount(), 1);
        panel.pickGuest("g1");
        QCOMPARE(panel.guestDueText(), QString("Due: ₹139"));
        cart().addProduct(stockedProduct("A", 509));
        panel.sale()->setPaymentMethod(PaymentMethod::udhar);
        // Nobody typed an amount: choosing credit fills in the total of the cart.
        QCOMPARE(panel.sale()->creditAmountText(), QString("509"));
        QSignalSpy completed(&panel, &WebCartSectionModel::billCompleted);
        panel.checkout();
        QTRY_COMPARE(completed.size(), 1);
        QCOMPARE(completed.first().first().value<BillModel>().customerId, std::optional<QString>("g1"));

        QVERIFY(!panel.hasGuest());
        QCOMPARE(panel.guestDueText(), QString());
        QCOMPARE(panel.sale()->paymentMethod(), PaymentMethod::cash);
        // The customer is also held in the cart's own state, so clearing the panel's guest box
        // alone would not be enough.
        QVERIFY(!cart().value().customerId);
        // The credit reached the ledger; picked again, the guest shows what they owe now.
        nextLedgerRead();
        panel.pickGuest("g1");
        // The old balance of 139 plus the credit of 509 makes 648.
        QTRY_COMPARE(panel.guestDueText(), QString("Due: ₹648"));
        // The guest was picked just to read the balance; left in place, the next sale would be
        // theirs.
        panel.clearGuest();

        cart().addProduct(stockedProduct("A", 509));
        // A new spy, so the bill of the credit sale is not counted for this one.
        QSignalSpy next(&panel, &WebCartSectionModel::billCompleted);
        panel.checkout();
        QTRY_COMPARE(next.size(), 1);
        const BillModel bill = next.first().first().value<BillModel>();
        QCOMPARE(bill.paymentMethod, PaymentMethod::cash);
        // No customer id and an empty one both count as a sale to nobody.
        QCOMPARE(bill.customerId.value_or(QString()), QString());
        QCOMPARE(next.first().at(1).toString(), QString());
    }

    // A guest picked before their balance moved shows the new balance, not the one picked.
    void guestBoxFollowsTheLedger()
    {
        m_store->seed("users/store1/customers/g1", {{"name", "Ravi"}, {"phone", "9876543210"}, {"balance", 139.0}});
        // The customer was stored after the panel had been made in init, so one more poll is
        // needed to bring it in.
        nextLedgerRead();
        QTRY_COMPARE(m_panel->status(), ScreenModel::Status::Ready);
        // Part of a phone number finds a guest as well as a name does.
        m_panel->searchGuests("98765");
        QTRY_COMPARE(m_panel->guestOfferRows()->rowCount(), 1);
        m_panel->pickGuest("g1");
        QCOMPARE(m_panel->guestDueText(), QString("Due: ₹139"));
        // Writes the same document again with a new balance while the guest stays picked; the box
        // has to follow by id and not keep the copy taken at the pick.
        m_store->seed("users/store1/customers/g1", {{"name", "Ravi"}, {"phone", "9876543210"}, {"balance", 648.0}});
        nextLedgerRead();
        QTRY_COMPARE(m_panel->guestDueText(), QString("Due: ₹648"));
        m_store->seed("users/store1/customers/g1", {{"name", "Ravi"}, {"phone", "9876543210"}, {"balance", 0.0}});
        nextLedgerRead();
        // With nothing owed the text is empty, not a due of ₹0.
        QTRY_COMPARE(m_panel->guestDueText(), QString());
    }

    void failedSaveKeepsTheCart()
    {
        cart().addProduct(stockedProduct("A", 50));
        m_bills->failNextSave = true;
        QSignalSpy messages(m_panel.get(), &WebCartSectionModel::message);
        m_panel->checkout();
        QTRY_COMPARE(messages.size(), 1);
        QVERIFY(messages.first().first().toString().startsWith("Failed to complete bill: "));
        QCOMPARE(messages.first().at(1).value<SnackBarTone>(), SnackBarTone::error);
        QCOMPARE(messages.first().at(2).toInt(), 5000);
        // The line has to survive the failure so that the same sale can be tried again, and the
        // failed try leaves no recorded bill.
        QCOMPARE(cart().value().items.size(), 1);
        QVERIFY(m_bills->saves.isEmpty());
    }

    void creditNeedsAGuestAndAnAmount()
    {
        cart().addProduct(stockedProduct("A", 99.6));
        m_panel->sale()->setPaymentMethod(PaymentMethod::udhar);
        // Credit without a guest has no account to go to, so the panel asks for one, shows no
        // amount label and blocks the checkout.
        QVERIFY(m_panel->needsCreditGuest());
        QCOMPARE(m_panel->creditLabel(), QString());
        QVERIFY(!m_panel->canCheckout());

        CustomerModel guest;
        guest.id = "g1";
        guest.name = "Ravi";
        guest.phone = "9876543210";
        m_panel->sale()->selectGuest(guest);
        QVERIFY(!m_panel->needsCreditGuest());
        QCOMPARE(m_panel->creditLabel(), QString("Amount to add to Ravi's khata"));
        // Picking the guest is enough to open the checkout, because the amount does not have to be
        // typed.
        QVERIFY(m_panel->canCheckout());

        // The panel refuses a bad amount on red before it turns busy.
        m_panel->sale()->setCreditAmountText("0");
        QSignalSpy messages(m_panel.get(), &WebCartSectionModel::message);
        // Started after the amount is set, so any change seen here would come from the checkout
        // itself.
        QSignalSpy busy(m_panel->sale(), &PaymentModalModel::changed);
        m_panel->checkout();
        // Compared without waiting: the refusal has to be reported before checkout() returns.
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first().first().toString(), QString("Enter an amount to add to khata"));
        QCOMPARE(messages.first().at(1).value<SnackBarTone>(), SnackBarTone::error);
        QVERIFY(busy.isEmpty());
        QVERIFY(m_bills->saves.isEmpty());
    }

    void emptyCartCheckoutSaysNothing()
    {
        // With nothing in the cart the call ends quietly, with neither a message nor a busy sale.
        QSignalSpy messages(m_panel.get(), &WebCartSectionModel::message);
        m_panel->checkout();
        QVERIFY(messages.isEmpty());
        QVERIFY(!m_panel->sale()->busy());
    }

    void linePicturesFollowTheProducts()
    {
        ProductModel pictured = stockedProduct("A", 50);
        pictured.imageUrl = "https://cdn.example.com/a.jpg";
        ProductModel local = stockedProduct("B", 30);
        local.imageUrl = "/tmp/b.jpg";
        // The product list is read afresh by a panel made after the products are in.
        m_panel.reset();
        m_store->seed("users/store1/products/A", pictured.toFirestore());
        m_store->seed("users/store1/products/B", local.toFirestore());
        AppContext& context = m_store->context();
        m_panel = std::make_unique<WebCartSectionModel>(context.services(), *m_checkout);
        // Waiting for A first gives the check on B its meaning: the products have been read by
        // then, so B is missing because of its local path.
        QTRY_COMPARE(m_panel->linePictures().value("A").toString(), QString("https://cdn.example.com/a.jpg"));
        // A picture no web-safe image shows, and a line of no product (a combo), get the logo.
        QVERIFY(!m_panel->linePictures().contains("B"));
        QVERIFY(!m_panel->linePictures().contains("combo1"));
    }

    void methodButtons_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QColor>("color");
        QTest::newRow("cash") << "cash" << "Cash" << QColor::fromRgba(0xFF22C55E);
        QTest::newRow("upi") << "upi" << "UPI" << QColor::fromRgba(0xFF6366F1);
        QTest::newRow("credit") << "udhar" << "Credit" << QColor::fromRgba(0xFFEF4444);
        // A method the till does not know still gets a grey button with a readable label.
        QTest::newRow("other") << "cheque" << "Unknown" << QColor::fromRgba(0xFF9E9E9E);
    }

    void methodButtons()
    {
        QFETCH(QString, method);
        // Called on the class, since the button's look depends on the method's name and not on a
        // panel's state.
        const PosPaymentButtonFace face = WebCartSectionModel::methodButton(method);
        QTEST(face.label, "label");
        QTEST(face.color, "color");
    }
};

QTEST_GUILESS_MAIN(TestWebCartSectionModel)
#include "tst_web_cart_section_model.moc"
