/*
 * Exercises the view-models for ingredients, vendors and wastage, along with the reading and
 * formatting of numbers they rest on, once for each store engine. init() opens the engine of the
 * current row over a fake clock, device storage and user, and page() builds a view-model on it and
 * waits until it has resolved. Tests act through the view-model, wait for signals or rows because
 * writes finish later through the event loop, and then often read the stored document directly.
 * Time moves when a test advances the clock, which decides the order and dates of entries.
 */
#include "app/app_context.h"
#include "core/data/demo/local_demo_database.h"
#include "features/products/models/stock_figures.h"
#include "core/utils/validators.h"
#include "core/utils/formatters.h"
#include "features/products/screens/ingredients_screen_model.h"
#include "features/products/screens/vendors_screen_model.h"
#include "features/products/screens/wastage_screen_model.h"
#include "support/cloud_test_setup.h"
#include "support/database_test_support.h"
#include "support/fake_clock.h"
#include "support/fake_signed_in_user.h"
#include "support/memory_key_value_store.h"
#include "support/store1_engines.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Microseconds since the epoch. A fixed start keeps times and their order the same in every run.
const Timestamp kStockStart = Timestamp::fromMicroseconds(1797304564000000);

// Builds the expected date from the fake clock with the application's own formatter, so a test
// that advances the clock has to call this afterwards.
QString today(const Clock& clock)
{
    return Formatters::dayMonthYear(clock.now());
}

// Joins title and amount, as in "Payment -₹400", so that one comparison checks the entries, their
// signs and their order.
QStringList titlesOf(const QList<SettlementRow>& rows)
{
    QStringList titles;
    for (const SettlementRow& row : rows)
        titles.append(row.title + QLatin1Char(' ') + row.amountText);
    return titles;
}
}

// The three stock pages' view-models on both engines: what their lists show, what their forms
// take and refuse, and what their writes leave in the store.
class TestStockScreens : public QObject
{
    Q_OBJECT

    FakeClock m_clock{kStockStart};
    // The device storage, the user and the clock above are handed to m_store, which is declared
    // last and therefore destroyed first.
    MemoryKeyValueStore m_device;
    FakeSignedInUser m_user;
    Store1Engines m_store;

    // Makes a new handle on every call, so it always refers to the engine that init() opened for
    // the current row.
    Database db() const { return Database(m_store.engine); }
    // Asks the store itself rather than a view-model, so it shows whether a refused form wrote
    // anything.
    qint64 count(const QString& path) { return awaitTask(db().collection(path).count().get()).count; }
    // Blocks until the answer is there. Tests that dereference the result at once rely on the
    // document existing.
    std::optional<QVariantMap> read(const QString& path) { return awaitTask(db().doc(path).get()).data(); }

    // Builds a view-model on the current engine and hands it to the test, whose local variable
    // destroys it before cleanup() closes the store.
    template <typename Model>
    std::unique_ptr<Model> page()
    {
        auto model = std::make_unique<Model>(m_store.context->services());
        // QTRY_VERIFY contains a bare return, which would not compile in a function that returns a
        // pointer, so it sits in a lambda without a result. After a timeout the failure is
        // recorded and the model is still returned.
        [&] { QTRY_VERIFY(model->resolved()); }();
        return model;
    }
    // Takes away both the user and the chosen store. Tests call it after page(), so the model has
    // resolved normally and its next write is the one to fail.
    void noStore()
    {
        m_user.uid.reset();
        m_store.context->activeStore().setChosenStoreId(std::nullopt);
    }
    void seedVendor(const QString& id, const QVariantMap& extra = {})
    {
        QVariantMap vendor{{"name", "Fresh Farms"}, {"balance", 0.0}, {"supplyItems", QVariantList{}},
                           {"createdAt", QVariant::fromValue(kStockStart)}};
        // insert() replaces a value already under the same key, so an entry in extra wins over the
        // default above.
        for (auto it = extra.begin(); it != extra.end(); ++it)
            vendor.insert(it.key(), it.value());
        awaitTask(db().doc("users/store1/vendors/" + id).set(vendor));
    }

private slots:
    // These rows apply to the whole class: QtTest runs each test function, and each of its data
    // rows, once per engine.
    void initTestCase_data() { Store1Engines::addEngineRows(); }
    void init() { m_store.openRowEngine(m_clock, kStockStart, m_device, m_user); }
    void cleanup() { m_store.close(); }

    // Blanks around the figure, a sign and an exponent are accepted; what remains must be a finite
    // decimal number in full. The value column is ignored where nothing is read.
    void readDecimal_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("reads");
        QTest::addColumn<double>("value");
        QTest::newRow("whole") << "12" << true << 12.0;
        QTest::newRow("blanks around") << "  0.5 " << true << 0.5;
        QTest::newRow("leading point") << ".5" << true << 0.5;
        QTest::newRow("negative") << "-3" << true << -3.0;
        QTest::newRow("exponent") << "1e3" << true << 1000.0;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("word") << "ten" << false << 0.0;
        QTest::newRow("not a number") << "NaN" << false << 0.0;
        QTest::newRow("infinity") << "Infinity" << false << 0.0;
        // The largest double is about 1.8e308, so this text overflows to infinity and is refused
        // like the word itself.
        QTest::newRow("too large to be finite") << "1e999" << false << 0.0;
        QTest::newRow("hexadecimal") << "0x10" << false << 0.0;
        // A comma is neither a decimal point nor a thousands separator here, which is also why
        // "1,000" is refused as a purchase further down.
        QTest::newRow("comma") << "1,5" << false << 0.0;
        QTest::newRow("trailing text") << "5kg" << false << 0.0;
    }
    void readDecimal()
    {
        QFETCH(QString, text);
        QFETCH(bool, reads);
        QFETCH(double, value);
        const std::optional<double> read = Validators::readDecimal(text);
        QCOMPARE(read.has_value(), reads);
        if (reads)
            QCOMPARE(*read, value);
    }

    // The two figures are treated differently. The price has to be a number of 0 or more,
    // otherwise the form is refused; the stock may be negative, and a text that is no number
    // counts as 0.
    void ingredientForm_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("stock");
        QTest::addColumn<QString>("price");
        QTest::addColumn<bool>("added");
        QTest::addColumn<double>("storedStock");
        QTest::newRow("blank name") << "   " << "5" << "40" << false << 0.0;
        QTest::newRow("price -1") << "Onion" << "5" << "-1" << false << 0.0;
        QTest::newRow("empty price") << "Onion" << "5" << "" << false << 0.0;
        QTest::newRow("word for a price") << "Onion" << "5" << "cheap" << false << 0.0;
        QTest::newRow("price 0") << "Onion" << "5" << "0" << true << 5.0;
        // The blanks around the name check trimming as well, since the stored row is expected to
        // read "Onion".
        QTest::newRow("stock that is no figure counts 0") << " Onion " << "lots" << "40" << true << 0.0;
        QTest::newRow("negative stock") << "Onion" << "-2.5" << "40" << true << -2.5;
    }
    void ingredientForm()
    {
        QFETCH(QString, name);
        QFETCH(QString, stock);
        QFETCH(QString, price);
        QFETCH(bool, added);
        QFETCH(double, storedStock);
        auto model = page<IngredientsScreenModel>();
        // The 4 is a position in the unit list, stored as "pieces" and shown as "pcs". The return
        // value tells at once whether the form was accepted, before the write is done.
        QCOMPARE(model->addIngredient(name, stock, 4, price), added);
        if (!added) {
            // A refused form must leave no document, and as there is no row to inspect the test
            // ends here.
            QCOMPARE(count("users/store1/ingredients"), qint64(0));
            return;
        }
        QTRY_COMPARE(model->shownIngredients().size(), 1);
        const IngredientRow row = model->shownIngredients().first();
        QCOMPARE(row.name, QString("Onion"));
        QCOMPARE(row.unitSymbol, QString("pcs"));
        const QVariantMap stored = *read("users/store1/ingredients/" + row.id);
        QVERIFY(row.id.startsWith("ing_"));
        QCOMPARE(stored.value("currentStock").toDouble(), storedStock);
        QCOMPARE(stored.value("minLevel").toDouble(), 0.0);
        QCOMPARE(stored.value("unit"), QVariant("pieces"));
        // The field has to exist and hold null; leaving it out would pass isNull() alone, hence
        // the contains() check.
        QVERIFY(stored.contains("vendorId") && stored.value("vendorId").isNull());
        // Stock at or below the minimum of 0 is low.
        QCOMPARE(row.low, storedStock <= 0);
    }

    // The label uses the short symbol and the choice list the full word, both looked up by the
    // same position.
    void priceLabelNamesTheChosenUnit()
    {
        QCOMPARE(IngredientsScreenModel::priceLabel(0), QString("Price per kg"));
        QCOMPARE(IngredientsScreenModel::priceLabel(4), QString("Price per pcs"));
        QCOMPARE(IngredientsScreenModel::unitLabels().at(4), QString("Pieces"));
    }

    // Stock is low at or below the minimum, which is 2 here. The comparison uses the exact figure,
    // while the text shows one decimal.
    void lowRule_data()
    {
        QTest::addColumn<double>("stock");
        QTest::addColumn<QString>("stockText");
        QTest::newRow("at the minimum") << 2.0 << "Stock: 2.0 kg ⚠️ LOW";
        QTest::newRow("below it") << 1.24 << "Stock: 1.2 kg ⚠️ LOW";
        // As a double 2.05 is slightly less than 2.05, so one decimal gives "2.0". The text looks
        // like the minimum, but the figure is above it and the mark must be missing.
        QTest::newRow("above it") << 2.05 << "Stock: 2.0 kg";
    }
    void lowRule()
    {
        QFETCH(double, stock);
        QFETCH(QString, stockText);
        // No unit is set, so the expected "kg" comes from the model's default.
        IngredientModel ingredient;
        ingredient.id = "ing_1";
        ingredient.currentStock = stock;
        ingredient.minLevel = 2;
        ingredient.costPerUnit = 40;
        const IngredientRow row = IngredientRow::of(ingredient);
        QCOMPARE(row.stockText, stockText);
        // The expected flag is taken from the expected text, so the flag and the visible mark
        // cannot drift apart.
        QCOMPARE(row.low, stockText.endsWith("LOW"));
        QCOMPARE(row.priceText, QString("₹40.0/kg"));
    }

    void stockUpdateReplacesTheFigure()
    {
        auto model = page<IngredientsScreenModel>();
        QVERIFY(model->addIngredient("Paneer", "4", 1, "300"));
        QTRY_COMPARE(model->shownIngredients().size(), 1);
        // The id is copied because the list is rebuilt after the update, and a reference into it
        // might not outlast that.
        const QString id = model->shownIngredients().first().id;
        QCOMPARE(model->stockDialogTitle(id), QString("Update Stock — Paneer"));
        QCOMPARE(model->currentStockText(id), QString("Current: 4.0 g"));
        QCOMPARE(model->stockInput(id), QString("4.0"));
        QCOMPARE(model->newStockLabel(id), QString("New Stock (g)"));
        // Unlike the form for a new ingredient, which takes an unreadable stock as 0, the update
        // refuses it and keeps the old figure.
        QVERIFY(!model->updateStock(id, ""));
        QVERIFY(!model->updateStock(id, "some"));
        // The new figure replaces the old one and is not added to it: 4 becomes -3, not 1.
        // Negative stock is accepted.
        QVERIFY(model->updateStock(id, "-3"));
        QTRY_COMPARE(model->shownIngredients().first().stockText, QString("Stock: -3.0 g ⚠️ LOW"));
        QCOMPARE(read("users/store1/ingredients/" + id)->value("currentStock").toDouble(), -3.0);
        model->deleteIngredient(id);
        // With the one ingredient deleted, the list falls back to its empty state and notice.
        QTRY_COMPARE(model->status(), ScreenModel::Status::Empty);
        QCOMPARE(model->notice(), QString("No ingredients yet"));
    }

    void ingredientWritesWithoutAStoreShowTheirError()
    {
        auto model = page<IngredientsScreenModel>();
        noStore();
        // The form itself is valid, so the call returns true. The missing store shows up later,
        // when the write fails and the snack bar reports it.
        QVERIFY(model->addIngredient("Onion", "1", 0, "20"));
        QTRY_COMPARE(model->snackBar()->text(), QString("No active store selected."));
    }

    // The sign of the balance says who owes: below 0 the vendor does, above 0 the user. The amount
    // is shown without a sign in whole rupees, so 599.5 becomes ₹600. At 0 the list has no
    // caption, but the detail view says "settled".
    void vendorRows_data()
    {
        QTest::addColumn<double>("balance");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<int>("owing");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("detailCaption");
        QTest::newRow("they owe") << -250.0 << "₹250" << -1 << "they owe" << "they owe";
        QTest::newRow("settled") << 0.0 << "₹0" << 0 << "" << "settled";
        QTest::newRow("you owe, rounded") << 599.5 << "₹600" << 1 << "you owe" << "you owe";
    }
    void vendorRows()
    {
        QFETCH(double, balance);
        QFETCH(QString, amount);
        QFETCH(int, owing);
        QFETCH(QString, caption);
        QFETCH(QString, detailCaption);
        // Name, phone and supply items stay unset, which brings out the fallbacks: "?" for the
        // initial, "No phone" and "General".
        VendorModel vendor;
        vendor.id = "vendor_1";
        vendor.balance = balance;
        // Built from a local date and time at mid-morning. The text puts the day before the month
        // without leading zeros, so 5 March reads 5/3/2025.
        vendor.createdAt = Timestamp::fromDateTime(QDateTime(QDate(2025, 3, 5), QTime(10, 0)));
        const VendorRow row = VendorRow::of(vendor);
        QCOMPARE(row.amountText, amount);
        QCOMPARE(row.owing, owing);
        QCOMPARE(row.caption, caption);
        QCOMPARE(row.detailCaption, detailCaption);
        QCOMPARE(row.initial, QString("?"));
        QCOMPARE(row.subtitle, QString("No phone | General"));
        QCOMPARE(row.addedText, QString("Added 5/3/2025"));
    }

    // The checks return the error text, and an empty text means valid. The email is optional and
    // is trimmed first; "sales@farms" fails because nothing like ".in" follows the domain.
    void vendorChecks()
    {
        QCOMPARE(VendorsScreenModel::nameError("   "), QString("Vendor name is required"));
        QCOMPARE(VendorsScreenModel::nameError("Fresh Farms"), QString());
        QCOMPARE(VendorsScreenModel::emailError(""), QString());
        QCOMPARE(VendorsScreenModel::emailError("  "), QString());
        QCOMPARE(VendorsScreenModel::emailError("sales@farms"), QString("Enter a valid email address"));
        QCOMPARE(VendorsScreenModel::emailError(" sales@farms.in "), QString());
    }

    void addingAVendorKeepsTheTypedSupplyItem()
    {
        auto model = page<VendorsScreenModel>();
        QSignalSpy added(model.get(), &VendorsScreenModel::vendorAdded);
        // " Oil " is still in the input field and not yet in the list of items. It is trimmed and
        // added after "Rice", so an item typed but not confirmed is not lost.
        model->addVendor(" Fresh Farms ", "98765 43210", "", "  ", {"Rice"}, " Oil ");
        // saving() is true as soon as the call returns and drops again once the write has ended.
        QVERIFY(model->saving());
        QTRY_COMPARE(added.count(), 1);
        QVERIFY(!model->saving());
        QTRY_COMPARE(model->shownVendors().size(), 1);
        const VendorRow row = model->shownVendors().first();
        QCOMPARE(row.name, QString("Fresh Farms"));
        QCOMPARE(row.initial, QString("F"));
        QCOMPARE(row.subtitle, QString("98765 43210 | Rice, Oil"));
        const QVariantMap stored = *read("users/store1/vendors/" + row.id);
        // Optional fields left empty or blank are stored as null, not as empty text.
        QVERIFY(stored.value("email").isNull());
        QVERIFY(stored.value("address").isNull());
        QCOMPARE(stored.value("balance").toDouble(), 0.0);
    }

    // A failed write ends saving() and fills addError(), and vendorAdded stays silent, so whoever
    // closes the sheet on that signal leaves it open.
    void aRefusedVendorShowsItsErrorInTheSheet()
    {
        auto model = page<VendorsScreenModel>();
        noStore();
        QSignalSpy added(model.get(), &VendorsScreenModel::vendorAdded);
        model->addVendor("Fresh Farms", "", "", "", {}, "");
        QTRY_VERIFY(!model->saving());
        QCOMPARE(model->addError(), QString("Failed to add vendor: No active store selected."));
        QCOMPARE(added.count(), 0);
    }

    // A purchase raises the balance and a payment lowers it: 0 + 1000 - 400 = 600, shown as "you
    // owe".
    void purchaseThenPaymentShowInTheSheet()
    {
        seedVendor("vendor_1");
        auto model = page<VendorsScreenModel>();
        QTRY_COMPARE(model->shownVendors().size(), 1);
        model->openVendor("vendor_1");
        // The history is loaded when the vendor is opened, so its emptiness means something only
        // after loading has ended.
        QTRY_VERIFY(!model->historyLoading());
        QVERIFY(model->shownHistory().isEmpty());
        QSignalSpy recorded(model.get(), &VendorsScreenModel::recorded);
        // Amounts that are no figure above 0 do nothing.
        for (const char* amount : {"0", "-5", "ten", ""})
            model->recordPurchase(amount, "");
        // None of the refused amounts may leave the model recording, since that would block the
        // valid purchase below.
        QVERIFY(!model->recording());
        model->recordPurchase("1,000", "");
        QVERIFY(!model->recording());

        model->recordPurchase("1000", " INV-7 ");
        QTRY_COMPARE(recorded.count(), 1);
        QCOMPARE(model->snackBar()->text(), QString("Purchase of ₹1000 recorded"));
        // Moves time on so that the payment is dated after the purchase and comes first in the
        // history, which lists the newest entry on top.
        m_clock.advance(std::chrono::seconds(60));
        model->recordPayment("400", "");
        QTRY_COMPARE(recorded.count(), 2);
        QCOMPARE(model->snackBar()->text(), QString("Payment of ₹400 recorded"));

        QTRY_COMPARE(titlesOf(model->shownHistory()), (QStringList{"Payment -₹400", "Purchase +₹1000"}));
        // The trimmed note follows the date after a bar; without a note the bar is left out too,
        // as the next check shows.
        QCOMPARE(model->shownHistory().at(1).subtitle, today(m_clock) + " | INV-7");
        QCOMPARE(model->shownHistory().at(0).subtitle, today(m_clock));
        // The history has two entries, but this list leaves out the payment.
        QCOMPARE(model->shownPurchases().size(), 1);
        QCOMPARE(model->shownPurchases().first().rupees, QString("₹1000"));
        QTRY_COMPARE(model->shownVendors().first().amountText, QString("₹600"));
        QCOMPARE(model->shownVendors().first().caption, QString("you owe"));
        // The sheet's header keeps the vendor as it was when it opened.
        QCOMPARE(model->selected()->amountText, QString("₹0"));
    }

    // The second call comes before the event loop has run, while the first is still being
    // recorded, and is dropped. Booking both would leave two settlements and a balance of 500.
    void aDoublePressBooksOnce()
    {
        seedVendor("vendor_1");
        auto model = page<VendorsScreenModel>();
        QTRY_COMPARE(model->shownVendors().size(), 1);
        model->openVendor("vendor_1");
        QSignalSpy recorded(model.get(), &VendorsScreenModel::recorded);
        model->recordPurchase("250", "");
        model->recordPurchase("250", "");
        QTRY_COMPARE(recorded.count(), 1);
        // The wait above ends with the first booking, so a second one gets 20 ms to appear before
        // the settlements are counted.
        QTest::qWait(20);
        QCOMPARE(count("users/store1/vendorSettlements"), qint64(1));
        QCOMPARE(read("users/store1/vendors/vendor_1")->value("balance").toDouble(), 250.0);
    }

    // On the cloud engine the purchase is made with the link cut, so the entry must show before
    // the store has confirmed it. The other engine has no link and finishes after the shared
    // checks.
    void anOfflinePurchaseShowsFirstAtOnceDatedToday()
    {
        seedVendor("vendor_1");
        auto model = page<VendorsScreenModel>();
        QTRY_COMPARE(model->shownVendors().size(), 1);
        model->openVendor("vendor_1");
        QSignalSpy recorded(model.get(), &VendorsScreenModel::recorded);
        model->recordPayment("100", "");
        QTRY_COMPARE(recorded.count(), 1);
        // Thirty hours put the purchase on a later day than the payment, so its date text can be
        // right only if the current time was used.
        m_clock.advance(std::chrono::hours(30));
        if (m_store.cloud)
            m_store.cloud->link->cut();
        model->recordPurchase("1000", "offline");
        // Shown at once, above the earlier entry, dated by the device while the store's time is pending.
        QTRY_COMPARE(titlesOf(model->shownHistory()), (QStringList{"Purchase +₹1000", "Payment -₹100"}));
        QCOMPARE(model->shownHistory().first().subtitle, today(m_clock) + " | offline");
        QCOMPARE(model->shownPurchases().size(), 1);
        if (!m_store.cloud)
            return;
        // The dialog waits for the store, its buttons held.
        QVERIFY(model->recording());
        // The count is still the one from the payment: recorded is not emitted for an entry that
        // the store has not confirmed.
        QCOMPARE(recorded.count(), 1);
        m_store.cloud->link->restore();
        m_clock.advance(std::chrono::seconds(60));   // the longest wait between two tries
        QTRY_COMPARE(recorded.count(), 2);
        QVERIFY(!model->recording());
        // Once the store has confirmed the purchase, the entry must neither move nor appear twice.
        QCOMPARE(titlesOf(model->shownHistory()), (QStringList{"Purchase +₹1000", "Payment -₹100"}));
    }

    // Deleting the vendor removes the vendor document but not the bookings, so the one settlement
    // is still counted at the end.
    void deletingAVendorClosesItsSheetAndKeepsItsSettlements()
    {
        seedVendor("vendor_1");
        auto model = page<VendorsScreenModel>();
        QTRY_COMPARE(model->shownVendors().size(), 1);
        model->openVendor("vendor_1");
        QSignalSpy recorded(model.get(), &VendorsScreenModel::recorded);
        model->recordPurchase("80", "");
        QTRY_COMPARE(recorded.count(), 1);
        // Watches for the signal that follows a finished deletion. The snack bar names the vendor,
        // so its name has to be kept until then.
        QSignalSpy deleted(model.get(), &VendorsScreenModel::vendorDeleted);
        model->deleteSelected();
        QTRY_COMPARE(deleted.count(), 1);
        QCOMPARE(model->snackBar()->text(), QString("Fresh Farms deleted"));
        QTRY_COMPARE(model->status(), ScreenModel::Status::Empty);
        QCOMPARE(model->notice(), QString("No vendors yet"));
        QCOMPARE(count("users/store1/vendorSettlements"), qint64(1));
    }

    // The quantity has to be above 0, stricter than an ingredient's price, where 0 is allowed. A
    // name made of blanks counts as missing, and one message covers both fields.
    void wastageValidation_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("quantity");
        QTest::newRow("quantity 0") << "Paneer" << "0";
        QTest::newRow("negative quantity") << "Paneer" << "-1";
        QTest::newRow("word for a quantity") << "Paneer" << "some";
        QTest::newRow("empty quantity") << "Paneer" << "";
        QTest::newRow("blank name") << "  " << "2";
    }
    void wastageValidation()
    {
        QFETCH(QString, name);
        QFETCH(QString, quantity);
        auto model = page<WastageScreenModel>();
        // The refusal happens inside the call, so message and flag can be compared at once,
        // without waiting.
        model->logWastage(name, quantity, "50", "", 0);
        QCOMPARE(model->snackBar()->text(), QString("Name and quantity are required"));
        QVERIFY(!model->submitting());
        QCOMPARE(count("users/store1/wastage"), qint64(0));
    }

    void loggedWastageShowsFirstWithItsFigures()
    {
        auto model = page<WastageScreenModel>();
        QTRY_COMPARE(model->status(), ScreenModel::Status::Empty);
        QCOMPARE(model->notice(), QString("No wastage recorded"));
        QCOMPARE(WastageScreenModel::reasonChoices().first(), QString("📅 Expired"));
        QSignalSpy logged(model.get(), &WastageScreenModel::logged);
        // The last argument is a position in the reasons: 0 is Expired, 1 Spoiled and 4 Other. An
        // empty cost is stored as 0 and a blank note as null.
        model->logWastage(" Paneer ", "2", "", " ", 1);
        QVERIFY(model->submitting());
        QTRY_COMPARE(logged.count(), 1);
        QCOMPARE(model->snackBar()->text(), QString("Wastage logged ✓"));
        // Five minutes make "Milk" the newer entry, which is therefore listed first.
        m_clock.advance(std::chrono::minutes(5));
        model->logWastage("Milk", "0.5", "30.6", "sour", 4);
        QTRY_COMPARE(logged.count(), 2);
        QTRY_COMPARE(model->shownEntries().size(), 2);
        const WastageRow milk = model->shownEntries().at(0);
        const WastageRow paneer = model->shownEntries().at(1);
        QCOMPARE(milk.subtitle, "Other • 0.5 kg • " + today(m_clock));
        // The cost is shown in whole rupees, so 30.6 becomes ₹31.
        QCOMPARE(milk.costText, QString("₹31"));
        QCOMPARE(milk.emoji, QString("📝"));
        QCOMPARE(paneer.subtitle, "Spoiled • 2.0 kg • " + today(m_clock));
        QCOMPARE(paneer.costText, QString("₹0"));
        const QVariantMap stored = *read("users/store1/wastage/" + paneer.id);
        QCOMPARE(stored.value("estimatedCost").toDouble(), 0.0);
        QVERIFY(stored.value("notes").isNull());
        QCOMPARE(stored.value("ingredientId"), QVariant(""));
        QCOMPARE(stored.value("unit"), QVariant("kg"));
    }

    // The list stops at the newest 50. Of the entries 00 to 59 that leaves 59 down to 10, and the
    // ten oldest drop out.
    void fiftyOfSixtyAreListed()
    {
        WriteBatch batch = db().batch();
        for (int i = 0; i < 60; ++i) {
            WastageModel entry;
            entry.id = QStringLiteral("wastage_%1").arg(i, 2, 10, QLatin1Char('0'));
            entry.ingredientName = "Rice";
            entry.quantity = 1;
            // Each entry is one second, or 1000000 microseconds, later than the one before, so the
            // order by date is unambiguous.
            entry.date = Timestamp::fromMicroseconds(kStockStart.microsecondsSinceEpoch() + i * 1000000LL);
            entry.createdAt = entry.date;
            batch.set(db().doc("users/store1/wastage/" + entry.id), entry.toFirestore());
        }
        // All sixty entries are written in one commit and awaited before the page is built, so the
        // model never sees part of them.
        awaitTask(batch.commit());
        auto model = page<WastageScreenModel>();
        QTRY_COMPARE(model->shownEntries().size(), 50);
        QCOMPARE(model->shownEntries().first().id, QString("wastage_59"));
        QCOMPARE(model->shownEntries().last().id, QString("wastage_10"));
    }

    // The wastage page reports a failed write in the snack bar, unlike the vendor sheet with its
    // own error text. logged is not emitted, so nothing tells the sheet to close.
    void aRefusedWastageKeepsTheSheet()
    {
        auto model = page<WastageScreenModel>();
        noStore();
        QSignalSpy logged(model.get(), &WastageScreenModel::logged);
        model->logWastage("Paneer", "1", "10", "", 0);
        QTRY_VERIFY(!model->submitting());
        QCOMPARE(model->snackBar()->text(), QString("Failed to log wastage: No active store selected."));
        QCOMPARE(logged.count(), 0);
    }

    // The text has the fewest digits that read back as the same double, with at least one decimal.
    // 0.1 + 0.2 is not the double nearest to 0.3 and needs all 17 digits, while 2 becomes "2.0".
    void shortestDecimal_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 2.0 << "2.0";
        QTest::newRow("half") << 0.5 << "0.5";
        QTest::newRow("long fraction") << 0.1 + 0.2 << "0.30000000000000004";
        QTest::newRow("negative") << -1.25 << "-1.25";
    }
    void shortestDecimal()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(StockFigures::shortestDecimal(value), text);
    }
};

// View-models are tested without any widgets, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(TestStockScreens)
#include "tst_stock_screens.moc"
