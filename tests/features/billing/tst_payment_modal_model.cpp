/*
 * Puts the payment sheet's view-model through sales, refusals and retries over a real cart and
 * checkout, with a fake bill book that records what gets saved. Guest, payment method and coupon
 * chosen on the model show up in the cart, and completeBill runs through the checkout into the
 * fake's list of saves. Answers come back as signals. A refusal known at once is checked straight
 * after the call, while work that needs the event loop is awaited with the QTRY macros. The store,
 * checkout and model are built in that order and taken down in reverse, since each is built from
 * the one before.
 */
#include "cart_lines.h"
#include "fake_bill_book.h"
#include "features/billing/providers/cart_provider.h"
#include "features/billing/screens/payment_modal_model.h"
#include "features/permissions/permission_test_store.h"
#include "core/modules/service_set.h"
#include "features/products/services/sale_stock.h"
#include "features/permissions/services/module_mutation_guard.h"

#include "core/utils/formatters.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// The phone is ten bare digits with no country code; paymentLink relies on that when it expects 91
// in front of it in the chat address.
CustomerModel guest(const QString& id = QStringLiteral("g1"))
{
    CustomerModel customer;
    customer.id = id;
    customer.name = QStringLiteral("Gita");
    customer.phone = QStringLiteral("9876543210");
    return customer;
}

// The rate is 5 whether or not tax is on, so the flag alone decides: with it off a cart of 200
// stays 200, with it on it comes to 210.
UserModel profile(bool gst)
{
    UserModel user;
    user.shopName = QStringLiteral("Spice Route");
    user.settings.gstEnabled = gst;
    user.settings.taxRate = 5;
    return user;
}

}  // namespace

// The payment sheet's view-model over the one cart, in a store of its own.
class TestPaymentModalModel : public QObject
{
    Q_OBJECT

    std::unique_ptr<PermissionTestStore> m_store;
    // Shared with the checkout, so a case can make the next save fail or slow the numbering here
    // and read back what the checkout saved.
    std::shared_ptr<FakeBillBook> m_bills;
    // Declared before the model because the model is built on it; members go in reverse order, so
    // the model is gone first even without cleanup.
    std::unique_ptr<CheckoutService> m_checkout;
    std::unique_ptr<PaymentModalModel> m_model;
    // Borrowed from the services of m_store. Whoever replaces m_store has to fetch this again, as
    // paymentLink does, or it points into a destroyed store.
    CartNotifier* m_cart = nullptr;

    // The user, the chosen store and the providers' keys have to name the same sign-in, so they
    // are changed together here. Call it with no model alive, as the cases do, and build the model
    // afterwards.
    void signIn(const QString& uid)
    {
        m_store->user.uid = uid;
        m_store->context().activeStore().setChosenStoreId("store1");
        m_store->context().providers().setKeys({"store1", uid, 0});
    }

    // Builds a checkout only when there is none, so a second call gives a new sheet over the same
    // checkout. The retry case depends on this: a new checkout would have forgotten the failed
    // sale's id and number.
    void makeModel()
    {
        AppContext& context = m_store->context();
        if (!m_checkout)
            m_checkout = std::make_unique<CheckoutService>(
                CheckoutService::Collaborators{&context.services().get<const ModuleMutationGuard>(), &context.clock(), m_bills, nullptr, {},
                                          &context.services().get<const SaleStock>()},
                context.services().get<CartNotifier>());
        m_model = std::make_unique<PaymentModalModel>(context.services(), *m_checkout);
        // Tax is off by default, so amounts in the cases equal the plain cart prices unless a case
        // sets another profile.
        m_model->setProfile(profile(false));
    }

private slots:
    // Runs before every test function and every data row, so no cart, bill or sign-in carries over
    // from one to the next.
    void init()
    {
        m_store = std::make_unique<PermissionTestStore>();
        m_bills = std::make_shared<FakeBillBook>();
        m_cart = &m_store->context().services().get<CartNotifier>();
        signIn("owner1");
        makeModel();
        // The create right arrives through the event loop. Waiting for it here lets the cases
        // press completeBill at once without being refused for a right still loading.
        QTRY_VERIFY(m_model->canCreate());
    }
    // Takes things down against the order of building: the model uses the checkout, and the
    // checkout uses services owned by the store.
    void cleanup()
    {
        m_model.reset();
        m_checkout.reset();
        m_store.reset();
    }

    // The credit field starts at the whole amount due, to the paisa: a full credit sale has
    // nothing paid now.
    void creditAmountFollowsTheTotal_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<QString>("filled");
        QTest::newRow("999.60") << 999.60 << QString("999.60");
        QTest::newRow("115.50") << 115.50 << QString("115.50");
        // Whole amounts are filled in without decimals, 700 and not 700.00, while 115.50 keeps its
        // closing zero.
        QTest::newRow("whole rupees") << 700.0 << QString("700");
    }
    void creditAmountFollowsTheTotal()
    {
        QFETCH(double, price);
        QFETCH(QString, filled);
        m_cart->addCartItem(cartLine("A", price, 1));
        m_model->selectGuest(guest());
        m_model->setPaymentMethod("udhar");
        QCOMPARE(m_model->creditAmountText(), filled);
        // With everything on credit nothing is paid now, so there is no split to describe and the
        // text stays empty.
        QCOMPARE(m_model->creditSplitText(), QString());
        QCOMPARE(m_model->creditAmount(), price);
        m_model->setCreditAmountText("100");
        // For the 999.60 row this reads 899.60 paid now and 100 on credit, so the two parts add up
        // to the total.
        QCOMPARE(m_model->creditSplitText(), Formatters::currency(price - 100) + " paid now, ₹100 on credit");
        // Text that is no number counts as zero credit; the 100 entered before must not linger.
        m_model->setCreditAmountText("abc");
        QCOMPARE(m_model->creditAmount(), 0.0);
        m_model->fillFullAmount();
        QCOMPARE(m_model->creditAmountText(), filled);
        // Half a paisa rounds up: 100.005 is taken as 100.01.
        m_model->setCreditAmountText("100.005");
        QCOMPARE(m_model->creditAmount(), 100.01);
    }

    // A full credit sale of ₹115.50 books ₹115.50 on the guest's khata.
    void aFullCreditSaleBooksTheWholeTotal()
    {
        m_cart->addCartItem(cartLine("A", 115.50, 1));
        m_model->selectGuest(guest());
        m_model->setPaymentMethod("udhar");
        // The save happens after this call returns, once the event loop runs, hence the wait on
        // the fake's list below.
        m_model->completeBill();
        QTRY_COMPARE(m_bills->saves.size(), 1);
        QCOMPARE(m_bills->saves.first().creditAmount, 115.50);
    }

    // The credit field has to start from the amount due and not from the cart's subtotal: 2 × 100
    // is 200, 5 percent tax adds 10, and the field reads 210.
    void creditWithTaxFillsTheTotalWithTax()
    {
        m_model->setProfile(profile(true));
        m_cart->addCartItem(cartLine("A", 100, 2));
        m_model->selectGuest(guest());
        m_model->setPaymentMethod("udhar");
        QCOMPARE(m_model->amountDue(), 210.0);
        QCOMPARE(m_model->creditAmountText(), QString("210"));
    }

    // Loyalty points go both when credit is chosen and when a guest is picked, while the coupon
    // survives both. The chosen guest is written into the cart itself, and clearing the guest
    // takes the id out again.
    void creditDropsPointsAndGuestKeepsCoupon()
    {
        m_cart->addCartItem(cartLine("A", 100, 2));
        m_cart->applyCoupon("SAVE10", "coupon1", 10);
        m_cart->applyPoints(50, 5);
        m_model->setPaymentMethod("udhar");
        QCOMPARE(m_cart->value().loyaltyPoints, qint64(0));
        // Points are put back on purpose, so the next check sees the guest's selection dropping
        // them and not the earlier change of method.
        m_cart->applyPoints(50, 5);
        m_model->selectGuest(guest());
        QCOMPARE(m_cart->value().loyaltyPoints, qint64(0));
        QCOMPARE(m_cart->value().couponCode, std::optional<QString>("SAVE10"));
        QCOMPARE(m_cart->value().customerId, std::optional<QString>("g1"));
        m_model->clearGuest();
        QVERIFY(!m_cart->value().customerId);
    }

    // Credit needs a guest to owe the money and cash does not; without the create right nothing
    // can be completed. The cart is empty in every row, so the row with cash shows that
    // canComplete does not look at the order.
    void completeAllowed_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QString>("method");
        QTest::addColumn<bool>("withGuest");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("owner, cash") << "owner1" << "cash" << false << true;
        QTest::newRow("owner, credit without a guest") << "owner1" << "udhar" << false << false;
        QTest::newRow("owner, credit with a guest") << "owner1" << "udhar" << true << true;
        QTest::newRow("member without the create right") << "member1" << "cash" << false << false;
    }

    // The model made by init belongs to owner1, so it is dropped before the user changes. The
    // staff record is seeded before signing in, so it is already there when the member's rights
    // are read.
    void completeAllowed()
    {
        QFETCH(QString, uid);
        QFETCH(QString, method);
        QFETCH(bool, withGuest);
        QFETCH(bool, allowed);
        m_model.reset();
        m_store->seed("users/store1/members/member1", memberRecord(StoreRole::staff).toFirestore());
        signIn(uid);
        makeModel();
        m_model->setPaymentMethod(method);
        if (withGuest)
            m_model->selectGuest(guest());
        QTRY_COMPARE(m_model->canComplete(), allowed);
    }

    // Covers two refusals that completeBill reports as messages: an order with no lines, and a
    // member without the create right. The empty order is caught here and not by a disabled
    // button.
    void deniedAndEmptyMessages()
    {
        QSignalSpy messages(m_model.get(), &PaymentModalModel::message);
        m_model->completeBill();
        QTRY_COMPARE(messages.size(), 1);
        QCOMPARE(messages.at(0).at(0).toString(), PaymentModalModel::emptyOrder);

        m_model.reset();
        m_store->seed("users/store1/members/member1", memberRecord(StoreRole::staff).toFirestore());
        signIn("member1");
        makeModel();
        // The first spy watched the model that was just destroyed, so the new model needs a spy of
        // its own.
        QSignalSpy denied(m_model.get(), &PaymentModalModel::message);
        m_cart->addCartItem(cartLine("A", 10, 1));
        // Waits until the member's rights are settled, so the message checked below comes from a
        // known denial and not from rights still loading.
        QTRY_VERIFY(m_store->context().providers().find<RoutePermissionProvider>("/billing")->value().resolved);
        m_model->completeBill();
        QTRY_COMPARE(denied.size(), 1);
        QCOMPARE(denied.at(0).at(0).toString(), QString("You do not have permission to create POS Billing."));
        QCOMPARE(denied.at(0).at(1).value<SnackBarTone>(), SnackBarTone::warning);
        // A refusal must leave no trace: nothing saved, and the sheet not left busy, which would
        // block the next press.
        QVERIFY(m_bills->saves.isEmpty());
        QVERIFY(!m_model->busy());
    }

    // 1000 on credit against a total of 999.60 is refused, even though it is only 40 paise too
    // much. The amount is not cut down to the total.
    void creditAmountRefusedAboveTheTotal()
    {
        m_cart->addCartItem(cartLine("A", 999.60, 1));
        m_model->selectGuest(guest());
        m_model->setPaymentMethod("udhar");
        m_model->setCreditAmountText("1000");
        QSignalSpy messages(m_model.get(), &PaymentModalModel::message);
        m_model->completeBill();
        // Compared without waiting: the refusal is given inside completeBill, before any save is
        // under way.
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.at(0).at(0).toString(), CheckoutService::creditAmountTooHigh);
        QVERIFY(!m_model->busy());
        QVERIFY(m_bills->saves.isEmpty());
    }

    void secondPressWhileBusyDoesNothing()
    {
        m_cart->addCartItem(cartLine("A", 50, 1));
        // With the test clock handed to the fake, the first press is still in flight when
        // completeBill returns and stays so until the clock is advanced below. That opens the gap
        // in which the second press is tried.
        m_bills->slowNumbers = &m_store->clock();
        QStringList completed;
        connect(m_model.get(), &PaymentModalModel::billCompleted, this, [&](const BillModel& bill) { completed.append(bill.id); });
        m_model->completeBill();
        QVERIFY(m_model->busy());
        QVERIFY(!m_model->canComplete());
        m_model->completeBill();
        m_store->clock().advance(std::chrono::seconds(1));
        QTRY_COMPARE(completed.size(), 1);
        // Another second and a round of events give a wrongly started second sale time to show up;
        // without them the counts below could pass too early.
        m_store->clock().advance(std::chrono::seconds(1));
        QCoreApplication::processEvents();
        QCOMPARE(completed.size(), 1);
        QCOMPARE(m_bills->saves.size(), 1);
        QVERIFY(!m_model->busy());
    }

    // After a failed save the sheet keeps its guest and the checkout keeps the bill id, so
    // pressing again saves the same sale under the same id.
    void failureKeepsTheSaleAndRetryReusesTheId()
    {
        m_cart->addCartItem(cartLine("A", 50, 1));
        m_model->selectGuest(guest());
        m_bills->failNextSave = true;
        QSignalSpy messages(m_model.get(), &PaymentModalModel::message);
        m_model->completeBill();
        QTRY_COMPARE(messages.size(), 1);
        QCOMPARE(messages.at(0).at(0).toString(), QString("Failed to create bill: The link to the server is cut."));
        QCOMPARE(messages.at(0).at(1).value<SnackBarTone>(), SnackBarTone::error);
        QCOMPARE(m_model->selectedGuestId(), QString("g1"));
        // Read before the retry, because the checkout lets go of the id once the bill is saved.
        const QString id = m_checkout->checkoutBillId();

        QStringList completed;
        connect(m_model.get(), &PaymentModalModel::billCompleted, this, [&](const BillModel& bill) { completed.append(bill.id); });
        QSignalSpy closed(m_model.get(), &PaymentModalModel::closeRequested);
        m_model->completeBill();
        QTRY_COMPARE(completed.size(), 1);
        QCOMPARE(closed.size(), 1);
        QCOMPARE(completed.at(0), id);
        // The failed try adds nothing to the list, so one entry means that only the retry was
        // saved.
        QCOMPARE(m_bills->saves.size(), 1);
        QCOMPARE(m_bills->saves.first().bill.customerId, std::optional<QString>("g1"));
    }

    // The checkout keeps the sale's id and number, not the sheet: a sheet made afresh after a
    // failed save writes the same bill under the same number.
    void retryFromANewSheetKeepsTheIdAndNumber()
    {
        m_cart->addCartItem(cartLine("A", 50, 1));
        m_bills->failNextSave = true;
        QSignalSpy messages(m_model.get(), &PaymentModalModel::message);
        m_model->completeBill();
        QTRY_COMPARE(messages.size(), 1);
        const QString id = m_checkout->checkoutBillId();
        // The failed try had already drawn number 1001, and the checkout holds on to it for the
        // retry.
        QCOMPARE(m_checkout->checkoutBillNumber(), std::optional<qint64>(1001));

        // Only the model is dropped. m_checkout stays, and makeModel builds the new sheet over it.
        m_model.reset();
        makeModel();
        QTRY_VERIFY(m_model->canCreate());
        QStringList completed;
        connect(m_model.get(), &PaymentModalModel::billCompleted, this, [&](const BillModel& bill) { completed.append(bill.id); });
        m_model->completeBill();
        QTRY_COMPARE(completed.size(), 1);
        QCOMPARE(completed.at(0), id);
        QCOMPARE(m_bills->saves.size(), 1);
        QCOMPARE(m_bills->saves.first().bill.billNumber, qint64(1001));
        // One number was used for two tries: 1001 was drawn once and 1002 is next. A retry drawing
        // its own number would have moved this on to 1003.
        QCOMPARE(m_bills->nextNumber, qint64(1002));
        // Once the bill is saved the id is released, so the next sale cannot overwrite this one.
        QVERIFY(!m_checkout->hasCheckoutBillId());
    }

    // Two sales on one sheet. Completing the first clears the guest, the credit amount and the
    // method back to cash, but soldGuestPhone still gives the phone of the sale just finished.
    void nextSaleStartsWithoutThePreviousGuest()
    {
        m_cart->addCartItem(cartLine("A", 50, 2));
        m_model->selectGuest(guest());
        m_model->setPaymentMethod("udhar");
        QStringList completed;
        connect(m_model.get(), &PaymentModalModel::billCompleted, this, [&](const BillModel& bill) { completed.append(bill.id); });
        m_model->completeBill();
        QTRY_COMPARE(completed.size(), 1);
        QVERIFY(m_model->selectedGuestId().isEmpty());
        QCOMPARE(m_model->soldGuestPhone(), QString("9876543210"));
        QCOMPARE(m_model->paymentMethod(), PaymentMethod::cash);
        QCOMPARE(m_model->creditAmountText(), QString());

        m_cart->addCartItem(cartLine("B", 10, 1));
        m_model->completeBill();
        QTRY_COMPARE(completed.size(), 2);
        // The guest's id is held both in the bill and beside it in the save, so both are checked;
        // one left over would tie this sale to the previous guest.
        QVERIFY(!m_bills->saves.at(1).bill.customerId);
        QVERIFY(!m_bills->saves.at(1).customerId);
    }

    // No customers are seeded, so the ledger is empty, yet a guest handed over as an object can
    // still be selected. Credit without a guest has no label and cannot be completed.
    void creditLabelAndEmptyLedger()
    {
        m_cart->addCartItem(cartLine("A", 50, 2));
        QTRY_COMPARE(m_model->status(), ScreenModel::Status::Empty);
        QCOMPARE(m_model->guestRows()->rowCount(), 0);
        m_model->setPaymentMethod("udhar");
        QCOMPARE(m_model->creditLabel(), QString());
        QVERIFY(!m_model->canComplete());

        m_model->selectGuest(guest());
        QCOMPARE(m_model->creditLabel(), QString("Amount to add to Gita's khata"));
        // An id the ledger no longer lists leaves the guest as it was; an empty one is "No guest".
        m_model->selectGuestById("gone");
        QCOMPARE(m_model->selectedGuestId(), QString("g1"));
        m_model->selectGuestById(QString());
        QVERIFY(m_model->selectedGuestId().isEmpty());
        QVERIFY(!m_cart->value().customerId);
        QCOMPARE(m_model->totalText(), QString("₹100"));
    }

    // Follows one code through being unknown, found, removed and not checkable. The result of a
    // lookup arrives later, so each one is awaited through applyingCoupon.
    void coupons()
    {
        m_store->seed("users/store1/coupons/coupon1",
                      {{"code", "SAVE10"}, {"type", "flat"}, {"value", 10.0}, {"isActive", true},
                       {"createdAt", QVariant::fromValue(m_store->clock().now())}});
        m_cart->addCartItem(cartLine("A", 100, 1));
        // Points are on the cart before the coupon, so the check further down can show that
        // applying a coupon drops them.
        m_cart->applyPoints(10, 2);
        m_model->setCouponCode("  nope ");
        m_model->applyCoupon();
        QTRY_VERIFY(!m_model->applyingCoupon());
        QCOMPARE(m_model->couponError(), PaymentModalModel::invalidCoupon);

        // The leading space and the small letters are ignored: this finds the coupon stored as
        // SAVE10.
        m_model->setCouponCode(" save10");
        m_model->applyCoupon();
        // The old error goes as soon as a new lookup starts, not when its answer comes.
        QVERIFY(m_model->couponError().isEmpty());
        QTRY_VERIFY(!m_model->applyingCoupon());
        QCOMPARE(m_cart->value().couponId, std::optional<QString>("coupon1"));
        QCOMPARE(m_cart->value().couponDiscount, 10.0);
        QCOMPARE(m_cart->value().loyaltyPoints, qint64(0));

        m_model->removeCoupon();
        QVERIFY(!m_cart->value().couponId);
        QVERIFY(m_model->couponCode().isEmpty());

        m_model->setCouponCode("SAVE10");
        // With neither store nor user the lookup itself fails. That is reported with its own text,
        // so a failure is not mistaken for an unknown code.
        m_store->context().activeStore().setChosenStoreId(std::nullopt);
        m_store->user.uid.reset();
        m_model->applyCoupon();
        QTRY_VERIFY(!m_model->applyingCoupon());
        QVERIFY(m_model->couponError().startsWith("Could not validate offer: "));
    }

    // An empty message marks the row where a link is sent; the others name the refusal. A hyphen
    // after the @ makes the id invalid, and it gets the same refusal as a missing id.
    void paymentLink_data()
    {
        QTest::addColumn<QString>("upiId");
        QTest::addColumn<bool>("withGuest");
        QTest::addColumn<QString>("message");
        QTest::newRow("no guest") << "shop@okaxis" << false << PaymentModalModel::selectGuestFirst;
        QTest::newRow("no UPI id") << "" << true << PaymentModalModel::setUpiIdFirst;
        QTest::newRow("invalid UPI id") << "shop@ok-axis" << true << PaymentModalModel::setUpiIdFirst;
        QTest::newRow("sent") << "shop@okaxis" << true << QString();
    }

    void paymentLink()
    {
        QFETCH(QString, upiId);
        QFETCH(bool, withGuest);
        QFETCH(QString, message);
        // Both were built on the store that is about to be replaced, so they go first. The UPI id
        // is part of the deployment settings a store is built with, which is why the store from
        // init will not do.
        m_model.reset();
        m_checkout.reset();
        DeploymentSettings deployment = DeploymentSettings::load({});
        deployment.merchantUpiId = upiId;
        deployment.webAppHost = "https://pay.example";
        m_store = std::make_unique<PermissionTestStore>(deployment);
        m_cart = &m_store->context().services().get<CartNotifier>();
        signIn("owner1");
        makeModel();
        QTRY_VERIFY(m_model->canCreate());
        // The link asks for whole rupees: 250.5 becomes 251 both in the message and in the am
        // field.
        m_cart->addCartItem(cartLine("A", 250.5, 1));
        if (withGuest)
            m_model->selectGuest(guest());
        QSignalSpy messages(m_model.get(), &PaymentModalModel::message);
        QSignalSpy opened(m_model.get(), &PaymentModalModel::openExternally);
        m_model->sendPaymentLink();
        if (!message.isEmpty()) {
            QCOMPARE(messages.size(), 1);
            QCOMPARE(messages.at(0).at(0).toString(), message);
            QCOMPARE(opened.size(), 0);
            return;
        }
        QCOMPARE(opened.size(), 1);
        const QUrl url = opened.at(0).at(0).toUrl();
        QCOMPARE(url.host(), QString("wa.me"));
        QCOMPARE(url.path(), QString("/919876543210"));
        // Skips the five characters of "text=" and decodes once. The page link inside the message
        // has its own encoding, so %40 and %20 are still expected in it.
        const QString text = QUrl::fromPercentEncoding(url.query(QUrl::FullyEncoded).mid(5).toUtf8());
        QCOMPARE(text, QString("Hi Gita,\n\nYour bill amount is *Rs 251*.\n\nPay via UPI:\nClick here to pay:\n"
                               "https://pay.example/pay?pa=shop%40okaxis&am=251&pn=Spice%20Route&tn=Payment%20to%20Spice%20Route"
                               "\n\nThank you\n— Spice Route"));
    }
};

// A core application is enough: the waits need an event loop but no window.
QTEST_GUILESS_MAIN(TestPaymentModalModel)
#include "tst_payment_modal_model.moc"
