#include "live_store_app.h"
#include "quick_items.h"
#include "running_app.h"
#include "till_steps.h"

#include "core/platform/platform_registry.h"
#include "core/platform/plugin_names.h"
#include "features/products/screens/add_product_modal_model.h"
#include "features/products/screens/products_web_screen_model.h"
#include "support/fake_files.h"

#include <QBuffer>
#include <QImage>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

namespace {

// Run under the picture tool with SHOT_AT set to a step's name, the road stops there a while.
void linger(const char* step)
{
    if (qgetenv("SHOT_AT") == step)
        QTest::qWait(60000);
}

QQuickItem* shown(QQuickView* view, const QString& name)
{
    QQuickItem* item = nullptr;
    const bool visible = QTest::qWaitFor([&] {
        item = findItem(view, name);
        return item && item->isVisible();
    }, 20000);
    return visible ? item : nullptr;
}

template <typename Model>
Model* modelAbove(QQuickItem* item)
{
    for (QQuickItem* up = item; up; up = up->parentItem())
        if (auto* model = up->property("viewModel").value<Model*>())
            return model;
    return nullptr;
}

}

// The product editor in the running program's demo: the catalogue's pictures, the editor for a
// new item from the page's button and for a seeded item with its picture.
class TestProductEditorRoad : public QObject
{
    Q_OBJECT

private slots:
    void editorOverTheDemoCatalogue()
    {
        RunningApp app([](PlatformRegistry& platform) {
            platform.registerPlugin(PluginNames::fileSelector, std::make_unique<FakeFilePicker>());
        });
        QVERIFY(app.start({1280, 800}));
        QVERIFY(TillSteps::enterDemoTill(app, "productGrid"));
        QQuickView* view = app.view();
        app.router().go("/products");
        QVERIFY(shown(view, "catalogueTable"));

        // The table shows the pictures of the products that have one.
        QQuickItem* thumbnail = shown(view, "productThumbnail");
        QVERIFY(thumbnail);
        QVERIFY(QTest::qWaitFor([&] { return !thumbnail->property("loading").toBool(); }, 10000));
        QVERIFY(!thumbnail->property("failed").toBool());

        QMetaObject::invokeMethod(findItem(view, "addButton"), "clicked");
        QQuickItem* title = shown(view, "editorTitle");
        QVERIFY(title);
        QCOMPARE(title->property("text").toString(), QStringLiteral("Add Menu Item"));
        AddProductModalModel* editor = modelAbove<AddProductModalModel>(title);
        QVERIFY(editor);
        QCOMPARE(editor->imageState(), AddProductModalModel::ImageState::Empty);
        linger("editor-new");
        QMetaObject::invokeMethod(findItem(view, "closeEditor"), "clicked");
        QVERIFY(QTest::qWaitFor([&] { return !findItem(view, "editorTitle"); }, 10000));

        ProductsWebScreenModel* catalogue = modelAbove<ProductsWebScreenModel>(findItem(view, "searchField"));
        QVERIFY(catalogue);
        const ProductModel first = catalogue->shownProducts().first();
        QVERIFY(first.imageUrl);
        catalogue->openEditor(first.id);
        title = shown(view, "editorTitle");
        QVERIFY(title);
        QCOMPARE(title->property("text").toString(), QStringLiteral("Edit Menu Item"));
        editor = modelAbove<AddProductModalModel>(title);
        QCOMPARE(editor->property("name").toString(), first.name);
        QCOMPARE(editor->imageState(), AddProductModalModel::ImageState::Picture);
        QCOMPARE(editor->imageReference(), *first.imageUrl);
        // Down to the picture, for whoever looks.
        QQuickItem* form = findItem(view, "editorForm");
        QVERIFY(form);
        form->setProperty("contentY", form->property("contentHeight").toReal() - form->height());
        linger("editor-seeded");
    }

    // On a store of the cloud engine, offline: the picked photo waits as a draft, shown with
    // "Pending sync", and the page's banner counts it.
    void offlineDraftOnALiveStore()
    {
        FakeFilePicker* files = nullptr;
        LiveStoreApp live({}, [&files](PlatformRegistry& platform) {
            auto picker = std::make_unique<FakeFilePicker>();
            QImage photo(1200, 900, QImage::Format_RGB32);
            photo.fill(QColor(214, 120, 40));
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            photo.save(&buffer, "JPG");
            picker->picked = PickedFile{"tikka.jpg", bytes};
            files = picker.get();
            platform.registerPlugin(PluginNames::fileSelector, std::move(picker));
        });
        QVERIFY(live.start());
        RunningApp& app = live.app();
        QQuickView* view = app.view();
        auto* network = dynamic_cast<FakeConnectivity*>(app.platform().find<Connectivity>(PluginNames::connectivity));
        QVERIFY(network);
        network->change({ConnectivityResult::none});
        QVERIFY(QTest::qWaitFor([&] { return app.context()->connectivity().isOffline(); }, 5000));

        app.router().go("/products");
        QVERIFY(shown(view, "catalogueTable"));
        QMetaObject::invokeMethod(findItem(view, "addButton"), "clicked");
        QQuickItem* title = shown(view, "editorTitle");
        QVERIFY(title);
        AddProductModalModel* editor = modelAbove<AddProductModalModel>(title);
        QVERIFY(editor);
        editor->setProperty("name", QStringLiteral("Paneer Tikka"));
        editor->uploadImage();
        QVERIFY(QTest::qWaitFor([&] { return editor->imageState() == AddProductModalModel::ImageState::Draft; }, 10000));
        QVERIFY(shown(view, "pendingSyncBadge"));
        QVERIFY(shown(view, "imageQueueBanner"));
        QQuickItem* form = findItem(view, "editorForm");
        QVERIFY(form);
        form->setProperty("contentY", form->property("contentHeight").toReal() - form->height());
        linger("editor-draft");
    }
};

QTEST_MAIN(TestProductEditorRoad)
#include "tst_product_editor_road.moc"
