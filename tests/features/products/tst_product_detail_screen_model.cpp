/*
 * Tests the model behind the product page without a window, on a store made anew for each test and
 * opened as its owner. A test stores product p1, builds the model with page(), which waits for it
 * to load, then acts on it and compares its texts, its signals or the stock read from the
 * database. Writes finish after the call that starts them, so their results are waited for, and
 * spies are set up before that call so that no signal is missed.
 */
#include "core/data/db/app_field_value.h"
#include "features/permissions/permission_test_store.h"
#include "features/products/fake_catalogue_tools.h"
#include "features/products/screens/product_detail_screen_model.h"
#include "core/data/app_database.h"
#include "core/modules/service_set.h"

#include <QSignalSpy>
#include <QTest>

namespace {
// The price is fixed at 120, so the profits expected in prices() depend on the cost alone. An
// absent cost or threshold is not the same as 0, and the tables below test both.
ProductModel item(qint64 stock, std::optional<qint64> threshold, std::optional<double> cost = std::nullopt)
{
    ProductModel p;
    p.name = "Paneer Tikka";
    p.price = 120;
    p.purchasePrice = cost;
    p.stock = stock;
    p.lowStockAlert = threshold;
    p.unit = ProductUnit::piece;
    return p;
}
}

// The product detail page's model over a store of its own: what it shows of the item, the
// stock dialog's arithmetic and writes, and the delete.
class TestProductDetailScreenModel : public QObject
{
    Q_OBJECT

    std::unique_ptr<PermissionTestStore> m_store;
    // Handed to the models by address. It lives as long as the test object, longer than a page
    // made inside a test, and init() clears what it recorded.
    FakeProductEditor m_editor;

    // Returns the model even if the wait runs out, so a test on a product that never loads fails
    // at its own checks.
    std::unique_ptr<ProductDetailScreenModel> page(const QString& id = "p1")
    {
        auto model = std::make_unique<ProductDetailScreenModel>(m_store->context().services(), id, &m_editor);
        // A helper with a value cannot fail the test; the callers check what they need.
        QTest::qWaitFor([&] { return model->status() != ScreenModel::Status::Loading && model->resolved(); });
        return model;
    }

    void seed(const ProductModel& p) { m_store->seed("users/store1/products/p1", p.toFirestore()); }
    // Call it only for a product that has been seeded: the document's data is used without asking
    // whether it exists.
    qint64 storedStock()
    {
        return awaitTask(Database(m_store->context().database().cloudDatabase()).doc("users/store1/products/p1").get())
            .data()
            ->value("stock")
            .toLongLong();
    }

private slots:
    void init()
    {
        m_store = std::make_unique<PermissionTestStore>();
        m_store->openStore1AsOwner();
        m_editor.opened.clear();
    }
    void cleanup() { m_store.reset(); }

    void stockTable_data()
    {
        QTest::addColumn<qint64>("stock");
        // A QVariant, so that an invalid one can stand for a product without a threshold.
        QTest::addColumn<QVariant>("threshold");
        QTest::addColumn<bool>("low");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QString>("thresholdText");
        QTest::newRow("below the threshold") << qint64(3) << QVariant(qint64(5)) << true << "Low stock - Reorder soon" << "5 Piece";
        // Equal to the threshold already counts as low; the row with 6 against 5 is the first that
        // does not.
        QTest::newRow("at the threshold") << qint64(5) << QVariant(qint64(5)) << true << "Low stock - Reorder soon" << "5 Piece";
        QTest::newRow("out of stock") << qint64(0) << QVariant(qint64(5)) << true << "Out of stock!" << "5 Piece";
        // Only a stock of exactly 0 is called out of stock. Below zero the ordinary low-stock
        // warning is shown.
        QTest::newRow("negative") << qint64(-2) << QVariant(qint64(5)) << true << "Low stock - Reorder soon" << "5 Piece";
        QTest::newRow("above") << qint64(6) << QVariant(qint64(5)) << false << "" << "5 Piece";
        // Without a threshold there is no warning at all, not even at 0.
        QTest::newRow("no threshold") << qint64(0) << QVariant() << false << "" << "—";
    }
    void stockTable()
    {
        QFETCH(qint64, stock);
        QFETCH(QVariant, threshold);
        QFETCH(bool, low);
        QFETCH(QString, warning);
        QFETCH(QString, thresholdText);
        seed(item(stock, threshold.isValid() ? std::optional<qint64>(threshold.toLongLong()) : std::nullopt));
        auto model = page();
        QCOMPARE(model->status(), ScreenModel::Status::Ready);
        QCOMPARE(model->stockLow(), low);
        QCOMPARE(model->stockWarning(), warning);
        QCOMPARE(model->lowStockText(), thresholdText);
        QCOMPARE(model->stockText(), QString::number(stock) + " Piece");
    }

    void prices_data()
    {
        QTest::addColumn<QVariant>("cost");
        QTest::addColumn<bool>("hasCost");
        QTest::addColumn<QString>("perUnit");
        QTest::addColumn<bool>("perUnitGreen");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<bool>("percentGreen");
        // 120 - 80 = 40 per piece, and 40 / 80 = 50.0%. The percentage is taken on the cost; on
        // the price it would be 33.3%.
        QTest::newRow("cost 80") << QVariant(80.0) << true << "₹40" << true << "50.0%" << true;
        // The whole price is profit, but a percentage of a zero cost cannot be worked out, so a
        // dash is shown and it is not green.
        QTest::newRow("cost 0") << QVariant(0.0) << true << "₹120" << true << "-" << false;
        // 120 - 150 = -30, and -30 / 150 = -20.0%. The minus stands before the currency sign.
        QTest::newRow("cost above price") << QVariant(150.0) << true << "-₹30" << false << "-20.0%" << false;
        // Unlike a cost of 0, an absent cost leaves both profit texts empty.
        QTest::newRow("no cost") << QVariant() << false << "" << false << "" << false;
    }
    void prices()
    {
        QFETCH(QVariant, cost);
        QFETCH(bool, hasCost);
        QFETCH(QString, perUnit);
        QFETCH(bool, perUnitGreen);
        QFETCH(QString, percent);
        QFETCH(bool, percentGreen);
        seed(item(10, std::nullopt, cost.isValid() ? std::optional<double>(cost.toDouble()) : std::nullopt));
        auto model = page();
        QCOMPARE(model->title(), QString("Paneer Tikka"));
        QCOMPARE(model->unitLabel(), QString("Piece"));
        QCOMPARE(model->sellingPriceText(), QString("₹120"));
        QCOMPARE(model->hasCost(), hasCost);
        QCOMPARE(model->profitPerUnitText(), perUnit);
        QCOMPARE(model->profitPositive(), perUnitGreen);
        QCOMPARE(model->profitPercentText(), percent);
        QCOMPARE(model->profitPercentPositive(), percentGreen);
    }

    void removingMoreThanTheStockStopsAtZero()
    {
        // 4 - 10 would be -6, so the stored stock has to stop at 0.
        seed(item(4, 2));
        auto model = page();
        QSignalSpy adjusted(model.get(), &ProductDetailScreenModel::stockAdjusted);
        QVERIFY(model->adjustStock(false, "10"));
        QTRY_COMPARE(adjusted.size(), 1);
        QCOMPARE(storedStock(), qint64(0));
        // The message names the quantity asked for, 10, and not the 4 that were there to remove.
        QCOMPARE(model->snackBar()->text(), QString("Removed 10 Piece"));
        QCOMPARE(model->snackBar()->tone(), SnackBarTone::success);
        // The database holds 0 already. The page's own text is waited for separately, after the
        // clock has moved.
        m_store->clock().advance(std::chrono::seconds(5));
        QTRY_COMPARE(model->stockWarning(), QString("Out of stock!"));
    }

    void addingHasNoCeiling()
    {
        seed(item(999998, std::nullopt));
        auto model = page();
        QVERIFY(model->adjustStock(true, "5"));
        // 999998 + 5 passes a million, which would show up a cap on the stock.
        QTRY_COMPARE(storedStock(), qint64(1000003));
        QTRY_COMPARE(model->snackBar()->text(), QString("Added 5 Piece"));
    }

    void aSaleBetweenShowingAndConfirmSurvives()
    {
        seed(item(10, std::nullopt));
        auto model = page();
        QCOMPARE(model->stockText(), QString("10 Piece"));
        // A till sells 3 while the dialog is open; the page has not heard of it yet.
        QVariantMap sale;
        // An increment is applied to the stored value, so 10 becomes 7 without the page being
        // involved. The 5 added afterwards must then give 12; writing the shown 10 plus 5 would
        // store 15 and lose the sale.
        sale.insert("stock", AppFieldValue::increment(Database(m_store->context().database().cloudDatabase()), qint64(-3)));
        awaitTask(Database(m_store->context().database().cloudDatabase()).doc("users/store1/products/p1").update(sale));
        QVERIFY(model->adjustStock(true, "5"));
        QTRY_COMPARE(storedStock(), qint64(12));
    }

    void quantitiesThatDoNothing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("zero") << "0";
        QTest::newRow("negative") << "-3";
        QTest::newRow("decimal") << "2.5";
        QTest::newRow("letters") << "ten";
    }
    void quantitiesThatDoNothing()
    {
        QFETCH(QString, text);
        seed(item(4, std::nullopt));
        auto model = page();
        // The text is turned down by the call itself, so nothing is under way and the stock can be
        // read at once. Only a whole number above zero is accepted, and 2.5 is not rounded.
        QVERIFY(!model->adjustStock(true, text));
        QVERIFY(!model->busy());
        QCOMPARE(storedStock(), qint64(4));
    }

    void aRefusedAdjustmentShowsInRed()
    {
        seed(item(4, std::nullopt));
        // User, keys and member record are all changed before page(), so that the model is built
        // for the staff member and not for the owner signed in by init().
        m_store->user.uid = "member1";
        m_store->context().providers().setKeys({"store1", "member1", 0});
        m_store->seed("users/store1/members/member1", memberRecord(StoreRole::staff).toFirestore());
        auto model = page();
        QVERIFY(!model->canUpdate());
        QSignalSpy adjusted(model.get(), &ProductDetailScreenModel::stockAdjusted);
        // True although the update is not permitted: the quantity is valid, so the attempt starts,
        // and the refusal arrives later as an error in the snack bar. The success signal must stay
        // silent.
        QVERIFY(model->adjustStock(true, "5"));
        QTRY_VERIFY(!model->busy());
        QCOMPARE(adjusted.size(), 0);
        QCOMPARE(model->snackBar()->tone(), SnackBarTone::error);
        QVERIFY(!model->snackBar()->text().isEmpty());
        QCOMPARE(storedStock(), qint64(4));
    }

    void deleteLeavesThePage()
    {
        seed(item(4, std::nullopt));
        auto model = page();
        QVERIFY(model->deleteQuestion().startsWith("Are you sure you want to delete \"Paneer Tikka\"?\n\n"));
        QSignalSpy deleted(model.get(), &ProductDetailScreenModel::deleted);
        model->deleteProduct();
        QTRY_COMPARE(deleted.size(), 1);
        // This message goes to the shell's snack bar, whereas the stock messages use the model's
        // own, which belongs to the page being left.
        QCOMPARE(m_store->context().shellSnackBar().text(), QString("Product deleted"));
        m_store->clock().advance(std::chrono::seconds(5));
        // The model is still alive here and must notice that its product is gone. It turns Empty,
        // and its title falls back to the general one.
        QTRY_COMPARE(model->status(), ScreenModel::Status::Empty);
        QCOMPARE(model->title(), QString("Product Details"));
    }

    void aMissingItemIsNotFound()
    {
        // Nothing is seeded, so the model has to settle on Empty instead of loading on without
        // end.
        auto model = page("nothing");
        QCOMPARE(model->status(), ScreenModel::Status::Empty);
    }

    void editOpensTheEditorOnTheItem()
    {
        seed(item(4, std::nullopt));
        auto model = page();
        model->editProduct();
        QCOMPARE(m_editor.opened.size(), 1);
        // item() sets no id, so p1 must come from where the document is stored.
        QCOMPARE(m_editor.opened.first()->id, QString("p1"));
    }
};

QTEST_GUILESS_MAIN(TestProductDetailScreenModel)
#include "tst_product_detail_screen_model.moc"
