/*
 * Exercises the service that writes products, and the provider that lists them, on a new
 * permission store for each test. A test signs in as the owner or switches to a member with a
 * given role, seeds records directly, calls the service and reads the stored document back.
 * Seeding does not go through the service, so a record can be put in place for a member who may
 * not write it. Refusals are checked twice: the call must throw, and the stored value must stay as
 * it was.
 */
#include "features/permissions/permission_test_store.h"
#include "features/products/providers/products_provider.h"
#include "features/products/services/products_service.h"
#include "core/data/app_database.h"
#include "features/permissions/services/module_permission_denied.h"
#include "core/modules/service_set.h"
#include "features/permissions/services/module_mutation_guard.h"

#include <QTest>

// The product writer and list over a store of its own: the guard, the stored image addresses,
// stock decrements, batch imports with progress, and the list limit.
class TestProductsService : public QObject
{
    Q_OBJECT

    std::unique_ptr<PermissionTestStore> m_store;

    // Builds a new service on each call from the context's database, guard and clock. Tests can
    // therefore change the user first and call this afterwards; the defaults are store1 and no
    // demo.
    ProductsService service(std::optional<QString> store = QString("store1"), bool demo = false)
    {
        AppContext& context = m_store->context();
        return ProductsService(context.database(), context.services().get<const ModuleMutationGuard>(), context.clock(), demo, store);
    }

    // A missing document gives an empty map, and a missing field an invalid QVariant, so comparing
    // with QVariant() means that no value is held.
    QVariantMap stored(const QString& id)
    {
        return awaitTask(Database(m_store->context().database().cloudDatabase())
                             .doc("users/store1/products/" + id)
                             .get())
            .data()
            .value_or(QVariantMap());
    }

    // The id stays empty, so a seeded product gets its id from the document path, and an added one
    // from the service.
    static ProductModel product(const QString& name, qint64 stock = 10)
    {
        ProductModel p;
        p.name = name;
        p.price = 50;
        p.stock = stock;
        return p;
    }

private slots:
    void init()
    {
        m_store = std::make_unique<PermissionTestStore>();
        m_store->signInToStore1();
    }
    void cleanup() { m_store.reset(); }

    void noStoreIsAnError()
    {
        try {
            // No task is awaited, so the error has to come from making the service, before any
            // product call.
            service(std::nullopt);
            QFAIL("made a service without a store");
        } catch (const DatabaseError& error) {
            QCOMPARE(QString::fromUtf8(error.what()).contains("Cannot access products: no user signed in"), true);
        }
    }

    // Each row pairs an address as given with what is stored. Outer spaces are trimmed, then only
    // lower-case http and https addresses are kept; asset paths, local files, blanks and HTTPS in
    // capitals leave no value.
    void imageAddresses_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QVariant>("kept");
        QTest::newRow("trimmed web address") << "   https://cdn.example/a.jpg  " << QVariant("https://cdn.example/a.jpg");
        QTest::newRow("plain http") << "http://x/y.png" << QVariant("http://x/y.png");
        QTest::newRow("asset path") << "assets/images/demo_products/Tea.jpg" << QVariant();
        QTest::newRow("local file") << "/home/me/tea.jpg" << QVariant();
        QTest::newRow("capital scheme") << "HTTPS://cdn.example/a.jpg" << QVariant();
        QTest::newRow("blank") << "   " << QVariant();
    }

    void imageAddresses()
    {
        QFETCH(QString, given);
        QFETCH(QVariant, kept);
        ProductModel p = product("Tea");
        p.imageUrl = given;
        const QString id = awaitTask(service().addProduct(p));
        // The product had no id, so the returned one was made by the service.
        QVERIFY(id.startsWith("product_"));
        const QVariantMap data = stored(id);
        QCOMPARE(data.value("imageUrl"), kept);
        // The creation time is that of the context's fake clock, which makes an exact comparison
        // possible.
        QCOMPARE(data.value("createdAt").value<Timestamp>(), m_store->clock().now());
    }

    // The stock has no floor at zero: 2 - 3 = -1. A negative quantity adds: -1 - (-4) = 3.
    void stockDecrementsAtomicallyBelowZero()
    {
        m_store->seed("users/store1/products/p1", product("Tea", 2).toFirestore());
        awaitTask(service().decrementStock("p1", 3));
        QCOMPARE(stored("p1").value("stock"), QVariant(qint64(-1)));
        awaitTask(service().decrementStock("p1", -4));
        QCOMPARE(stored("p1").value("stock"), QVariant(qint64(3)));
    }

    void decrementOfAMissingProductFails()
    {
        // A decrement must not create the record, or a product deleted meanwhile would come back
        // with nothing but a stock.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, awaitTask(service().decrementStock("nothing", 1)));
    }

    void refusedWithoutTheRight()
    {
        // The guard judges the current user by the member record in the store, so the id and the
        // record have to match.
        m_store->user.uid = "member1";
        m_store->seed("users/store1/members/member1", memberRecord(StoreRole::staff).toFirestore());
        m_store->seed("users/store1/products/p1", product("Tea", 2).toFirestore());
        QVERIFY_THROWS_EXCEPTION(ModulePermissionDenied, awaitTask(service().decrementStock("p1", 1)));
        // The guard refuses before anything is written, so the stock is still 2.
        QCOMPARE(stored("p1").value("stock"), QVariant(qint64(2)));
    }

    void fieldUpdateWritesOnlyTheGivenKeys()
    {
        m_store->seed("users/store1/products/p1", product("Tea", 10).toFirestore());
        // Moves the stock from 10 to 7 first, so that an update writing the whole product from an
        // older copy would show up as 10.
        awaitTask(service().decrementStock("p1", 3));
        QVariantMap fields;
        fields.insert("isSpecial", true);
        fields.insert("updatedAt", QVariant::fromValue(m_store->clock().now()));
        // After trimming this is an asset path, so it must be dropped here just as it is when a
        // product is added.
        fields.insert("imageUrl", " assets/x.jpg");
        awaitTask(service().updateProductFields("p1", fields));
        const QVariantMap data = stored("p1");
        QCOMPARE(data.value("stock"), QVariant(qint64(7)));
        QCOMPARE(data.value("isSpecial"), QVariant(true));
        // Name and price were not among the given keys and must come through untouched.
        QCOMPARE(data.value("name"), QVariant("Tea"));
        QCOMPARE(data.value("price"), QVariant(50.0));
        QCOMPARE(data.value("imageUrl"), QVariant());
        QCOMPARE(data.value("updatedAt").value<Timestamp>(), m_store->clock().now());
    }

    void fieldUpdateRefusedWithoutTheRight()
    {
        m_store->user.uid = "member1";
        m_store->seed("users/store1/members/member1", memberRecord(StoreRole::staff).toFirestore());
        m_store->seed("users/store1/products/p1", product("Tea", 2).toFirestore());
        QVariantMap fields;
        fields.insert("isSpecial", true);
        QVERIFY_THROWS_EXCEPTION(ModulePermissionDenied, awaitTask(service().updateProductFields("p1", fields)));
        // The seeded product holds false for this field, so the refused update left it alone.
        QCOMPARE(stored("p1").value("isSpecial"), QVariant(false));
    }

    // A sale's decrement rides the sale's right; editing stock still needs the products right.
    void saleDecrementNeedsTheSaleRight_data()
    {
        QTest::addColumn<int>("role");
        QTest::addColumn<bool>("sells");
        QTest::addColumn<bool>("edits");
        // The cashier is the telling case: allowed to sell, not to edit. The accountant may do
        // neither and the manager both, so the two rights are seen apart as well as together.
        QTest::newRow("cashier") << int(StoreRole::cashier) << true << false;
        QTest::newRow("accountant") << int(StoreRole::accountant) << false << false;
        QTest::newRow("manager") << int(StoreRole::manager) << true << true;
    }

    void saleDecrementNeedsTheSaleRight()
    {
        QFETCH(int, role);
        QFETCH(bool, sells);
        QFETCH(bool, edits);
        m_store->user.uid = "member1";
        m_store->seed("users/store1/members/member1", memberRecord(StoreRole(role)).toFirestore());
        m_store->seed("users/store1/products/p1", product("Tea", 10).toFirestore());
        // Follows the stock through both calls: the cashier ends at 10 - 2 = 8, the accountant
        // stays at 10, and the manager reaches 10 - 2 - 1 = 7.
        qint64 expected = 10;
        if (sells) {
            awaitTask(service().decrementStockForSale("p1", 2));
            expected -= 2;
        } else {
            QVERIFY_THROWS_EXCEPTION(ModulePermissionDenied, awaitTask(service().decrementStockForSale("p1", 2)));
        }
        // Checked between the two calls, so a wrong sale decrement cannot be hidden by the edit
        // that follows.
        QCOMPARE(stored("p1").value("stock"), QVariant(expected));
        if (edits) {
            awaitTask(service().decrementStock("p1", 1));
            expected -= 1;
        } else {
            QVERIFY_THROWS_EXCEPTION(ModulePermissionDenied, awaitTask(service().decrementStock("p1", 1)));
        }
        QCOMPARE(stored("p1").value("stock"), QVariant(expected));
    }

    void batchesOf490WithProgress()
    {
        QList<ProductModel> products;
        for (int i = 0; i < 1000; ++i)
            products.append(product(QString("Item %1").arg(i, 4, 10, QChar('0'))));
        QList<std::pair<qsizetype, qsizetype>> progress;
        const qsizetype written = awaitTask(service().addProductsBatch(
            products, [&](qsizetype done, qsizetype total) { progress.append({done, total}); }));
        QCOMPARE(written, qsizetype(1000));
        // Each pair is the running total and the whole, reported after each batch: 490, then 980,
        // then the last 20 to make 1000.
        QCOMPARE(progress, (QList<std::pair<qsizetype, qsizetype>>{{490, 1000}, {980, 1000}, {1000, 1000}}));
        const qint64 count =
            awaitTask(Database(m_store->context().database().cloudDatabase()).collection("users/store1/products").count().get())
                .count;
        // Counted before the demo runs below, so these are the ordinary import's products alone.
        QCOMPARE(count, qint64(1000));

        // An empty import returns 0 and makes no report at all, so a caller cannot count on a
        // final call to end its progress display.
        progress.clear();
        QCOMPARE(awaitTask(service().addProductsBatch({}, [&](qsizetype d, qsizetype t) { progress.append({d, t}); })),
                 qsizetype(0));
        QVERIFY(progress.isEmpty());

        // A demo reports once, at the end, however many batches it took.
        progress.clear();
        QCOMPARE(awaitTask(service(QString("store1"), true).addProductsBatch(
                     products, [&](qsizetype done, qsizetype total) { progress.append({done, total}); })),
                 qsizetype(1000));
        QCOMPARE(progress, (QList<std::pair<qsizetype, qsizetype>>{{1000, 1000}}));
        progress.clear();
        // Unlike the ordinary import, a demo reports even when there is nothing to add, as 0 of 0.
        QCOMPARE(awaitTask(service(QString("store1"), true).addProductsBatch(
                     {}, [&](qsizetype done, qsizetype total) { progress.append({done, total}); })),
                 qsizetype(0));
        QCOMPARE(progress, (QList<std::pair<qsizetype, qsizetype>>{{0, 0}}));
    }

    void listHoldsTheWholeCatalogueByName()
    {
        // Seeded from last to first, so the order of writing cannot pass for the order by name.
        // The ids are not padded, so sorting by id would fail too: p99 would come last instead of
        // p149.
        for (int i = 149; i >= 0; --i)
            m_store->seed(QString("users/store1/products/p%1").arg(i),
                          product(QString("Item %1").arg(i, 3, 10, QChar('0'))).toFirestore());
        ProviderScope& scope = m_store->context().providers();
        // The scope needs the store and user keys before the list is watched, as they decide whose
        // products it reads.
        scope.setKeys({"store1", "owner1", 0});
        ProviderHandle<ProductsProvider> list = scope.watch<ProductsProvider>();
        QTRY_VERIFY(list->hasValue());
        // All 150 must be there, so a smaller limit on the query would fail here.
        QCOMPARE(list->value().size(), 150);
        // The numbers in the names are padded to three digits, so order by text is also order by
        // number; unpadded, Item 10 would come before Item 2.
        QCOMPARE(list->value().first().name, QString("Item 000"));
        QCOMPARE(list->value().last().name, QString("Item 149"));
    }
};

QTEST_GUILESS_MAIN(TestProductsService)
#include "tst_products_service.moc"
