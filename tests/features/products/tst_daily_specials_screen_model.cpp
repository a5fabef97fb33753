/*
 * Exercises the daily-specials list against documents seeded into a fresh store, and checks each
 * change by reading the product back from the cloud database. screen() builds the model and waits
 * for its first load; the cases then call the switch or the delete and wait for the write with the
 * QTRY macros. The store's clock is moved by hand where a poll or a change time matters.
 */
#include "core/data/db/app_field_value.h"
#include "features/permissions/permission_test_store.h"
#include "features/products/screens/daily_specials_screen_model.h"
#include "core/data/app_database.h"
#include "core/modules/service_set.h"

#include <QTest>

// The daily-specials screen's model over a store of its own: the list and its subtitles, the
// switch that writes only the flag and the change time, the delete, and refusals.
class TestDailySpecialsScreenModel : public QObject
{
    Q_OBJECT

    std::unique_ptr<PermissionTestStore> m_store;

    // A missing document reads as an empty map, which is how the delete case sees that the product
    // is gone.
    QVariantMap stored(const QString& id)
    {
        return awaitTask(Database(m_store->context().database().cloudDatabase()).doc("users/store1/products/" + id).get())
            .data()
            .value_or(QVariantMap());
    }

    // Waits until the list has loaded and the model is resolved, so the cases can read products
    // and permissions at once.
    std::unique_ptr<DailySpecialsScreenModel> screen()
    {
        auto model = std::make_unique<DailySpecialsScreenModel>(m_store->context().services());
        // A helper with a value cannot fail the test; the callers check what they need.
        QTest::qWaitFor([&] { return model->status() != ScreenModel::Status::Loading && model->resolved(); });
        return model;
    }

    static ProductModel product(const QString& name, std::optional<QString> category)
    {
        ProductModel p;
        p.name = name;
        // The half rupee shows the rounding in the subtitles: 119.5 is shown as ₹120.
        p.price = 119.5;
        p.stock = 10;
        p.category = category;
        return p;
    }

private slots:
    void init()
    {
        m_store = std::make_unique<PermissionTestStore>();
        m_store->openStore1AsOwner();
    }
    void cleanup() { m_store.reset(); }

    void subtitles_data()
    {
        QTest::addColumn<QVariant>("category");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("category") << QVariant("Starters") << "₹120 • Starters";
        // A product without a category gets the words "No category", while an empty category is
        // shown as it is, leaving nothing after the dot.
        QTest::newRow("none") << QVariant() << "₹120 • No category";
        QTest::newRow("empty") << QVariant("") << "₹120 • ";
    }
    void subtitles()
    {
        QFETCH(QVariant, category);
        QFETCH(QString, subtitle);
        // The column is a QVariant so that a row can say "no category": an invalid one becomes
        // nullopt, which a plain string could not express.
        const ProductModel p = product("Tea", category.isValid() ? std::optional<QString>(category.toString()) : std::nullopt);
        QCOMPARE(DailySpecialsScreenModel::subtitle(QVariant::fromValue(p)), subtitle);
    }

    void listsEveryProduct()
    {
        auto empty = screen();
        QCOMPARE(empty->notice(), QString("No products yet"));
        // The first model is dropped before the products are seeded, so the list checked below
        // comes from a new one.
        empty.reset();
        m_store->seed("users/store1/products/a", product("Samosa", QString("Snacks")).toFirestore());
        ProductModel special = product("Biryani", std::nullopt);
        special.isSpecial = true;
        m_store->seed("users/store1/products/b", special.toFirestore());
        // The list is read again at its next poll.
        m_store->clock().advance(std::chrono::seconds(5));
        auto model = screen();
        QTRY_COMPARE(model->shownProducts().size(), 2);
        QCOMPARE(model->shownProducts().size(), 2);
        // Biryani comes first although it was stored second and under the later id.
        QCOMPARE(model->shownProducts().first().name, QString("Biryani"));
        QCOMPARE(DailySpecialsScreenModel::deleteQuestion("Samosa"), QString("Are you sure you want to delete \"Samosa\"?"));
    }

    void theSwitchLeavesAChangedStockAlone()
    {
        m_store->seed("users/store1/products/a", product("Samosa", QString("Snacks")).toFirestore());
        auto model = screen();
        QCOMPARE(model->shownProducts().first().stock, qint64(10));
        // A sale lowers the stock after the list was read.
        QVariantMap sale;
        // Takes 4 from the stored 10, leaving 6, directly in the database while the model still
        // holds 10.
        sale.insert("stock", AppFieldValue::increment(Database(m_store->context().database().cloudDatabase()), qint64(-4)));
        awaitTask(Database(m_store->context().database().cloudDatabase()).doc("users/store1/products/a").update(sale));
        // Moves the time on, so the change time written by the switch differs from the moment of
        // seeding.
        m_store->clock().advanceMicroseconds(1000);
        model->setSpecial("a", true);
        QTRY_COMPARE(stored("a").value("isSpecial"), QVariant(true));
        // Writing back the whole product the model had read would have restored the stock to 10.
        QCOMPARE(stored("a").value("stock"), QVariant(qint64(6)));
        // Equal only because the clock is not advanced again after the switch.
        QCOMPARE(stored("a").value("updatedAt").value<Timestamp>(), m_store->clock().now());
        QCOMPARE(stored("a").value("name"), QVariant("Samosa"));
    }

    void deleteRemovesTheProduct()
    {
        m_store->seed("users/store1/products/a", product("Samosa", QString("Snacks")).toFirestore());
        auto model = screen();
        model->deleteProduct("a");
        QTRY_VERIFY(stored("a").isEmpty());
    }

    void refusalsShowInRed()
    {
        m_store->seed("users/store1/products/a", product("Samosa", QString("Snacks")).toFirestore());
        // The staff member is in place before screen(), so the model resolves that role and not
        // the owner's.
        m_store->user.uid = "member1";
        m_store->context().providers().setKeys({"store1", "member1", 0});
        m_store->seed("users/store1/members/member1", memberRecord(StoreRole::staff).toFirestore());
        auto model = screen();
        QVERIFY(!model->canUpdate());
        QVERIFY(!model->canDelete());
        // Called despite canUpdate() being false, to show that the model refuses by itself and
        // says so in the snack bar.
        model->setSpecial("a", true);
        QTRY_COMPARE(model->snackBar()->tone(), SnackBarTone::error);
        QCOMPARE(stored("a").value("isSpecial"), QVariant(false));
    }
};

QTEST_GUILESS_MAIN(TestDailySpecialsScreenModel)
#include "tst_daily_specials_screen_model.moc"
