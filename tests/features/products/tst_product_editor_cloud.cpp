/*
 * Runs the product editor and the product list against a cloud store held in the test process, and
 * checks what reaches the store and what the list's readers are told. Every test gets a new store
 * context on one shared fake clock, so polls come only when a test advances that clock. Writes go
 * in through the context's database, its services or the editor, and the result is read back from
 * the store of record or from a watched list. The editor works asynchronously: a test waits for it
 * to resolve before filling it in, and for it to close before checking the save.
 */
#include "app/app_context.h"
#include "core/data/app_database.h"
#include "core/data/safe_snapshots.h"
#include "core/widgets/snack_bar_host.h"
#include "features/products/providers/products_provider.h"
#include "features/products/screens/add_product_modal_model.h"
#include "support/fake_clock.h"
#include "support/store1_cloud_context.h"
#include "core/modules/service_set.h"

#include <QTest>

// The product editor on the cloud engine, over the test link to a store of record: a sale made
// while the editor is open keeps its stock decrement through the editor's save.
class TestProductEditorCloud : public QObject
{
    Q_OBJECT

    FakeClock m_clock{Timestamp::fromMicroseconds(1797304564000000)};
    std::unique_ptr<Store1CloudContext> m_store;
    SnackBarHost m_page;

    // Reads the store of record itself, not the client's database, so a value found here has
    // really arrived there. A missing document gives an empty map, whose stock would read as 0.
    QVariantMap stored(const QString& id)
    {
        const std::optional<StoredDocument> document =
            awaitTask(m_store->cloud.store->getDocument(QStringLiteral("users/store1/products/") + id));
        return document ? document->data : QVariantMap();
    }

private slots:
    void init()
    {
        m_store = std::make_unique<Store1CloudContext>(m_clock);
    }
    void cleanup() { m_store.reset(); }

    void aSaleWhileTheEditorIsOpenKeepsItsDecrement()
    {
        ProductModel item;
        item.id = QStringLiteral("p1");
        item.name = QStringLiteral("Masala Chai");
        item.price = 30;
        item.stock = 9;
        item.createdAt = m_clock.now();
        awaitTask(m_store->database().doc("users/store1/products/p1").set(item.toFirestore()));

        AddProductModalModel editor(m_store->context->services(), item);
        editor.setPageSnackBar(&m_page);
        QTRY_VERIFY(editor.resolved());
        // The form has to hold the old count of 9 before the sale, or the test would not show that
        // a stale form leaves the stock alone.
        QCOMPARE(editor.buildRecord().stock, qint64(9));

        // The till sells two while the sheet is open.
        const ProviderHandle<ProductsServiceProvider> writer = m_store->context->providers().watch<ProductsServiceProvider>();
        awaitTask(writer->value()->decrementStockForSale(QStringLiteral("p1"), 2));
        // 9 - 2 = 7 is already in the store before the save begins.
        QCOMPARE(stored("p1").value("stock").toLongLong(), qint64(7));

        m_clock.advance(std::chrono::seconds(30));
        editor.setName(QStringLiteral("Masala Chai (Large)"));
        editor.setPrice(QStringLiteral("45"));
        editor.submit();
        QTRY_VERIFY(editor.isClosed());
        QCOMPARE(m_page.text(), QStringLiteral("Product updated"));

        const QVariantMap saved = stored("p1");
        QCOMPARE(saved.value("name").toString(), QStringLiteral("Masala Chai (Large)"));
        QCOMPARE(saved.value("price").toDouble(), 45.0);
        // A save that wrote back the stock the form was opened with would put 9 here; 7 means the
        // sale survived while name and price changed.
        QCOMPARE(saved.value("stock").toLongLong(), qint64(7));
    }

    // After "Product added" the polled list holds the new item at once, not at the next poll.
    void anAddedProductIsListedAtOnce()
    {
        const ProviderHandle<ProductsProvider> list = m_store->context->providers().watch<ProductsProvider>();
        QTRY_VERIFY(list->hasValue());
        // Waiting for a value first tells a list that loaded empty from one that has not loaded
        // yet.
        QVERIFY(list->value().isEmpty());
        // Without a product the editor adds a new one instead of changing an existing one.
        AddProductModalModel editor(m_store->context->services(), std::nullopt);
        editor.setPageSnackBar(&m_page);
        QTRY_VERIFY(editor.resolved());
        editor.setName(QStringLiteral("Filter Coffee"));
        editor.setPrice(QStringLiteral("40"));
        editor.submit();
        QTRY_VERIFY(editor.isClosed());
        QCOMPARE(m_page.text(), QStringLiteral("Product added"));
        // The clock stands still: no poll comes.
        QTRY_COMPARE(list->value().size(), 1);
        QCOMPARE(list->value().first().name, QStringLiteral("Filter Coffee"));
    }

    // A poll whose answer did not change tells the list's readers nothing; one with a change does.
    void aPollWithoutChangeChangesNothing()
    {
        ProductModel item;
        item.id = QStringLiteral("p1");
        item.name = QStringLiteral("Masala Chai");
        item.price = 30;
        item.createdAt = m_clock.now();
        awaitTask(m_store->database().doc("users/store1/products/p1").set(item.toFirestore()));
        const ProviderHandle<ProductsProvider> list = m_store->context->providers().watch<ProductsProvider>();
        QTRY_COMPARE(list->value().size(), 1);
        int told = 0;
        // Connected only after the first load has been seen, so the count covers later
        // notifications alone.
        QObject::connect(list.get(), &ProviderBase::changed, [&told] { ++told; });
        for (int poll = 0; poll < 3; ++poll) {
            m_clock.advance(pollInterval);
            // Advancing the fake clock makes the poll due; the short real wait runs the event loop
            // so that its answer can arrive before the next one.
            QTest::qWait(30);
        }
        QCOMPARE(told, 0);
        QVariantMap dearer;
        dearer.insert("price", 35.0);
        // Changes the price alone, straight in the database, so the list can differ in just one
        // field at the next poll.
        awaitTask(m_store->database().doc("users/store1/products/p1").update(dearer));
        m_clock.advance(pollInterval);
        QTRY_COMPARE(list->value().first().price, 35.0);
        // Proves that the counter was connected all along, so the 0 above means silence and not a
        // missed signal.
        QVERIFY(told > 0);
    }
};

QTEST_GUILESS_MAIN(TestProductEditorCloud)
#include "tst_product_editor_cloud.moc"
