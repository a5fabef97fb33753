#include "app/app_context.h"
#include "core/widgets/snack_bar_host.h"
#include "features/products/providers/products_provider.h"
#include "features/products/screens/add_product_modal_model.h"
#include "support/cloud_test_setup.h"
#include "support/fake_clock.h"
#include "support/fake_signed_in_user.h"
#include "support/memory_key_value_store.h"
#include "support/store1_owner_context.h"

#include <QTemporaryDir>
#include <QTest>

// The product editor on the cloud engine, over the test link to a store of record: a sale made
// while the editor is open keeps its stock decrement through the editor's save.
class TestProductEditorCloud : public QObject
{
    Q_OBJECT

    FakeClock m_clock{Timestamp::fromMicroseconds(1797304564000000)};
    QTemporaryDir m_folder;
    MemoryKeyValueStore m_device;
    FakeSignedInUser m_user;
    std::unique_ptr<CloudTestSetup> m_cloud;
    std::unique_ptr<AppContext> m_context;
    SnackBarHost m_page;

    QVariantMap stored(const QString& id)
    {
        const std::optional<StoredDocument> document =
            awaitTask(m_cloud->store->getDocument(QStringLiteral("users/store1/products/") + id));
        return document ? document->data : QVariantMap();
    }

private slots:
    void init()
    {
        m_cloud = std::make_unique<CloudTestSetup>(m_clock, m_folder.path());
        m_context = store1OwnerContext(m_clock, m_device, m_user, m_cloud->database);
    }
    void cleanup()
    {
        m_context.reset();
        m_cloud.reset();
        for (int round = 0; round < 10; ++round)
            QCoreApplication::processEvents();
    }

    void aSaleWhileTheEditorIsOpenKeepsItsDecrement()
    {
        ProductModel item;
        item.id = QStringLiteral("p1");
        item.name = QStringLiteral("Masala Chai");
        item.price = 30;
        item.stock = 9;
        item.createdAt = m_clock.now();
        awaitTask(Database(m_cloud->database).doc("users/store1/products/p1").set(item.toFirestore()));

        AddProductModalModel editor(*m_context, item);
        editor.setPageSnackBar(&m_page);
        QTRY_VERIFY(editor.resolved());
        QCOMPARE(editor.buildRecord().stock, qint64(9));

        // The till sells two while the sheet is open.
        const ProviderHandle<ProductsServiceProvider> writer = m_context->providers().watch<ProductsServiceProvider>();
        awaitTask(writer->value()->decrementStockForSale(QStringLiteral("p1"), 2));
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
        QCOMPARE(saved.value("stock").toLongLong(), qint64(7));
    }
};

QTEST_GUILESS_MAIN(TestProductEditorCloud)
#include "tst_product_editor_cloud.moc"
