/*
 * Runs the till's product model over a seeded store, from loading the list to adding tiles to the
 * cart. Products are written as store records, and the model picks them up once the event loop
 * runs, so cases wait for the Ready status before reading rows. Later changes arrive when the test
 * clock is moved on to the next read.
 */
#include "core/data/safe_snapshots.h"
#include "features/billing/providers/cart_provider.h"
#include "features/billing/screens/pos_web_screen_model.h"
#include "features/permissions/permission_test_store.h"
#include "core/modules/service_set.h"

#include <QSignalSpy>
#include <QTest>

// The desktop till's product side over a store's live product list.
class TestPosWebScreenModel : public QObject
{
    Q_OBJECT

    std::unique_ptr<PermissionTestStore> m_store;

    // Writing an id a second time replaces that product's record, which is how a case plays a
    // change of stock. Every product costs 120.
    void product(const QString& id, const QString& name, bool available = true, bool special = false,
                 qint64 stock = 10)
    {
        ProductModel p;
        p.id = id;
        p.name = name;
        p.price = 120;
        p.isAvailable = available;
        p.isSpecial = special;
        p.stock = stock;
        m_store->seed("users/store1/products/" + id, p.toFirestore());
    }

    // The names the grid's tiles read, row by row.
    static QStringList names(const RecordListModel* products)
    {
        QStringList list;
        for (int row = 0; row < products->rowCount(); ++row)
            list.append(products->index(row).data(products->roleOf("name")).toString());
        return list;
    }

private slots:
    void init()
    {
        m_store = std::make_unique<PermissionTestStore>();
        m_store->openStore1AsOwner();
    }
    void cleanup() { m_store.reset(); }

    void listFollowsTheStoreAndTheSearch()
    {
        product("p1", "Butter Naan");
        product("p2", "Garlic Naan", false);
        // Out of stock but still available: stock 0 does not take a product off the grid, while p2
        // is left out for not being available.
        product("p3", "Lassi", true, true, 0);
        PosWebScreenModel model(m_store->context().services());
        // Nothing has been read yet, because the event loop has not run since the model was made.
        QCOMPARE(model.status(), ScreenModel::Status::Loading);
        QTRY_COMPARE(model.status(), ScreenModel::Status::Ready);
        QCOMPARE(names(model.productRows()), (QStringList{"Butter Naan", "Lassi"}));
        model.setSearchText("NAAN");
        // The search text is kept in small letters, so reading it back does not give what was
        // typed.
        QCOMPARE(model.searchText(), QString("naan"));
        QCOMPARE(names(model.productRows()), QStringList{"Butter Naan"});
        model.setSearchText("biryani");
        QCOMPARE(model.status(), ScreenModel::Status::Empty);
        QCOMPARE(model.specials().size(), 1);   // the search does not narrow them
        QCOMPARE(model.specials().first().name, QString("Lassi"));
    }

    // A sale lowering one product's stock reaches the grid as that one row, not a new list.
    void aStockChangeReachesTheGridAsOneRow()
    {
        product("p1", "Butter Naan");
        product("p2", "Lassi");
        PosWebScreenModel model(m_store->context().services());
        QTRY_COMPARE(model.status(), ScreenModel::Status::Ready);
        RecordListModel* rows = model.productRows();
        // The spies are attached once the list is ready, so its first filling does not count as a
        // change.
        QSignalSpy changed(rows, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(rows, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(rows, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(rows, &QAbstractItemModel::rowsRemoved);

        product("p2", "Lassi", true, false, 9);
        // The list is read again at intervals, so the new stock is not seen until the clock has
        // moved by one of them.
        m_store->clock().advance(pollInterval);   // the list's next read
        QTRY_COMPARE(changed.size(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex().row(), 1);
        // The third argument lists the changed roles. Qt allows an empty list to mean all of them,
        // but here stock has to be named.
        QVERIFY(changed.first().at(2).value<QList<int>>().contains(rows->roleOf("stock")));
        QCOMPARE(rows->index(1).data(rows->roleOf("stock")).toLongLong(), 9);
        // Any of these would mean the list was rebuilt or rows were moved in and out, and not
        // updated in place.
        QCOMPARE(reset.size() + inserted.size() + removed.size(), 0);
    }

    // Two taps on one tile make a single cart line with quantity 2, and a stock of 0 holds back
    // neither of them.
    void tilesAddOneEachAndIgnoreStock()
    {
        product("p3", "Lassi", true, true, 0);
        PosWebScreenModel model(m_store->context().services());
        QTRY_COMPARE(model.status(), ScreenModel::Status::Ready);
        model.addProduct("p3");
        model.addProduct("p3");
        const CartState cart = m_store->context().services().get<CartNotifier>().value();
        QCOMPARE(cart.items.size(), 1);
        QCOMPARE(cart.items.first().quantity, qint64(2));
    }

    // Three presses lead from 3 to 6 columns, where the gap drops to 8 and a width of 880 gives
    // (880 − 40) / 6 = 140 per tile. Three more pass 7 and 8 and wrap to 3.
    void columnsCycleAndSetTheGaps()
    {
        PosWebScreenModel model(m_store->context().services());
        QCOMPARE(model.columnCount(), 3);
        QCOMPARE(model.spacing(), 16.0);
        for (int press = 0; press < 3; ++press)
            model.cycleColumns();
        QCOMPARE(model.columnCount(), 6);
        QCOMPARE(model.spacing(), 8.0);
        QCOMPARE(model.tileSize(880).width(), 140.0);
        for (int press = 0; press < 3; ++press)
            model.cycleColumns();
        QCOMPARE(model.columnCount(), 3);
    }
};

// The waits need an event loop, which a core application provides; no window is opened.
QTEST_GUILESS_MAIN(TestPosWebScreenModel)
#include "tst_pos_web_screen_model.moc"
