// One press books once, in the demo restaurant's real shell: a vendor's "Record" and "Pay", the stock
// dialog's "Confirm", the table form's "Add Table", the expense form's "Save Expense", the
// product editor's submit and the phone till's "COMPLETE BILL" pressed twice in one turn of the
// event loop write once, and the button takes no press from the first one on.
#include "app/app_context_parts.h"
#include "core/data/db/database.h"
#include "features/products/screens/product_detail_screen_model.h"
#include "features/products/screens/vendors_screen_model.h"
#include "host/quick_items.h"
#include "support/demo_shell_window.h"

#include <QQuickItem>
#include <QTest>

// Each test opens the demo shell in its own window, brings up a form and presses its button, then
// reads the outcome from the database instead of trusting the screen. It notes a document count or
// a field's value beforehand, waits for the change to arrive, and looks again 50 ms later so that
// a late second write still shows. The fixture is shared by the tests, and its init and cleanup
// run around each of them, so a test takes its own starting numbers and relies on no fixed ones.
class TestOnePress : public QObject
{
    Q_OBJECT

    DemoShellFixture m_page;

    Database db() const { return m_page.demo().database().database(); }
    static QString store() { return QStringLiteral("users/") + QString::fromLatin1(DemoShellSources::storeId); }
    // Asks the collection itself, not a model's list, so a document that the screen has not caught
    // up with is still counted.
    qint64 count(const QString& path) { return awaitTask(db().collection(path).count().get()).count; }
    // A missing document reads as an empty map, so a number taken from it is 0 and the comparison
    // that follows fails, not the read.
    QVariantMap read(const QString& path) { return awaitTask(db().doc(path).get()).data().value_or(QVariantMap()); }

    // Typed into the text field at or inside `field`, as a person types.
    static void type(DemoShellWindow& shell, QQuickItem* field, const QString& text)
    {
        // The field itself wins if it is a text field. Otherwise the loop keeps the first text
        // field found inside it, and once input is set later ones are passed over.
        QQuickItem* input = field->inherits("QQuickTextField") ? field : nullptr;
        for (QQuickItem* child : field->findChildren<QQuickItem*>()) {
            if (!input && child->inherits("QQuickTextField"))
                input = child;
        }
        // A failed check in this helper leaves only the helper: the failure is recorded, but the
        // calling test goes on with its next line.
        QVERIFY(input);
        shell.click(input);
        // Keys are sent to the window, which passes them to the item with active focus, so typing
        // before the focus arrives would lose them.
        QTRY_VERIFY(input->hasActiveFocus());
        // Emptied first because keys add to what is there: a field that opened with 0 would end as
        // 077 or 770 instead of 77.
        input->setProperty("text", QString());
        for (const QChar key : text)
            QTest::keyClick(&shell.view, key.toLatin1());
        // Shows up a validator or a length limit that swallowed some of the keys.
        QCOMPARE(input->property("text").toString(), text);
    }

    // Two presses of `button` with no turn of the event loop between them.
    static void pressTwice(DemoShellWindow& shell, QQuickItem* button)
    {
        // The point is worked out once, before the first press. If that press moves or closes
        // something, the second still lands on the same spot.
        const QPoint at = shell.centreOf(button);
        QTest::mouseClick(&shell.view, Qt::LeftButton, {}, at);
        QTest::mouseClick(&shell.view, Qt::LeftButton, {}, at);
    }

    // Two presses of `button` add one document to `collection`, which held `before`, and no
    // second one comes after.
    void pressTwiceAddsOne(DemoShellWindow& shell, QQuickItem* button, const QString& collection, qint64 before)
    {
        pressTwice(shell, button);
        // With 12 documents before, this wait ends at 13. The pause after it gives a write started
        // by the second press time to land, and the last comparison would then read 14. Without
        // the pause the test could end too early to see it.
        QTRY_COMPARE(count(collection), before + 1);
        QTest::qWait(50);
        QCOMPARE(count(collection), before + 1);
    }

private slots:
    // QtTest calls the slots of this class and not those of a member, so the fixture's three steps
    // are passed on by hand.
    void initTestCase() { m_page.initTestCase(); }
    void init() { m_page.init(); }
    void cleanup() { m_page.cleanup(); }

    // A purchase raises what is owed to the vendor, a payment lowers it.
    void aVendorSettlementRecordsOnce_data()
    {
        QTest::addColumn<QString>("opener");
        QTest::addColumn<QString>("confirmText");
        // Signed change of the balance. Both rows enter the same 250, and only the sign tells a
        // purchase from a payment.
        QTest::addColumn<double>("owedChange");
        QTest::newRow("Record") << "recordPurchaseButton" << "Record" << 250.0;
        QTest::newRow("Pay") << "recordPaymentButton" << "Pay" << -250.0;
    }
    // Runs once for each row and checks two records of the same booking, the number of settlements
    // and the vendor's balance, since either could be doubled without the other.
    void aVendorSettlementRecordsOnce()
    {
        QFETCH(QString, opener);
        QFETCH(QString, confirmText);
        QFETCH(double, owedChange);
        DemoShellWindow shell(m_page.demo(), QStringLiteral("/billing"), {1280, 1400});
        QVERIFY(QTest::qWaitForWindowExposed(&shell.view));
        VendorsScreenModel* model = shell.openFromShell<VendorsScreenModel>("Vendors", "/vendors");
        QVERIFY(model);
        QTRY_VERIFY(!model->shownVendors().isEmpty());
        // A copy of the row, because its id is still needed after the write, when the model may
        // have rebuilt its list.
        const VendorRow vendor = model->shownVendors().first();
        const double balance = read(store() + "/vendors/" + vendor.id).value("balance").toDouble();
        const qint64 settlements = count(store() + "/vendorSettlements");

        QQuickItem* card = nullptr;
        // The assignment sits inside the macro, so each poll looks the card up again. While it
        // does not exist yet, the && keeps isVisible() from being called on null.
        QTRY_VERIFY((card = shell.named(QStringLiteral("vendorCard"))) && card->isVisible());
        shell.click(card);
        QQuickItem* record = nullptr;
        QTRY_VERIFY((record = shell.named(opener)) && record->isVisible() &&
                    record->isEnabled());
        // A Qt Quick popup reports opened only when its enter transition is over, so the button
        // has stopped moving when it is clicked.
        QTRY_VERIFY(shell.object(QStringLiteral("vendorDetailSheet"))->property("opened").toBool());
        shell.click(record);
        QObject* dialog = shell.object(QStringLiteral("recordDialog"));
        QTRY_VERIFY(dialog && dialog->property("opened").toBool());
        shell.named(QStringLiteral("amountInput"))->setProperty("text", QStringLiteral("250"));
        QQuickItem* confirm = shell.named(QStringLiteral("confirmRecordButton"));
        // Has to hold before the presses. A button that was disabled all along would also pass the
        // check for a disabled button after them.
        QVERIFY(confirm->isEnabled());
        QCOMPARE(confirm->property("text").toString(), confirmText);

        pressTwice(shell, confirm);
        // Checked at once, without a waiting macro: the button must be off as soon as the presses
        // are done, not some time after the write.
        QVERIFY(!confirm->isEnabled());
        QTRY_VERIFY(!dialog->property("visible").toBool());
        QTRY_COMPARE(read(store() + "/vendors/" + vendor.id).value("balance").toDouble(), balance + owedChange);
        QTest::qWait(50);
        // From a balance of 1000, "Record" must leave 1250 and "Pay" 750. A second booking would
        // give 1500 or 500, and two settlements more instead of one.
        QCOMPARE(count(store() + "/vendorSettlements"), settlements + 1);
        QCOMPARE(read(store() + "/vendors/" + vendor.id).value("balance").toDouble(), balance + owedChange);
    }

    // A form reached from the shell's entry, filled in one field and saved with two presses.
    void aFormSavesOnce_data()
    {
        // Each row is one path through the shell: entry and location lead to the screen, opener
        // shows the form, typed goes into field, save is pressed twice, and collection is where
        // the new document is counted.
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("opener");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("save");
        QTest::addColumn<QString>("collection");
        QTest::newRow("Add Table") << "Tables" << "/tables" << "addTableButton" << "numberField" << "77" << "saveButton"
                                   << "tables";
        QTest::newRow("Save Expense") << "Bills" << "/bills" << "addExpenseButton" << "expenseAmount" << "120"
                                      << "expenseSave" << "expenses";
        QTest::newRow("Add Product") << "Menu" << "/products" << "addButton" << "itemName" << "Paneer" << "submitProduct"
                                     << "products";
    }
    // Only one field is filled, so a row works only for a form whose other fields can be saved as
    // they open.
    void aFormSavesOnce()
    {
        QFETCH(QString, entry);
        QFETCH(QString, location);
        QFETCH(QString, opener);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, save);
        QFETCH(QString, collection);
        DemoShellWindow shell(m_page.demo(), QStringLiteral("/billing"), {1280, 900});
        QVERIFY(QTest::qWaitForWindowExposed(&shell.view));
        // Asked for as a plain QObject, because the rows lead to screens with different models and
        // the test only needs to know that one opened.
        QVERIFY(shell.openFromShell<QObject>(entry, location));
        const QString records = store() + "/" + collection;
        const qint64 before = count(records);
        QQuickItem* open = nullptr;
        QTRY_VERIFY((open = shell.named(opener)) && open->isVisible());
        shell.click(open);
        QQuickItem* button = nullptr;
        // The save button is expected to be enabled on the untouched form too. It is waited for
        // again after typing, since the text may change that.
        QTRY_VERIFY((button = shell.named(save)) && button->isVisible() && button->isEnabled());
        // A sheet that slides in is filled once it stands in the window.
        QVERIFY(settledMiddle(&shell.view, button));
        type(shell, shell.named(field), typed);
        QTRY_VERIFY(button->isEnabled());

        // The demo's product write may land before the second press: the count tells.
        pressTwiceAddsOne(shell, button, records, before);
    }

    // Runs the till in a window 400 wide, the phone size, and goes through the whole sale:
    // product, pay, cash, complete. What is counted is the bills in the store.
    void aPhoneSaleIsBilledOnce()
    {
        DemoShellWindow shell(m_page.demo(), QStringLiteral("/billing"), {400, 800});
        QVERIFY(QTest::qWaitForWindowExposed(&shell.view));
        const QString bills = store() + "/bills";
        const qint64 before = count(bills);
        QQuickItem* grid = nullptr;
        QQuickItem* product = nullptr;
        // The product is reached through the grid's current item. The cast gives null while the
        // grid has none, so the poll goes on until a product is there to click.
        QTRY_VERIFY((grid = shell.named(QStringLiteral("billingProductGrid"))) &&
                    (product = grid->property("currentItem").value<QQuickItem*>()) && product->isVisible());
        shell.click(product);
        QQuickItem* pay = nullptr;
        QTRY_VERIFY((pay = shell.named(QStringLiteral("payButton"))) && pay->isVisible() && pay->isEnabled());
        shell.click(pay);
        QQuickItem* cash = nullptr;
        QTRY_VERIFY((cash = shell.named(QStringLiteral("method_cash"))) && cash->isVisible());
        // The method button can be visible while the modal is still moving, so the click waits for
        // the modal to be fully open.
        QTRY_VERIFY(shell.object(QStringLiteral("paymentModal"))->property("opened").toBool());
        shell.click(cash);
        QQuickItem* complete = nullptr;
        QTRY_VERIFY((complete = shell.named(QStringLiteral("completeBill"))) && complete->isVisible() && complete->isEnabled());

        pressTwiceAddsOne(shell, complete, bills, before);
    }

    // The product's own page has no link on the desktop's screens: the test opens it by its address.
    void aStockRemovalTakesItsQuantityOnce()
    {
        DemoShellWindow shell(m_page.demo(), QStringLiteral("/billing"), {1280, 900});
        const QString products = store() + "/products";
        QString id;
        qint64 stock = 0;
        // Polled, because the test needs at least one product to work on and takes the first one
        // listed.
        QTRY_VERIFY(count(products) > 0);
        const QList<DocumentSnapshot> listed = awaitTask(db().collection(products).get()).docs();
        QVERIFY(!listed.isEmpty());
        id = listed.first().id();
        // A known stock, well above the 10 removed. One removal leaves 40 and two leave 30,
        // whereas a small stock could stop at zero and hide the second.
        stock = 50;
        QVariantMap stocked;
        stocked.insert("stock", stock);
        awaitTask(db().doc(products + "/" + id).update(stocked));
        shell.router.go(QStringLiteral("/product/") + id);
        ProductDetailScreenModel* model = nullptr;
        // The page on show may still be the previous one. Its model does not cast to this type and
        // gives null, so the poll ends only on the product page, and only once its product has
        // loaded.
        QTRY_VERIFY(shell.page() && (model = shell.page()->property("viewModel").value<ProductDetailScreenModel*>()) &&
                    model->product());
        QQuickItem* adjust = nullptr;
        QTRY_VERIFY((adjust = shell.named(QStringLiteral("adjustStockButton"))) && adjust->isVisible());
        shell.click(adjust);
        QObject* dialog = shell.object(QStringLiteral("stockDialog"));
        QTRY_VERIFY(dialog && dialog->property("opened").toBool());
        // The dialog names the stock it changes.
        QCOMPARE(shell.named(QStringLiteral("currentStockLine"))->property("text").toString(),
                 QStringLiteral("Current stock: ") + model->stockText());
        // Proves that the page shows the 50 just stored and not the stock the demo came with.
        QVERIFY(model->stockText().startsWith(QString::number(stock)));
        // The direction has to be chosen as well as the quantity: the expected stock - 10 holds
        // only for a removal.
        shell.click(shell.showing(QStringLiteral("Remove")));
        shell.named(QStringLiteral("quantityField"))->setProperty("text", QStringLiteral("10"));
        QQuickItem* confirm = shell.named(QStringLiteral("confirmStockButton"));
        QTRY_VERIFY(confirm->isEnabled());

        pressTwice(shell, confirm);
        QVERIFY(!confirm->isEnabled());
        QTRY_VERIFY(!dialog->property("visible").toBool());
        // 50 becomes 40. The same comparison after the pause would read 30 if the second press had
        // been booked as well.
        QTRY_COMPARE(read(products + "/" + id).value("stock").toLongLong(), stock - 10);
        QTest::qWait(50);
        QCOMPARE(read(products + "/" + id).value("stock").toLongLong(), stock - 10);

        // The delete dialog, opened from the page's menu, names the product on show.
        shell.click(shell.named(QStringLiteral("actionsMenuButton")));
        QQuickItem* remove = nullptr;
        // The entry is searched for by type and text, so a button with the same word is passed
        // over, and the visibility check makes the poll wait until the menu is open.
        QTRY_VERIFY((remove = shell.find([](QQuickItem* item) {
                         return item->isVisible() && item->inherits("QQuickMenuItem") &&
                                item->property("text").toString() == QLatin1String("Delete");
                     })));
        shell.click(remove);
        QQuickItem* question = nullptr;
        QTRY_VERIFY((question = shell.named(QStringLiteral("deleteQuestion"))) && question->isVisible());
        // Only the beginning is compared, as the question goes on after it. The full text is
        // printed if the check fails.
        QVERIFY2(question->property("text").toString().startsWith("Are you sure you want to delete \"" + model->title() + "\"?"),
                 qPrintable(question->property("text").toString()));
        // "Product Details" is the title a model gives when it has no product, so this makes sure
        // that the question above names a real one.
        QVERIFY(model->title() != QLatin1String("Product Details"));
    }
};

// The window and the clicks need a GUI application object, which QTEST_GUILESS_MAIN would not
// create.
QTEST_MAIN(TestOnePress)
#include "tst_one_press.moc"
