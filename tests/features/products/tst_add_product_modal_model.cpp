/*
 * Drives the product editor's model through its public calls against a fresh test store, then
 * checks three places: the model's own state, the message on the page's snack bar and the records
 * in the database. Files, storage and connectivity are fakes that a test sets before it acts. Each
 * test begins online with store1 opened as its owner; tests that need another state change it
 * first. Saving, uploading and library answers finish through the event loop, so their outcomes
 * are awaited with the QTRY macros, while form checks are compared at once.
 */
#include "core/services/images/offline_image_upload_exception.h"
#include "core/widgets/snack_bar_host.h"
#include "features/permissions/permission_test_store.h"
#include "features/permissions/services/permission_center.h"
#include "features/products/image_fixtures.h"
#include "features/products/screens/add_product_modal_model.h"
#include "features/products/screens/products_web_screen_model.h"
#include "support/fake_cloud_storage.h"
#include "support/fake_connectivity.h"
#include "support/fake_files.h"
#include "core/data/app_database.h"
#include "core/modules/service_set.h"
#include "features/products/services/image_library_requests.h"
#include "features/products/services/pending_product_image_upload_service.h"
#include "features/products/services/product_editor_requests.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// The price of 120 and the stock of 9 are what the edit test expects to find again. An unset
// category and an empty one are separate cases, and categoryList() uses both.
ProductModel seeded(const QString& id, const QString& name, std::optional<QString> category = std::nullopt)
{
    ProductModel p;
    p.id = id;
    p.name = name;
    p.price = 120;
    p.stock = 9;
    p.category = category;
    return p;
}

}

// The product editor's model over a store of its own: the record it builds, the name check,
// the categories, the offline draft and its link, the library pick, and the rights.
class TestAddProductModalModel : public QObject
{
    Q_OBJECT

    FakeCloudStorage m_storage;
    // Hands the model whatever `picked` holds, so a test fills it before it calls uploadImage() or
    // reuploadImage().
    FakeFilePicker m_files;
    // Decides whether an upload goes out or becomes a draft. init() connects it to the store's
    // connectivity service.
    FakeConnectivity m_network;
    // Rebuilt for every test. It is given pointers to the storage and picker fakes, which are
    // declared earlier and therefore outlive it.
    std::unique_ptr<PermissionTestStore> m_store;
    // Stands for the page beneath the editor. Messages land here, so they can still be read once
    // the model has closed.
    SnackBarHost m_page;

    // Without a product the model is an add form, with one it edits that product. Events run until
    // resolved() is true, because rights and data arrive after construction; the wait's result is
    // not checked here, so callers notice through their own checks.
    std::unique_ptr<AddProductModalModel> editor(const std::optional<ProductModel>& product = std::nullopt)
    {
        auto model = std::make_unique<AddProductModalModel>(m_store->context().services(), product);
        model->setPageSnackBar(&m_page);
        [[maybe_unused]] const bool resolved = QTest::qWaitFor([&model] { return model->resolved(); });
        return model;
    }

    Database database() { return Database(m_store->context().database().database()); }
    QVariantMap stored(const QString& id) { return awaitTask(database().doc("users/store1/products/" + id).get()).data().value_or(QVariantMap()); }
    // Reads the collection straight from the database instead of asking the model, so the checks
    // see what was really written.
    QList<ProductModel> storedProducts()
    {
        QList<ProductModel> products;
        const QuerySnapshot snapshot = awaitTask(database().collection("users/store1/products").get());
        for (const DocumentSnapshot& document : snapshot.docs())
            products << ProductModel::fromFirestore(document.id(), document.data().value_or(QVariantMap())).value();
        return products;
    }

    // Writes to the same collection that storedProducts() reads, so a seeded item is counted there
    // too.
    void seed(const ProductModel& product)
    {
        m_store->seed("users/store1/products/" + product.id, product.toFirestore());
    }

    // Reports the change through the fake that init() has connected, so it works at any point in a
    // test, before or after the editor is built.
    void goOffline() { m_network.change({ConnectivityResult::none}); }

private slots:
    // The fakes live as long as the test object, so they are cleared here first; otherwise an
    // upload or a picked file from one test would be seen by the next.
    void init()
    {
        m_storage.objects.clear();
        m_storage.uploads.clear();
        m_files.picked.reset();
        // Has to be set before initialize() receives the fake at the end, so that a test starts
        // online whatever the one before it did.
        m_network.results = {ConnectivityResult::wifi};
        // An old message still showing could satisfy or spoil the next test's check of the text.
        m_page.dismiss();
        m_store = std::make_unique<PermissionTestStore>(DeploymentSettings::load({}),
                                                        PermissionTestPlatform{&m_storage, &m_files});
        // An owner has every right, which keeps permissions out of the way everywhere except in
        // rights().
        m_store->openStore1AsOwner();
        awaitTask(m_store->context().connectivity().initialize(m_network));
    }
    void cleanup()
    {
        // Lets held uploads go before the store they belong to is destroyed.
        m_storage.release();
        m_store.reset();
    }

    // Fixes the defaults of a form where only the name was filled in, first on the built record
    // and then on what is saved.
    void aNameOnlyRecord()
    {
        auto model = editor();
        QCOMPARE(model->title(), QStringLiteral("Add Menu Item"));
        QCOMPARE(model->submitText(), QStringLiteral("✅ ADD PRODUCT"));
        model->setName("  Masala Dosa ");
        const ProductModel record = model->buildRecord();
        // The id stays empty in the built record of a new item; it does not come from the form.
        QCOMPARE(record.id, QString());
        QCOMPARE(record.name, QStringLiteral("Masala Dosa"));
        // Empty number fields are treated differently: the selling price becomes 0, while purchase
        // price, tax rate and discount stay unset.
        QCOMPARE(record.price, 0.0);
        QCOMPARE(record.purchasePrice, std::nullopt);
        QCOMPARE(record.stock, qint64(0));
        // An alert level of 5 is filled in although nothing was typed.
        QCOMPARE(record.lowStockAlert, std::optional<qint64>(5));
        QCOMPARE(record.unit, ProductUnit::piece);
        QVERIFY(record.isAvailable);
        QVERIFY(record.showInQrMenu);
        QVERIFY(!record.isSpecial);
        QCOMPARE(record.dietaryTag, DietaryTag::none);
        QCOMPARE(record.spiceLevel, SpiceLevel::na);
        QVERIFY(record.allergens.isEmpty());
        QCOMPARE(record.descriptionEn, std::nullopt);
        QCOMPARE(record.gstRate, std::nullopt);
        QCOMPARE(record.discount, std::nullopt);
        // Creation time comes from the store's clock, which lets the test compare it exactly.
        QCOMPARE(record.createdAt, m_store->clock().now());

        model->submit();
        QTRY_VERIFY(model->isClosed());
        QCOMPARE(m_page.text(), QStringLiteral("Product added"));
        QCOMPARE(m_page.tone(), SnackBarTone::success);
        const QList<ProductModel> products = storedProducts();
        QCOMPARE(products.size(), 1);
        QCOMPARE(products.first().name, QStringLiteral("Masala Dosa"));
        QCOMPARE(products.first().lowStockAlert, std::optional<qint64>(5));
    }

    // The item gets values that differ from the new-item defaults, such as kg instead of piece and
    // an alert of 12 instead of 5. If the model rebuilt a field from defaults and not from the
    // item, the comparison would show it.
    void anEditKeepsWhatTheFormDoesNotShow()
    {
        ProductModel item = seeded("p1", "Rice");
        item.unit = ProductUnit::kg;
        item.showInQrMenu = false;
        item.isSpecial = true;
        item.barcode = " 8901234 ";
        item.lowStockAlert = 12;
        item.purchasePrice = 40;
        item.gstRate = 5;
        seed(item);
        auto model = editor(item);
        QCOMPARE(model->title(), QStringLiteral("Edit Menu Item"));
        QCOMPARE(model->submitText(), QStringLiteral("✅ UPDATE PRODUCT"));
        // Whole numbers are put into the form with one decimal, so 120 reads 120.0.
        QCOMPARE(model->property("price").toString(), QStringLiteral("120.0"));
        QCOMPARE(model->property("purchasePrice").toString(), QStringLiteral("40.0"));
        QCOMPARE(model->property("gstRate").toString(), QStringLiteral("5.0"));
        const ProductModel record = model->buildRecord();
        QCOMPARE(record.id, QStringLiteral("p1"));
        QCOMPARE(record.unit, ProductUnit::kg);
        QVERIFY(!record.showInQrMenu);
        QVERIFY(record.isSpecial);
        // The barcode is passed on but trimmed: the blanks around 8901234 are gone.
        QCOMPARE(record.barcode, std::optional<QString>("8901234"));
        QCOMPARE(record.lowStockAlert, std::optional<qint64>(12));
        QCOMPARE(record.stock, qint64(9));
        // An edit keeps the original creation time, whereas a new item takes the clock's.
        QCOMPARE(record.createdAt, item.createdAt);

        // The default of 5 also applies to an existing item without an alert level, so editing
        // such an item gives it one.
        item.lowStockAlert.reset();
        QCOMPARE(editor(item)->buildRecord().lowStockAlert, std::optional<qint64>(5));
    }

    void names_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("error");
        // Length counts after trimming: this text has three characters, but one remains. Blanks
        // alone leave none and get the other message.
        QTest::newRow("one character") << QString(" A ") << QString("Item name must be at least 2 characters");
        QTest::newRow("blanks") << QString("   ") << QString("Item name is required");
        QTest::newRow("two characters") << QString("Ok") << QString();
    }
    void names()
    {
        QFETCH(QString, name);
        QFETCH(QString, error);
        auto model = editor();
        model->setName(name);
        model->submit();
        QCOMPARE(model->nameError(), error);
        // A rejected name must stop submit() before anything starts: no saving state, no closing
        // and no record.
        if (!error.isEmpty()) {
            QVERIFY(!model->saving());
            QVERIFY(!model->isClosed());
            QVERIFY(storedProducts().isEmpty());
        } else {
            QTRY_VERIFY(model->isClosed());
        }
    }

    // The six products carry b, B, a, an empty text, no category and a second a. Three entries
    // remain, since empty and unset ones are dropped and repeats merged, but b and B stay apart.
    void categoryList()
    {
        seed(seeded("p1", "Tea", "b"));
        seed(seeded("p2", "Coffee", "B"));
        seed(seeded("p3", "Idli", "a"));
        seed(seeded("p4", "Vada", ""));
        seed(seeded("p5", "Dosa"));
        seed(seeded("p6", "Upma", "a"));
        auto model = editor();
        // Capitals sort before small letters, and the marker for adding a category closes the
        // list. The entries come from stored products, so they may take a moment to appear.
        QTRY_COMPARE(model->categoryEntries(), QStringList({"B", "a", "b", "__add_new__"}));
        // True tells the caller that the marker was chosen and a name must be asked for. The
        // marker never becomes the category itself.
        QVERIFY(model->chooseCategory(AddProductModalModel::addNewMarker));
        QCOMPARE(model->category(), QString());
        model->addCategory("  Main Course ");
        QCOMPARE(model->category(), QStringLiteral("Main Course"));
        // An added category goes after the stored ones and is not sorted in; by the order above,
        // Main Course would stand between B and a.
        QCOMPARE(model->categoryEntries(), QStringList({"B", "a", "b", "Main Course", "__add_new__"}));
        // The added name was not saved with a product, so it leaves the list as soon as another
        // category is chosen.
        QVERIFY(!model->chooseCategory("a"));
        QCOMPARE(model->categoryEntries(), QStringList({"B", "a", "b", "__add_new__"}));
        // A blank name is ignored and the earlier choice of a stays.
        model->addCategory("   ");
        QCOMPARE(model->category(), QStringLiteral("a"));
    }

    void numbersThatAreNotNumbers_data()
    {
        QTest::addColumn<QString>("cost");
        QTest::addColumn<QString>("gst");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QVariant>("savedCost");
        QTest::addColumn<QVariant>("savedGst");
        QTest::addColumn<double>("savedPrice");
        // Text that is not wholly a number counts as no value: neither the lone point nor 5% is
        // read as 0 or 5. The empty price is the exception and becomes 0.
        QTest::newRow("lone point, percent sign, empty price")
            << QString(".") << QString("5%") << QString() << QVariant() << QVariant() << 0.0;
        QTest::newRow("numbers") << QString("35.5") << QString("12") << QString("99.99") << QVariant(35.5) << QVariant(12.0)
                                 << 99.99;
    }
    void numbersThatAreNotNumbers()
    {
        QFETCH(QString, cost);
        QFETCH(QString, gst);
        QFETCH(QString, price);
        auto model = editor();
        model->setName("Tea");
        model->setPurchasePrice(cost);
        model->setGstRate(gst);
        model->setPrice(price);
        const ProductModel record = model->buildRecord();
        // Turns an unset number into an invalid QVariant, the same form the data rows use, so that
        // both cases fit one column.
        const auto shown = [](const std::optional<double>& value) { return value ? QVariant(*value) : QVariant(); };
        QTEST(shown(record.purchasePrice), "savedCost");
        QTEST(shown(record.gstRate), "savedGst");
        QTEST(record.price, "savedPrice");
    }

    // Follows a picture chosen without a connection: it is kept as a draft, queued, and tied to
    // the product once that is saved.
    void offlineImageIsLinkedToTheNewItem()
    {
        goOffline();
        auto model = editor();
        model->setName("Paneer Tikka");
        m_files.picked = PickedFile{"tikka.png", photoBytes(800, 600, "png")};
        model->uploadImage();
        // The uploading state is set during the call itself, before the picture is processed, so
        // it can be checked without waiting.
        QVERIFY(model->uploading());
        QCOMPARE(model->imageState(), AddProductModalModel::ImageState::Uploading);
        QTRY_COMPARE(model->imageState(), AddProductModalModel::ImageState::Draft);
        // The picked file was a PNG, but the draft is held as a JPEG data address, so it was
        // encoded again on the way and can be shown without a connection.
        QVERIFY(model->draftImage().startsWith("data:image/jpeg;base64,/9j/"));
        QCOMPARE(m_page.text(), OfflineImageUploadException::offlineDraftText);
        QCOMPARE(m_page.tone(), SnackBarTone::warning);
        QVERIFY(m_storage.uploads.isEmpty());

        model->submit();
        QTRY_VERIFY(model->isClosed());
        // The product is saved although its picture is not yet uploaded. The message says so, and
        // its tone is a warning, not a success.
        QCOMPARE(m_page.text(), QStringLiteral("Product added. Image sync is pending until internet is available."));
        QCOMPARE(m_page.tone(), SnackBarTone::warning);
        const QList<ProductModel> products = storedProducts();
        QCOMPARE(products.size(), 1);
        const QList<PendingProductImageUpload> queued = m_store->context().services().get<PendingProductImageUploadService>().entries();
        QCOMPARE(queued.size(), 1);
        // The link needs the id the product received on saving, so the queue entry can be
        // completed only after the save.
        QCOMPARE(queued.first().productId, std::optional<QString>(products.first().id));
        QCOMPARE(m_store->context().services().get<PendingProductImageUploadService>().stats(), (PendingImageQueueStats{0, 1, 0, false}));
    }

    void aRemovedDraftLinksNothing()
    {
        goOffline();
        auto model = editor();
        model->setName("Paneer Tikka");
        m_files.picked = PickedFile{"tikka.png", photoBytes(800, 600, "png")};
        model->uploadImage();
        QTRY_COMPARE(model->imageState(), AddProductModalModel::ImageState::Draft);
        // Removes the picture from the form but not from the queue: the entry is still there
        // below, without a product, and the save message no longer mentions a pending image.
        model->clearImage();
        QCOMPARE(model->imageState(), AddProductModalModel::ImageState::Empty);
        model->submit();
        QTRY_VERIFY(model->isClosed());
        QCOMPARE(m_page.text(), QStringLiteral("Product added"));
        const QList<PendingProductImageUpload> queued = m_store->context().services().get<PendingProductImageUploadService>().entries();
        QCOMPARE(queued.size(), 1);
        QVERIFY(queued.first().isDraft());
    }

    void onlineUploadShowsTheImage()
    {
        auto model = editor();
        m_files.picked = PickedFile{"tikka.jpg", photoBytes(500, 500)};
        model->uploadImage();
        QTRY_COMPARE(model->imageState(), AddProductModalModel::ImageState::Picture);
        // The reference is the address of the stored upload, not a data address as in the offline
        // case.
        QCOMPARE(model->imageReference(), FakeCloudStorage::addressOf(m_storage.uploads.first().path));
        QCOMPARE(m_page.text(), QStringLiteral("✅ Image uploaded"));
        QCOMPARE(m_page.tone(), SnackBarTone::success);

        // The name says JPEG but the bytes are plain text. The upload is refused because of the
        // content.
        m_files.picked = PickedFile{"notes.jpg", "plain text"};
        model->reuploadImage();
        QTRY_VERIFY(!model->uploading());
        // The failed second upload does not bring the earlier picture back; the form is left
        // without one.
        QCOMPARE(model->imageState(), AddProductModalModel::ImageState::Empty);
        QCOMPARE(m_page.text(), QStringLiteral("Upload failed: The selected file is not a supported image."));
        QCOMPARE(m_page.tone(), SnackBarTone::error);
    }

    // The test plays the library: the model sends a request, and answer() supplies the chosen
    // entry. Empty texts in an entry must not wipe what the user has typed.
    void aLibraryPickWithEmptyTextsChangesOnlyTheImage()
    {
        auto model = editor();
        model->setName("Tea");
        model->addCategory("Drinks");
        model->setProperty("descriptionEn", "Hot");
        ImageLibraryRequests& library = m_store->context().services().get<ImageLibraryRequests>();
        QSignalSpy asked(&library, &ImageLibraryRequests::openRequested);
        model->chooseFromLibrary();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().first().toBool(), true);
        AdminImageModel entry;
        entry.imageUrl = "https://library.test/tea.jpg";
        library.answer(entry);
        QTRY_COMPARE(model->imageReference(), QStringLiteral("https://library.test/tea.jpg"));
        QCOMPARE(model->property("name").toString(), QStringLiteral("Tea"));
        QCOMPARE(model->category(), QStringLiteral("Drinks"));
        QCOMPARE(model->property("descriptionEn").toString(), QStringLiteral("Hot"));

        // Each choice needs a request of its own before it is answered. This time the entry has
        // texts, and they replace the name, category and description.
        model->chooseFromLibrary();
        entry.name = "Masala Chai";
        entry.category = "Beverages";
        entry.description = "Spiced tea";
        library.answer(entry);
        QTRY_COMPARE(model->property("name").toString(), QStringLiteral("Masala Chai"));
        QCOMPARE(model->category(), QStringLiteral("Beverages"));
        QCOMPARE(model->property("descriptionEn").toString(), QStringLiteral("Spiced tea"));
    }

    void rights()
    {
        ProductModel item = seeded("p1", "Tea");
        seed(item);
        // Switches from the owner to a member by changing both the signed-in user and the keys of
        // the providers, then stores the member record the rights are read from.
        m_store->user.uid = "member1";
        m_store->context().providers().setKeys({"store1", "member1", 0});
        StoreMember member = memberRecord(StoreRole::custom, MemberStatus::active);
        member.permissionMode = PermissionMode::customOnly;
        // View and create without update or delete separates the two uses of the form: this member
        // may add items but not change them.
        member.customPermissions = PermissionMap{{"/products", {"view", "create"}}};
        member.permissions = member.customPermissions;
        m_store->seed("users/store1/members/member1", member.toFirestore());

        auto edit = editor(item);
        // The member's rights are read from the store, so they may arrive after the editor is
        // built.
        QTRY_VERIFY(edit->canView());
        QVERIFY(!edit->submitEnabled());
        QVERIFY(!edit->showDelete());
        // submit() checks the right itself and does not rely on the disabled button: calling it
        // directly brings the denied message.
        edit->submit();
        QCOMPARE(m_page.text(), PermissionCenter::deniedActionMessage("/products", PermissionAction::update));
        QCOMPARE(m_page.tone(), SnackBarTone::warning);
        // mayDelete() does more than answer: when it refuses, it also shows the message for the
        // delete action, replacing the one for update.
        QVERIFY(!edit->mayDelete());
        QCOMPARE(m_page.text(), PermissionCenter::deniedActionMessage("/products", PermissionAction::delete_));
        // A new item needs create instead of update, so the same member can submit here.
        QVERIFY(editor()->submitEnabled());
    }

    // Runs as the owner that init() signed in, so the delete button is offered and the call goes
    // through.
    void deleteNeedsTheRightAndCloses()
    {
        ProductModel item = seeded("p1", "Tea");
        seed(item);
        auto model = editor(item);
        QVERIFY(model->showDelete());
        model->deleteProduct();
        QTRY_VERIFY(model->isClosed());
        QVERIFY(storedProducts().isEmpty());
    }

    void resultsAfterClosingAreDropped()
    {
        // Holds the upload in flight, which makes it possible to close the editor between its
        // start and its end.
        m_storage.stallUploads = true;
        auto model = editor();
        m_files.picked = PickedFile{"tikka.jpg", photoBytes(500, 500)};
        model->uploadImage();
        // Closing has to wait until the upload has really begun; otherwise no late result would
        // exist to be dropped.
        QTRY_COMPARE(m_storage.uploads.size(), 1);
        model->close();
        m_storage.stallUploads = false;
        m_storage.release();
        // Nothing is supposed to happen, so there is no condition to wait for. A fixed number of
        // rounds gives the late result its chance to arrive before the checks.
        for (int round = 0; round < 20; ++round)
            QCoreApplication::processEvents();
        QCOMPARE(model->imageReference(), QString());
        QVERIFY(!m_page.showing());
    }

    // The list screen and the editor do not know each other. They meet through shared services:
    // the request object for opening, and the upload queue for the banner.
    void theProductsScreenOpensThisEditorAndCountsItsDraft()
    {
        seed(seeded("p1", "Tea"));
        ProductsWebScreenModel screen(m_store->context().services(), {});
        QTRY_VERIFY(screen.resolved());
        QTRY_COMPARE(screen.status(), ScreenModel::Status::Ready);
        QSignalSpy opened(&m_store->context().services().get<ProductEditorRequests>(), &ProductEditorRequests::openRequested);
        screen.openEditor("p1");
        QCOMPARE(opened.size(), 1);
        // The screen is given an id but passes on the whole product, so the editor need not look
        // it up.
        QCOMPARE(opened.first().first().value<ProductModel>().name, QStringLiteral("Tea"));
        // An empty id asks for a new item, which travels as a null argument.
        screen.openEditor("");
        QVERIFY(opened.last().first().isNull());

        goOffline();
        auto model = editor();
        m_files.picked = PickedFile{"tikka.png", photoBytes(300, 300, "png")};
        model->uploadImage();
        QTRY_COMPARE(model->imageState(), AddProductModalModel::ImageState::Draft);
        // The draft was made by the editor, yet the screen's banner appears without a reload,
        // because the screen follows the same queue.
        QTRY_VERIFY(screen.bannerVisible());
    }
};

// The model is tested without its view, so an application without a GUI is enough, even for the
// image work.
QTEST_GUILESS_MAIN(TestAddProductModalModel)
#include "tst_add_product_modal_model.moc"
