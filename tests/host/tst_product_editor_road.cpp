/*
 * Opens the product editor in the running app and checks both the items on screen and the view
 * models behind them. A model is looked up from an item with viewModelAbove, so the page or editor
 * must be shown first, and each newly opened editor needs a new lookup. One test uses the demo
 * catalogue; the other two borrow the RunningApp inside a LiveStoreApp, which therefore has to
 * live as long as the test uses it. Fake plugins are put in by a callback that is handed over
 * before the app starts.
 */
#include "live_store_app.h"
#include "quick_items.h"
#include "running_app.h"
#include "till_steps.h"

#include "core/platform/platform_registry.h"
#include "core/platform/plugin_names.h"
#include "features/products/screens/add_product_modal_model.h"
#include "features/products/screens/products_web_screen_model.h"
#include "support/fake_files.h"
#include "core/services/connectivity/connectivity_service.h"

#include <QBuffer>
#include <QImage>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

// The product editor in the running program: over the demo catalogue, the catalogue's pictures,
// the editor for a new item and for a seeded item with its picture; on a live store, the shared
// library from the page and from the editor, and an offline draft.
class TestProductEditorRoad : public QObject
{
    Q_OBJECT

private slots:
    void editorOverTheDemoCatalogue()
    {
        // The fake picker stands in for the file selector. It is given no file, as this test
        // uploads nothing.
        RunningApp app([](PlatformRegistry& platform) {
            platform.registerPlugin(PluginNames::fileSelector, std::make_unique<FakeFilePicker>());
        });
        QVERIFY(app.start({1280, 800}));
        QVERIFY(TillSteps::enterDemoTill(app, "productGrid"));
        QQuickView* view = app.view();
        app.router().go("/products");
        QVERIFY(shownItem(view, "catalogueTable"));

        // The table shows the pictures of the products that have one.
        QQuickItem* thumbnail = shownItem(view, "productThumbnail");
        QVERIFY(thumbnail);
        // failed says something only once loading has ended, so the wait comes first and the check
        // for success after it.
        QVERIFY(QTest::qWaitFor([&] { return !thumbnail->property("loading").toBool(); }, 10000));
        QVERIFY(!thumbnail->property("failed").toBool());

        QMetaObject::invokeMethod(findItem(view, "addButton"), "clicked");
        QQuickItem* title = shownItem(view, "editorTitle");
        QVERIFY(title);
        QCOMPARE(title->property("text").toString(), QStringLiteral("Add Menu Item"));
        AddProductModalModel* editor = viewModelAbove<AddProductModalModel>(title);
        QVERIFY(editor);
        // A new item has no picture yet. The seeded product further down starts in the Picture
        // state instead.
        QCOMPARE(editor->imageState(), AddProductModalModel::ImageState::Empty);
        lingerForPicture("editor-new");
        QMetaObject::invokeMethod(findItem(view, "closeEditor"), "clicked");
        // Waits until the title has left the tree, not just until it is hidden. Otherwise the next
        // lookup of editorTitle could find the old editor's title.
        QVERIFY(QTest::qWaitFor([&] { return !findItem(view, "editorTitle"); }, 10000));

        ProductsWebScreenModel* catalogue = viewModelAbove<ProductsWebScreenModel>(findItem(view, "searchField"));
        QVERIFY(catalogue);
        const ProductModel first = catalogue->shownProducts().first();
        // imageUrl is optional and is dereferenced below, so its presence is checked here.
        QVERIFY(first.imageUrl);
        // The editor is opened through the model with a product id, not by a click on a row. The
        // id makes it an edit, which the title then shows.
        catalogue->openEditor(first.id);
        title = shownItem(view, "editorTitle");
        QVERIFY(title);
        QCOMPARE(title->property("text").toString(), QStringLiteral("Edit Menu Item"));
        // The earlier pointer belonged to the editor that was closed, so the model is fetched
        // again from the new title.
        editor = viewModelAbove<AddProductModalModel>(title);
        QCOMPARE(editor->property("name").toString(), first.name);
        QCOMPARE(editor->imageState(), AddProductModalModel::ImageState::Picture);
        QCOMPARE(editor->imageReference(), *first.imageUrl);
        // Down to the picture, for whoever looks.
        QQuickItem* form = findItem(view, "editorForm");
        QVERIFY(form);
        // Content height minus visible height is the lowest scroll position: content 1000 high in
        // a form 600 high gives a contentY of 400.
        form->setProperty("contentY", form->property("contentHeight").toReal() - form->height());
        lingerForPicture("editor-seeded");
    }

    // On a store of the cloud engine: the page's "Library" opens the shared library, and the
    // editor's "Choose from Library" takes a photo from it with "Use Image".
    void libraryOnALiveStore()
    {
        LiveStoreApp live;
        QVERIFY(live.start());
        RunningApp& app = live.app();
        QQuickView* view = app.view();
        QVariantMap photo;
        photo.insert("name", QStringLiteral("Mini Butter Chicken"));
        photo.insert("description", QStringLiteral("Creamy tomato gravy"));
        photo.insert("category", QStringLiteral("Curries"));
        // A path to an asset, not a web address. The editor must take it over unchanged, as the
        // comparison at the end of the test shows.
        photo.insert("imageUrl", QStringLiteral("assets/images/demo_products/Mini Butter Chicken.jpg"));
        photo.insert("isActive", true);
        photo.insert("createdAt", QVariant::fromValue(Timestamp::fromMicroseconds(1797304564000000)));
        // Written straight to the store and awaited before the library is opened, so the grid's
        // count of exactly 1 comes from this entry.
        awaitTask(Database(live.client().shared_from_this()).doc("admin_image_library/lib1").set(photo));

        app.router().go("/products");
        QVERIFY(shownItem(view, "catalogueTable"));
        QMetaObject::invokeMethod(findItem(view, "libraryButton"), "clicked");
        QQuickItem* grid = shownItem(view, "libraryGrid");
        QVERIFY(grid);
        QVERIFY(QTest::qWaitFor([&] { return grid->property("count").toInt() == 1; }, 10000));
        // Browsing only: no card offers "Use Image".
        QQuickItem* use = findItem(view, "useImage");
        // findItem returns hidden items as well, so the button must exist and be invisible; a
        // missing button would fail the check.
        QVERIFY(use && !use->isVisible());
        QMetaObject::invokeMethod(findItem(view, "closeLibrary"), "clicked");
        // The library opened from the editor uses the same object names, so this one must be gone
        // before the next lookups.
        QVERIFY(QTest::qWaitFor([&] { return !findItem(view, "libraryGrid"); }, 10000));

        QMetaObject::invokeMethod(findItem(view, "addButton"), "clicked");
        QQuickItem* title = shownItem(view, "editorTitle");
        QVERIFY(title);
        AddProductModalModel* editor = viewModelAbove<AddProductModalModel>(title);
        QVERIFY(editor);
        QMetaObject::invokeMethod(findItem(view, "chooseFromLibrary"), "clicked");
        // The same entry now offers the button, because this time the library was opened from the
        // editor. shownItem waits for a visible one.
        use = shownItem(view, "useImage");
        QVERIFY(use);
        lingerForPicture("library-pick");
        QMetaObject::invokeMethod(use, "clicked");
        QVERIFY(QTest::qWaitFor([&] { return editor->imageState() == AddProductModalModel::ImageState::Picture; }, 10000));
        QCOMPARE(editor->imageReference(), photo.value("imageUrl").toString());
        // The test set no name in the new item; the name comes from the picked library entry.
        QCOMPARE(editor->property("name").toString(), QStringLiteral("Mini Butter Chicken"));
        // The pick closes the library by itself. This looks only once, so the grid must be gone by
        // the time the picture is set.
        QVERIFY(!findItem(view, "libraryGrid"));
    }

    // On a store of the cloud engine, offline: the picked photo waits as a draft, shown with
    // "Pending sync", and the page's banner counts it.
    void offlineDraftOnALiveStore()
    {
        FakeFilePicker* files = nullptr;
        LiveStoreApp live({}, [&files](PlatformRegistry& platform) {
            auto picker = std::make_unique<FakeFilePicker>();
            // A real JPEG is encoded in memory, 1200 by 900 pixels, so the editor gets bytes that
            // decode as a picture. The buffer writes into bytes, which must be complete before it
            // is copied into the PickedFile.
            QImage photo(1200, 900, QImage::Format_RGB32);
            photo.fill(QColor(214, 120, 40));
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            photo.save(&buffer, "JPG");
            picker->picked = PickedFile{"tikka.jpg", bytes};
            // The raw pointer is taken before the move, because the unique_ptr is empty afterwards
            // and the registry owns the picker.
            files = picker.get();
            platform.registerPlugin(PluginNames::fileSelector, std::move(picker));
        });
        QVERIFY(live.start());
        RunningApp& app = live.app();
        QQuickView* view = app.view();
        // The registry returns the Connectivity interface. The cast gives null if the registered
        // plugin is not the fake, hence the check before it is used.
        auto* network = dynamic_cast<FakeConnectivity*>(app.platform().find<Connectivity>(PluginNames::connectivity));
        QVERIFY(network);
        network->change({ConnectivityResult::none});
        // The app starts first and is cut off only then. The wait makes sure that the service has
        // taken in the change before the photo is picked.
        QVERIFY(QTest::qWaitFor([&] { return app.context()->connectivity().isOffline(); }, 5000));

        app.router().go("/products");
        QVERIFY(shownItem(view, "catalogueTable"));
        QMetaObject::invokeMethod(findItem(view, "addButton"), "clicked");
        QQuickItem* title = shownItem(view, "editorTitle");
        QVERIFY(title);
        AddProductModalModel* editor = viewModelAbove<AddProductModalModel>(title);
        QVERIFY(editor);
        editor->setProperty("name", QStringLiteral("Paneer Tikka"));
        editor->uploadImage();
        // The state is Draft and not Picture, which the other tests reach with a picture that has
        // a reference.
        QVERIFY(QTest::qWaitFor([&] { return editor->imageState() == AddProductModalModel::ImageState::Draft; }, 10000));
        // The badge and the banner both show while the editor is still open and the product has
        // not been saved.
        QVERIFY(shownItem(view, "pendingSyncBadge"));
        QVERIFY(shownItem(view, "imageQueueBanner"));
        QQuickItem* form = findItem(view, "editorForm");
        QVERIFY(form);
        form->setProperty("contentY", form->property("contentHeight").toReal() - form->height());
        lingerForPicture("editor-draft");
    }
};

QTEST_MAIN(TestProductEditorRoad)
#include "tst_product_editor_road.moc"
