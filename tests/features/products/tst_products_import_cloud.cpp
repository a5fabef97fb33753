/*
 * Imports a CSV file of a thousand products through the products screen's model and checks the
 * progress, the result shown and what was stored. Writes pass from the app context to the cloud
 * database with its local cache, then through a wrapper that can refuse a commit, over the test
 * link to the store of record. The wrapper lets one test fail a chosen batch while everything
 * around it works as usual. Each test builds this chain anew in a temporary folder and takes it
 * down in the opposite order.
 */
#include "app/app_context.h"
#include "core/services/product_csv_service.h"
#include "features/products/fake_catalogue_tools.h"
#include "features/products/screens/products_web_screen_model.h"
#include "support/cloud_test_setup.h"
#include "support/database_test_support.h"
#include "support/fake_clock.h"
#include "support/fake_files.h"
#include "support/fake_signed_in_user.h"
#include "support/memory_key_value_store.h"
#include "support/store1_owner_context.h"
#include "core/modules/service_set.h"

#include <QTemporaryDir>
#include <QTest>

namespace {
// The store of record behind the test link, refusing the given commit of a large batch as its
// rules would.
class RefusingStore final : public RemoteStore
{
public:
    explicit RefusingStore(std::shared_ptr<RemoteStore> inner) : m_inner(std::move(inner)) {}

    // At 0 nothing is refused, because the counter it is compared with is at least 1 by then.
    int refuseLargeCommit = 0;   // 1 for the first commit of more than 100 writes, ...

    QCoro::Task<std::optional<StoredDocument>> getDocument(QString path) override { return m_inner->getDocument(path); }
    QCoro::Task<QList<StoredDocument>> runQuery(QuerySpec spec) override { return m_inner->runQuery(spec); }
    QCoro::Task<qint64> count(QuerySpec spec) override { return m_inner->count(spec); }
    QCoro::Task<CommitResult> commit(CommitRequest request) override
    {
        // Small commits stop at the size test and are not counted. With batches of 490, 490 and
        // 20, the value 2 hits the second 490, and the last 20 never count. The throw comes before
        // the inner commit, so nothing of a refused batch is stored.
        if (request.writes.size() > 100 && ++m_largeCommits == refuseLargeCommit)
            throw DatabaseError(DatabaseError::Kind::PermissionDenied, QStringLiteral("Missing or insufficient permissions."));
        return m_inner->commit(std::move(request));
    }
    QCoro::Task<StoreChangesSince> changesSince(ListenTarget target, qint64 after) override
    {
        return m_inner->changesSince(std::move(target), after);
    }
    quint64 addChangeListener(ChangeListener listener) override { return m_inner->addChangeListener(std::move(listener)); }
    void removeChangeListener(quint64 id) override { m_inner->removeChangeListener(id); }

private:
    std::shared_ptr<RemoteStore> m_inner;
    int m_largeCommits = 0;
};

// Names the collection for a count made directly on the store of record, past the client and its
// cache.
QuerySpec productsOfStore1()
{
    QuerySpec spec;
    spec.path = QStringLiteral("users/store1/products");
    return spec;
}

// Builds a header and 1000 rows with distinct names, prices from 10 to 59 and a stock of 5. Row
// 57, for example, is Item 57 at 10 + 57 % 50 = 17.
QByteArray thousandRows()
{
    QByteArray file = "name,price,stock\r\n";
    for (int i = 0; i < 1000; ++i)
        file += "Item " + QByteArray::number(i) + "," + QByteArray::number(10 + i % 50) + ",5\r\n";
    return file;
}
}

// Importing a large file through the products screen on the cloud engine: the batches, their
// progress, and a batch the store of record refuses.
class TestProductsImportCloud : public QObject
{
    Q_OBJECT

    FakeClock m_clock{Timestamp::fromMicroseconds(1797304564000000)};
    std::unique_ptr<QTemporaryDir> m_folder;
    MemoryKeyValueStore m_device;
    FakeSignedInUser m_user;
    std::shared_ptr<CloudDocumentStore> m_records;
    std::shared_ptr<RefusingStore> m_refusing;
    std::shared_ptr<CloudDatabase> m_cloud;
    std::unique_ptr<AppContext> m_context;
    FakeFilePicker m_files;
    FakeProductEditor m_editor;
    FakeImageLibrary m_library;
    FakeImageQueue m_queue;

    // Counts through the client's database, so it shows what the app itself would see.
    qint64 storedProducts()
    {
        return awaitTask(Database(m_cloud).collection("users/store1/products").count().get()).count;
    }

private slots:
    void init()
    {
        m_folder = std::make_unique<QTemporaryDir>();
        m_records = std::make_shared<CloudDocumentStore>(m_folder->path() + "/store.sqlite", m_clock);
        auto link = std::make_shared<TestLink>(m_records, m_clock);
        // The wrapper sits between the client and the link, so the client meets a refusal as an
        // answer from the remote side.
        m_refusing = std::make_shared<RefusingStore>(link);
        m_cloud = CloudDatabase::open(m_folder->path() + "/cache.sqlite", m_refusing, m_clock);
        m_context = store1OwnerContext(m_clock, m_device, m_user, m_cloud);
        m_files.picked = PickedFile{"menu.csv", thousandRows()};
    }
    void cleanup()
    {
        // Taken down from the user's side inwards: the context goes before the database it uses,
        // and the database before the remote store.
        m_context.reset();
        m_cloud.reset();
        m_refusing.reset();
        m_records.reset();
        // Lets work still queued in the event loop run out before the folder with both database
        // files is deleted.
        for (int round = 0; round < 10; ++round)
            QCoreApplication::processEvents();
        m_folder.reset();
    }

    void aThousandRowsInThreeBatches()
    {
        ProductCsvService csv(&m_files, m_clock);
        ProductsWebScreenModel model(m_context->services(), {&m_editor, &m_queue, &m_library, &csv});
        QTRY_VERIFY(model.resolved());
        QList<qsizetype> progress;
        connect(&model, &ProductsWebScreenModel::importChanged, this, [&] {
            // The signal can come several times with the same count, so only a changed count is
            // noted, and only while the import runs.
            if (model.importing() && (progress.isEmpty() || progress.last() != model.importWritten()))
                progress << model.importWritten();
        });
        model.importCsv();
        QTRY_VERIFY_WITH_TIMEOUT(model.resultShown(), 60000);
        // Starts at 0, then adds 490, 490 and the remaining 20.
        QCOMPARE(progress, (QList<qsizetype>{0, 490, 980, 1000}));
        QCOMPARE(model.resultTitle(), QString("Import Successful"));
        QCOMPARE(model.resultAddedText(), QString("1000 products added"));
        QCOMPARE(storedProducts(), qint64(1000));
        // The same count in the store of record shows that the rows did not stop at the local
        // cache.
        QCOMPARE(awaitTask(m_records->count(productsOfStore1())), qint64(1000));
    }

    void aRefusedSecondBatchKeepsTheFirst()
    {
        // Aims at rows 491 to 980, after the first batch has been accepted.
        m_refusing->refuseLargeCommit = 2;
        ProductCsvService csv(&m_files, m_clock);
        ProductsWebScreenModel model(m_context->services(), {&m_editor, &m_queue, &m_library, &csv});
        QTRY_VERIFY(model.resolved());
        model.importCsv();
        QTRY_VERIFY_WITH_TIMEOUT(model.resultShown(), 60000);
        QCOMPARE(model.resultKind(), ProductsWebScreenModel::ResultKind::Warnings);
        QCOMPARE(model.resultTitle(), QString("Import Completed with Warnings"));
        QCOMPARE(model.resultAddedText(), QString("490 products added"));
        // The refusal comes last in the list of errors, behind any others the import collected.
        QVERIFY2(model.resultErrors().last().startsWith("Upload failed: "), qPrintable(model.resultErrors().last()));
        // Neither the refused batch nor the one after it is stored: a third batch sent regardless
        // would make this 490 + 20 = 510.
        QCOMPARE(awaitTask(m_records->count(productsOfStore1())), qint64(490));
    }
};

QTEST_GUILESS_MAIN(TestProductsImportCloud)
#include "tst_products_import_cloud.moc"
