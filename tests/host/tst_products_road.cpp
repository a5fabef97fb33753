/*
 * Walks through the menu pages of the running demo and checks what their models and items report.
 * Each test starts its own app with the callback from fakes(), whose picker answers the import
 * with badRows. Pages are opened through the router and awaited with shownItem before anything on
 * them is read. The last test first writes stock figures straight to the database, so that the
 * product page has something to warn about.
 */
#include "quick_items.h"
#include "running_app.h"
#include "till_steps.h"

#include "core/data/app_database.h"
#include "core/platform/platform_registry.h"
#include "core/platform/plugin_names.h"
#include "features/products/screens/products_web_screen_model.h"
#include "support/database_test_support.h"
#include "support/fake_files.h"

#include <QQuickItem>
#include <QQuickView>
#include <QTest>

namespace {
// Rows are counted from 1 without the header: Lassi is row 2, its price no plain number because of
// the currency sign, and Kulfi is row 3 with a negative price. The fourth row has no name and gets
// no message in the expected errors.
const QByteArray badRows = "name,price,unit\nChole Bhature,120,pcs\nLassi,₹60,pcs\nKulfi,-5,pcs\n,40,pcs\n";

// Works only while the catalogue page is open, since the model is looked up from its search field.
// The desktop and the phone layout both have that field.
ProductsWebScreenModel* catalogueOf(QQuickView* view)
{
    return viewModelAbove<ProductsWebScreenModel>(findItem(view, "searchField"));
}
}

// The menu screens in the running program's demo: the whole catalogue in its three views, an
// import with bad rows, a product's page with its low-stock warning, the combos with their
// form and the daily specials.
class TestProductsRoad : public QObject
{
    Q_OBJECT

    FakeFilePicker* m_files = nullptr;

    // Each run of the callback makes a new picker with its file already set. The registry owns it;
    // m_files only points to it, so it is good no longer than that app's registry.
    RunningApp::Fakes fakes()
    {
        return [this](PlatformRegistry& platform) {
            auto files = std::make_unique<FakeFilePicker>();
            files->picked = PickedFile{"menu.csv", badRows};
            m_files = files.get();
            platform.registerPlugin(PluginNames::fileSelector, std::move(files));
        };
    }

private slots:
    void catalogueOnTheDesktop()
    {
        RunningApp app(fakes());
        QVERIFY(app.start({1280, 800}));
        QVERIFY(TillSteps::enterDemoTill(app, "productGrid"));
        QQuickView* view = app.view();
        app.router().go("/products");
        QVERIFY(shownItem(view, "catalogueTable"));
        ProductsWebScreenModel* catalogue = catalogueOf(view);
        QVERIFY(catalogue);
        // The table pages by 20 and the demo has 150 products. The text is awaited, as the table
        // can show before the count is in.
        QTRY_COMPARE(catalogue->footerText(), QString("Showing 1 to 20 of 150 results"));
        lingerForPicture("table");

        QMetaObject::invokeMethod(findItem(view, "gridToggle"), "clicked");
        QVERIFY(shownItem(view, "catalogueGrid"));
        lingerForPicture("grid");

        // The fake picker supplies menu.csv, so no dialog has to be worked between the click and
        // the list of errors.
        QMetaObject::invokeMethod(findItem(view, "importButton"), "clicked");
        QVERIFY(shownItem(view, "importErrors"));
        QCOMPARE(catalogue->resultTitle(), QString("Import Completed with Warnings"));
        QCOMPARE(catalogue->resultErrors(),
                 (QStringList{"Row 2: Invalid price \"₹60\"", "Row 3: Invalid price \"-5\""}));
        lingerForPicture("import");
    }

    void cardsOnAPhone()
    {
        RunningApp app(fakes());
        QVERIFY(app.start({400, 800}));
        // enterDemo is used without a grid name here, as the phone layout has no productGrid to
        // wait for.
        QVERIFY(TillSteps::enterDemo(app));
        QQuickView* view = app.view();
        app.router().go("/products");
        QVERIFY(shownItem(view, "catalogueCards"));
        QTRY_COMPARE(catalogueOf(view)->phoneFooterText(), QString("Showing 1-20 of 150"));
        lingerForPicture("cards");
    }

    void productPageCombosAndSpecials()
    {
        RunningApp app(fakes());
        QVERIFY(app.start({1280, 800}));
        QVERIFY(TillSteps::enterDemoTill(app, "productGrid"));
        QQuickView* view = app.view();
        AppContext& context = *app.context();
        // Ordering by name with a limit of 1 picks one definite product without writing its id
        // into the test.
        const QuerySnapshot products = awaitTask(
            context.database().database().collection("users/demo_restaurant/products").orderBy(FieldPath("name")).limit(1).get());
        const QString id = products.docs().first().id();
        QVariantMap low;
        // A stock of 3 lies below the alert level of 5, which brings up the low-stock warning.
        low.insert("stock", qint64(3));
        low.insert("lowStockAlert", qint64(5));
        low.insert("purchasePrice", 80.0);
        // Awaited before the page is opened, so the page finds the low figures when it reads the
        // product.
        awaitTask(context.database().database().doc("users/demo_restaurant/products/" + id).update(low));

        app.router().push("/product/" + id);
        QQuickItem* warning = shownItem(view, "stockWarning");
        QVERIFY(warning);
        QCOMPARE(warning->property("text").toString(), QString("Low stock - Reorder soon"));
        lingerForPicture("detail");

        app.router().go("/combos");
        QVERIFY(shownItem(view, "newComboButton"));
        QMetaObject::invokeMethod(findItem(view, "newComboButton"), "clicked");
        QVERIFY(shownItem(view, "saveCombo"));
        // The button's text tells that the form is open for a new combo. The test does not save
        // it.
        QCOMPARE(findItem(view, "saveCombo")->property("text").toString(), QString("Create Combo"));
        lingerForPicture("combos");

        app.router().go("/daily-specials");
        QVERIFY(shownItem(view, "specialsList"));
        lingerForPicture("specials");
    }
};

QTEST_MAIN(TestProductsRoad)
#include "tst_products_road.moc"
