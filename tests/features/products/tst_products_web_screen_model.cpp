/*
 * Drives a ProductsWebScreenModel against a store opened afresh for each test and compares the
 * texts, flags and rows it offers with what was put into that store. A test seeds documents by
 * path, builds the model with screen(), lets it load with settle(), then acts on it and reads it
 * back. The editor, image queue, image library and file picker are fakes that record calls or hand
 * out prepared answers. Changes made to the store after loading reach the model once the store's
 * clock has been moved on by five seconds.
 */
#include "features/permissions/permission_test_store.h"
#include "features/products/fake_catalogue_tools.h"
#include "features/products/product_names.h"
#include "features/products/screens/products_web_screen_model.h"
#include "core/services/product_csv_service.h"
#include "core/utils/csv.h"
#include "features/permissions/services/permission_center.h"
#include "support/fake_connectivity.h"
#include "support/fake_files.h"

#include <QSignalSpy>
#include <QTest>

namespace {
// Price and stock are fixed because no test here looks at them. Seeded products get an empty id:
// the last part of the document path serves as the id, as when the editor test opens "a".
ProductModel product(const QString& id, const QString& name, std::optional<QString> barcode = std::nullopt,
                     std::optional<QString> category = std::nullopt)
{
    ProductModel p;
    p.id = id;
    p.name = name;
    p.price = 40;
    p.stock = 5;
    p.barcode = barcode;
    p.category = category;
    return p;
}
}

// The products screen's model over a store of its own: pages and search over the whole
// catalogue, the queue's line, rights, and the CSV export and import.
class TestProductsWebScreenModel : public QObject
{
    Q_OBJECT

    std::unique_ptr<PermissionTestStore> m_store;
    // The fakes live as long as the test object, not one test, so what they recorded would leak
    // into the next test if init() did not clear it.
    FakeProductEditor m_editor;
    FakeImageLibrary m_library;
    FakeImageQueue m_queue;
    FakeFilePicker m_files;
    std::unique_ptr<ProductCsvService> m_csv;

    // The model gets plain pointers to the fakes and to m_csv, so it has to be destroyed before
    // cleanup() resets them. Holding it in a local variable of the test ensures that.
    std::unique_ptr<ProductsWebScreenModel> screen()
    {
        auto model = std::make_unique<ProductsWebScreenModel>(
            m_store->context().services(), ProductsWebScreenModel::Tools{&m_editor, &m_queue, &m_library, m_csv.get()});
        return model;
    }

    // Numbers start at 0 and are padded to three digits, so that sorting by name gives the numeric
    // order: 45 products run from "Item 000" to "Item 044". Without the padding "Item 10" would
    // sort before "Item 2".
    void seedProducts(int count)
    {
        for (int i = 0; i < count; ++i)
            m_store->seed(QString("users/store1/products/p%1").arg(i, 3, 10, QChar('0')),
                          product("", QString("Item %1").arg(i, 3, 10, QChar('0'))).toFirestore());
    }

    // Waits for two things in turn, because a model that has resolved may still be loading its
    // list. On a timeout the macro leaves just this helper: the failure is recorded, but the
    // calling test runs on.
    static void settle(ProductsWebScreenModel& model)
    {
        QTRY_VERIFY(model.resolved());
        QTRY_VERIFY(model.status() != ScreenModel::Status::Loading);
    }

private slots:
    // Runs before every test function and every data row, so a row never sees the products or fake
    // answers of the row before it.
    void init()
    {
        m_store = std::make_unique<PermissionTestStore>();
        m_store->openStore1AsOwner();
        m_csv = std::make_unique<ProductCsvService>(&m_files, m_store->clock());
        m_editor.opened.clear();
        m_queue.current = {};
        m_queue.processed.clear();
        m_queue.retried = 0;
        m_queue.fails = false;
        m_files.picked.reset();
        m_files.saves.clear();
        m_files.failure.clear();
        m_files.savePath = "/exports/saved.csv";
    }
    void cleanup()
    {
        // The CSV service was built with the store's clock, so it goes before the store, in the
        // reverse of the order in init().
        m_csv.reset();
        m_store.reset();
    }

    // 45 products at 20 a page make three pages, the last holding 5. page() counts from 0 while
    // the footer counts results from 1, so page 1 reads "21 to 40".
    void pagesOf20()
    {
        seedProducts(45);
        auto model = screen();
        settle(*model);
        QCOMPARE(model->status(), ScreenModel::Status::Ready);
        QCOMPARE(model->pageCount(), 3);
        QVERIFY(!model->hasPrevious());
        QCOMPARE(model->footerText(), QString("Showing 1 to 20 of 45 results"));
        model->nextPage();
        QCOMPARE(model->footerText(), QString("Showing 21 to 40 of 45 results"));
        QCOMPARE(model->phoneFooterText(), QString("Showing 21-40 of 45"));
        // The names start at 000, so the 21st product, first on the second page, is "Item 020".
        QCOMPARE(model->shownProducts().first().name, QString("Item 020"));
        QCOMPARE(model->products()->rowCount(), 20);
        model->nextPage();
        QCOMPARE(model->footerText(), QString("Showing 41 to 45 of 45 results"));
        QVERIFY(!model->hasNext());
        // On the last page a further step is ignored: page() stays at 2 and the five rows remain.
        model->nextPage();
        QCOMPARE(model->page(), 2);
        QCOMPARE(model->products()->rowCount(), 5);
    }

    void anUnchangedPollRedrawsNothing()
    {
        seedProducts(45);
        auto model = screen();
        settle(*model);
        QSignalSpy rows(model->products(), &QAbstractItemModel::dataChanged);
        QSignalSpy pages(model.get(), &ProductsWebScreenModel::pageChanged);
        m_store->clock().advance(std::chrono::seconds(5));
        // That nothing happens cannot be polled for, so the event loop runs for a fixed 50 ms, in
        // which a needless redraw would have time to show up.
        QTest::qWait(50);
        QCOMPARE(rows.size(), 0);
        QCOMPARE(pages.size(), 0);
        // p001 lies on the page being shown, so its new name has to redraw something: one
        // dataChanged signal, not a reset of the list.
        m_store->seed("users/store1/products/p001", product("", "Item 001 renamed").toFirestore());
        m_store->clock().advance(std::chrono::seconds(5));
        QTRY_COMPARE(rows.size(), 1);
    }

    void aSearchGoesBackToTheFirstPage()
    {
        seedProducts(45);
        auto model = screen();
        settle(*model);
        model->nextPage();
        model->nextPage();
        QCOMPARE(model->page(), 2);
        // The search text is kept in lower case, and page() is back at 0 at once, without waiting.
        // Staying on page 2 would show nothing, since the matches fill less than one page.
        model->setSearchText("ITEM 00");
        QCOMPARE(model->page(), 0);
        QCOMPARE(model->searchText(), QString("item 00"));
        // "item 00" fits "Item 000" to "Item 009", which makes ten.
        QCOMPARE(namesOf(model->shownProducts()).size(), 10);
    }

    void aShrinkingListShowsTheNewLastPage()
    {
        seedProducts(45);
        auto model = screen();
        settle(*model);
        model->nextPage();
        model->nextPage();
        // Removing numbers 20 to 44 takes away 25 products and leaves 20, exactly one full page.
        // The model stood on page 2, which is gone, so it has to fall back to page 0.
        for (int i = 20; i < 45; ++i)
            m_store->remove(QString("users/store1/products/p%1").arg(i, 3, 10, QChar('0')));
        m_store->clock().advance(std::chrono::seconds(5));
        QTRY_COMPARE(model->footerText(), QString("Showing 1 to 20 of 20 results"));
        QCOMPARE(model->page(), 0);
    }

    // The expected names stand in alphabetical order, which differs from the order of seeding, so
    // the rows check the sorting as well.
    void searchMatches_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("name in capitals") << "PANEER" << QStringList{"Paneer Tikka"};
        QTest::newRow("barcode") << "ab-77" << QStringList{"Lassi"};
        QTest::newRow("category, any case") << "DrInKs" << QStringList{"Cold Coffee", "Lassi"};
        // Blanks in the search text count. "tikka " finds nothing because "Paneer Tikka" ends
        // right after the word, while "cold " fits the blank inside "Cold Coffee".
        QTest::newRow("trailing blank") << "tikka " << QStringList();
        QTest::newRow("inner blank") << "cold " << QStringList{"Cold Coffee"};
        QTest::newRow("nothing") << "" << QStringList{"Cold Coffee", "Lassi", "Paneer Tikka"};
    }
    void searchMatches()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, names);
        m_store->seed("users/store1/products/a", product("", "Paneer Tikka", QString("8901"), QString("Starters")).toFirestore());
        m_store->seed("users/store1/products/b", product("", "Lassi", QString("AB-77"), QString("Drinks")).toFirestore());
        // This product has no barcode and its category is written in another case than that of
        // "Lassi", yet a search for the category must find both.
        m_store->seed("users/store1/products/c", product("", "Cold Coffee", std::nullopt, QString("drinks")).toFirestore());
        auto model = screen();
        settle(*model);
        model->setSearchText(search);
        QCOMPARE(namesOf(model->shownProducts()), names);
        // A search without a hit turns the status to Empty although the store has products.
        QCOMPARE(model->status(), names.isEmpty() ? ScreenModel::Status::Empty : ScreenModel::Status::Ready);
    }

    // A new list is searched by its own texts: a renamed product, one put in between and one
    // moved down, next to one left as it was.
    void aNewListIsSearchedByItsOwnTexts()
    {
        // matches() answers with positions in the list last handed to setProducts(), not with ids,
        // so the same product can have another answer after a new list.
        CatalogueSearch search;
        search.setProducts({product("a", "Tea", QString("11")), product("b", "Coffee", std::nullopt, QString("Hot"))});
        QCOMPARE(search.matches("hot"), (QList<qsizetype>{1}));
        // "b" moves from position 1 to 2 and "c" takes its place. Search texts kept by position
        // would still answer 1 for "hot", and texts kept by id without a comparison would miss
        // "masala".
        search.setProducts({product("a", "Masala Tea", QString("11")), product("c", "Lassi", QString("22")),
                            product("b", "Coffee", std::nullopt, QString("Hot"))});
        QCOMPARE(search.matches("masala"), (QList<qsizetype>{0}));
        QCOMPARE(search.matches("11"), (QList<qsizetype>{0}));
        QCOMPARE(search.matches("lassi"), (QList<qsizetype>{1}));
        QCOMPARE(search.matches("hot"), (QList<qsizetype>{2}));
        QCOMPARE(search.matches("coffee"), (QList<qsizetype>{2}));
        QCOMPARE(search.matches("22"), (QList<qsizetype>{1}));
    }

    // 150 products give 7 full pages and one of 10, hence 8. The search for the last name shows
    // that products far beyond the first page are loaded too.
    void everyProductOfALargeStoreIsListed()
    {
        seedProducts(150);
        auto model = screen();
        settle(*model);
        QCOMPARE(model->pageCount(), 8);
        QCOMPARE(model->footerText(), QString("Showing 1 to 20 of 150 results"));
        model->setSearchText("item 149");
        QCOMPARE(namesOf(model->shownProducts()), QStringList{"Item 149"});
    }

    void emptyStates()
    {
        auto model = screen();
        settle(*model);
        QCOMPARE(model->status(), ScreenModel::Status::Empty);
        QCOMPARE(model->emptyMessage(), QString("Add your first menu item to get started"));
        QVERIFY(model->emptyOffersAdd());
        // Any search text switches the message and withdraws the offer to add, even though the
        // store itself is still empty.
        model->setSearchText("x");
        QCOMPARE(model->emptyMessage(), QString("No data available"));
        QVERIFY(!model->emptyOffersAdd());
    }

    // Counts of zero are left out of the text. Syncing is offered when something is pending and no
    // upload is running; a retry is offered whenever something has failed, even during an upload.
    void banner_data()
    {
        QTest::addColumn<int>("drafts");
        QTest::addColumn<int>("pending");
        QTest::addColumn<int>("failed");
        QTest::addColumn<bool>("processing");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("syncNow");
        QTest::addColumn<bool>("retry");
        QTest::newRow("nothing queued") << 0 << 0 << 0 << false << "" << false << false;
        QTest::newRow("pending") << 0 << 3 << 0 << false << "Image sync queue: 3 pending" << true << false;
        QTest::newRow("all three") << 1 << 2 << 4 << false
                                   << "Image sync queue: 1 draft (tap Add Product to save), 2 pending, 4 failed" << true << true;
        QTest::newRow("uploading") << 0 << 2 << 1 << true << "Syncing product images... (2 pending, 1 failed)" << false << true;
        QTest::newRow("failed only") << 0 << 0 << 1 << false << "Image sync queue: 1 failed" << false << true;
    }
    void banner()
    {
        QFETCH(int, drafts);
        QFETCH(int, pending);
        QFETCH(int, failed);
        QFETCH(bool, processing);
        QFETCH(QString, text);
        QFETCH(bool, syncNow);
        QFETCH(bool, retry);
        auto model = screen();
        // Building the model already asks the queue to process once, with false. syncNow() passes
        // true, which is how the two can be told apart in this list.
        QCOMPARE(m_queue.processed, QList<bool>{false});
        // The counts change after the model was built, so the banner has to follow the queue
        // rather than a value read at the start.
        m_queue.set({drafts, pending, failed, processing});
        QCOMPARE(model->bannerVisible(), !text.isEmpty());
        if (!text.isEmpty())
            QCOMPARE(model->bannerText(), text);
        QCOMPARE(model->bannerFailed(), failed > 0);
        QCOMPARE(model->showSyncNow(), syncNow);
        QCOMPARE(model->showRetryFailed(), retry);
    }

    void queueActionsSayWhatTheyStarted()
    {
        auto model = screen();
        model->syncNow();
        QTRY_COMPARE(model->snackBar()->text(), QString("Image sync started"));
        QCOMPARE(model->snackBar()->tone(), SnackBarTone::success);
        // last() is needed because the list begins with the entry made when the model was built.
        QCOMPARE(m_queue.processed.last(), true);
        model->retryFailed();
        QTRY_COMPARE(model->snackBar()->text(), QString("Retry started for failed image uploads"));
        QCOMPARE(m_queue.retried, 1);
    }

    void offlineTheQueueWaits()
    {
        FakeConnectivity network;
        awaitTask(m_store->context().connectivity().initialize(network));
        // The network goes down before the model is built, and the wait below makes sure that the
        // store's context has noticed.
        network.change({ConnectivityResult::none});
        QTRY_VERIFY(m_store->context().connectivity().isOffline());
        auto model = screen();
        model->syncNow();
        // The warning is there as soon as the call returns, so a plain comparison does. The retry
        // after it must not reach the queue either.
        QCOMPARE(model->snackBar()->text(), ProductsWebScreenModel::offlineText);
        QCOMPARE(model->snackBar()->tone(), SnackBarTone::warning);
        model->retryFailed();
        QCOMPARE(m_queue.retried, 0);
    }

    void editorAndLibraryFollowTheRights()
    {
        m_store->seed("users/store1/products/a", product("", "Tea").toFirestore());
        // The signed-in user and the provider keys have to name the same member as the document
        // seeded below, which carries the rights under test.
        m_store->user.uid = "member1";
        m_store->context().providers().setKeys({"store1", "member1", 0});
        StoreMember member = memberRecord(StoreRole::custom, MemberStatus::active);
        member.permissionMode = PermissionMode::customOnly;
        member.customPermissions = PermissionMap{{"/products", {"view", "update"}}};
        member.permissions = PermissionMap{{"/products", {"view", "update"}}};
        m_store->seed("users/store1/members/member1", member.toFirestore());
        auto model = screen();
        settle(*model);
        QVERIFY(model->canView());
        QVERIFY(model->canUpdate());
        QVERIFY(!model->canCreate());
        // An empty id asks for a new product and so needs the create right, which this member
        // lacks. An existing id needs update, which is granted.
        model->openEditor("");
        QVERIFY(m_editor.opened.isEmpty());
        QCOMPARE(model->snackBar()->tone(), SnackBarTone::warning);
        QCOMPARE(model->snackBar()->text(), PermissionCenter::deniedActionMessage("/products", PermissionAction::create));
        model->openEditor("a");
        QCOMPARE(m_editor.opened.size(), 1);
        QCOMPARE(m_editor.opened.first()->name, QString("Tea"));
        model->openLibrary();
        QCOMPARE(m_library.opened, 1);
    }

    void exportNeedsAList()
    {
        auto model = screen();
        settle(*model);
        model->exportCsv();
        QCOMPARE(model->snackBar()->text(), QString("No menu items to export"));
        QCOMPARE(model->snackBar()->tone(), SnackBarTone::warning);
    }

    void exportSavesTheWholeList()
    {
        seedProducts(45);
        auto model = screen();
        settle(*model);
        // The search narrows the view to ten products, yet all 45 must be exported.
        model->setSearchText("item 01");
        model->exportCsv();
        QTRY_COMPARE(model->snackBar()->text(), QString("✅ Exported 45 menu items to CSV"));
        QCOMPARE(model->snackBar()->tone(), SnackBarTone::success);
        // 46 rows are the 45 products and the header line.
        QCOMPARE(parseCsvRowsCount(m_files.saves.first().bytes), 46);
        m_files.failure = "Disk full";
        model->exportCsv();
        QTRY_COMPARE(model->snackBar()->text(), QString("Export failed: Disk full"));
        QCOMPARE(model->snackBar()->tone(), SnackBarTone::error);
    }

    void importWithBadRowsShowsTheirErrors()
    {
        // Tea and Lassi are added. Coffee has an unreadable price and the next row has no name, so
        // two rows are skipped, but just the bad price yields an error text. Rows are numbered
        // from 1 after the header, which makes Coffee row 2.
        m_files.picked = PickedFile{"menu.csv", "name,price\nTea,10\nCoffee,abc\n,5\nLassi,30\n"};
        auto model = screen();
        settle(*model);
        model->importCsv();
        QTRY_VERIFY(model->resultShown());
        QVERIFY(!model->importing());
        QCOMPARE(model->resultKind(), ProductsWebScreenModel::ResultKind::Warnings);
        QCOMPARE(model->resultTitle(), QString("Import Completed with Warnings"));
        QCOMPARE(model->resultAddedText(), QString("2 products added"));
        QCOMPARE(model->resultSkippedText(), QString("2 rows skipped"));
        QCOMPARE(model->resultErrors(), QStringList{"Row 2: Invalid price \"abc\""});
        m_store->clock().advance(std::chrono::seconds(5));
        QTRY_COMPARE(model->footerText(), QString("Showing 1 to 2 of 2 results"));
    }

    // The result appears when something was added or an error arose. Rows that merely lack a name
    // or a price are skipped silently, so the first file shows nothing.
    void importOutcomes_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("title");
        QTest::newRow("every row skipped without an error") << QByteArray("name,price\n,1\nTea,\n") << false << "";
        QTest::newRow("nothing but errors") << QByteArray("name;price\n") << true << "Import Failed";
        QTest::newRow("clean") << QByteArray("name,price\nTea,10\n") << true << "Import Successful";
        // Tea is complete before the quote opens, so one product counts as added and the outcome
        // is a warning. In the next row the quote opens in the first product, nothing is added,
        // and the import has failed.
        QTest::newRow("stopped half-way by an unclosed quote")
            << QByteArray("name,price\nTea,10\n\"Coffee,20\nLassi,30\n") << true << "Import Completed with Warnings";
        QTest::newRow("stopped at its first row") << QByteArray("name,price\n\"Tea,10\n") << true << "Import Failed";
    }
    void importOutcomes()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, shown);
        QFETCH(QString, title);
        m_files.picked = PickedFile{"menu.csv", file};
        auto model = screen();
        settle(*model);
        model->importCsv();
        // Turns the event loop once, so that an import that has not begun yet is not taken for one
        // that has ended.
        QTest::qWait(0);
        QTRY_VERIFY(!model->importing());
        // One case expects no result, which cannot be waited for, so pending events are delivered
        // before resultShown() is read.
        QCoreApplication::processEvents();
        QCOMPARE(model->resultShown(), shown);
        if (shown)
            QCOMPARE(model->resultTitle(), title);
    }

private:
    // Counts with the application's own CSV parser rather than by line breaks, so a break inside a
    // quoted field would not add a row. The header is counted.
    static int parseCsvRowsCount(const QByteArray& bytes) { return int(parseCsvRows(QString::fromUtf8(bytes)).size()); }
};

// Starts the tests on a QCoreApplication, so they need no display. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestProductsWebScreenModel)
#include "tst_products_web_screen_model.moc"
