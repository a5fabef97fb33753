/*
 * Opens menu pages in windows over one demo-mode context, which initTestCase prepares once and the
 * tests then share. A test builds its own window, waits with the QTRY macros until the page has
 * loaded, finds items by object name and compares their properties with the screen model or with
 * fixed values. Buttons are pressed by invoking their signals, so no mouse position is involved.
 * The switch test goes one step further and reads the dish's document back from the database the
 * page writes to.
 */
#include "app/app_context_parts.h"
#include "core/data/offline_storage_service.h"
#include "core/services/demo/demo_data_service.h"
#include "core/data/app_database.h"
#include "core/data/current_hotel_id_provider.h"
#include "core/data/db/document_reference.h"
#include "core/data/db/snapshots.h"
#include "core/routing/route_location.h"
#include "features/menu/screens/qr_menu_screen_model.h"
#include "support/database_test_support.h"
#include "core/modules/service_set.h"
#include "support/fake_clipboard.h"
#include "support/page_window.h"
#include "support/scene_items.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

namespace {

// A menu page in a window of its own; file is a path below the module's QML folder, such as
// "widgets/MenuHeader.qml". The properties are handed to the page for its start, so a header can
// be shown without a screen around it.
struct Shown : PageWindow
{
    Shown(AppContext& context, const QString& file, const QVariantMap& properties = {}, QSize size = {1280, 800})
        : PageWindow(context, QUrl(QStringLiteral("qrc:/qt/qml/features/menu/") + file), size, properties)
    {
    }
    // Searches from the page's root item, so it does not reach what is shown elsewhere in the
    // window; use object() for dialogs.
    QQuickItem* item(const char* name) const { return itemNamed(view.rootObject(), QString::fromLatin1(name)); }
    QObject* object(const char* name) const
    {
        // Goes by QObject ownership first, which also finds objects that are not items. The visual
        // tree of the whole window comes second, because popups are shown in the window's overlay
        // and not below the page's root.
        if (QObject* found = view.rootObject()->findChild<QObject*>(QString::fromLatin1(name)))
            return found;
        return itemNamed(view.contentItem(), QString::fromLatin1(name));
    }
};

// Gives the item's top left corner in root's coordinates, however many parents lie between the
// two.
QPointF within(QQuickItem* item, QQuickItem* root)
{
    return item->mapToItem(root, QPointF(0, 0));
}

// The first item of the scene whose name starts so.
QQuickItem* itemNamedFrom(QQuickItem* root, const QString& prefix)
{
    // A null root gives null, so a caller can retry until the scene exists.
    if (!root)
        return nullptr;
    // The root is tested before its children, and a child's whole subtree before the next sibling,
    // so "first" means first in depth-first order.
    if (root->objectName().startsWith(prefix))
        return root;
    const QList<QQuickItem*> children = root->childItems();
    for (QQuickItem* child : children)
        if (QQuickItem* found = itemNamedFrom(child, prefix))
            return found;
    return nullptr;
}
}

// The QR menu page in the demo store and the menu header on its own, in a window: what each
// shows, the QR dialog's link and copy, the picker and the settings switches.
class TestQrMenuScreen : public QObject
{
    Q_OBJECT

    FakeClipboard m_clipboard;
    DemoPageFixture m_page;
    // Held as a member so that the handle outlives initTestCase and is still there while the tests
    // run.
    ProviderHandle<CurrentHotelIdProvider> m_chosen;

private slots:
    void initTestCase()
    {
        // The parts are moved into the context, so the web host has to be set before that. The
        // menu link expected further down begins with this host.
        AppContext::Parts parts = m_page.parts();
        parts.deployment.webAppHost = "https://menu.example.in";
        AppContext& demo = m_page.initTestCase(std::move(parts));
        // Storage is initialized before demo mode starts and the demo data is loaded. Awaiting the
        // tasks one by one keeps that order and lets no test begin on a half-filled store.
        awaitTask(demo.offlineStorage().initialize());
        // The demo as "Try Demo" opens it: the demo owner with the demo restaurant chosen.
        m_chosen = demo.providers().watch<CurrentHotelIdProvider>();
        awaitTask(demo.auth().startDemoModeForHotelSelection());
        awaitTask(demo.demoData().loadDemoData());
    }
    void init() { m_page.init(); }
    void cleanup() { m_page.cleanup(); }

    void theHeaderWithoutAHeroStartsWithTheLogo()
    {
        Shown header(m_page.demo(), "widgets/MenuHeader.qml",
                     {{"title", "Spice Route"}, {"subtitle", "Freshly prepared for you."}, {"templateKey", "heritage"}},
                     {480, 400});
        // The hero item exists even when no picture was given. It must be hidden and also have no
        // height, or the logo would be pushed down by an empty band.
        QQuickItem* hero = header.item("menuHeaderHero");
        QVERIFY(hero);
        QVERIFY(!hero->isVisible());
        QCOMPARE(hero->height(), 0.0);
        QQuickItem* logo = header.item("menuHeaderLogo");
        // With the hero at height 0, the distance from the top of the header to the logo is just
        // the 20 pixels of spacing.
        QCOMPARE(within(logo, header.view.rootObject()).y(), 20.0);
        // The avatar may not have been created yet, so the condition tests for the item before
        // asking whether it is visible.
        QTRY_VERIFY(header.item("menuHeaderAvatar") && header.item("menuHeaderAvatar")->isVisible());
        // The accent follows templateKey: "heritage" gives this green and no glow, while "premium"
        // in the next test gives amber and a glow.
        QCOMPARE(header.item("menuHeaderAvatar")->property("color").value<QColor>(), QColor("#008B50"));
        QVERIFY(!header.item("menuHeaderGlow")->isVisible());
    }

    void aLogoThatDoesNotLoadShowsTheAccentAvatar_data()
    {
        QTest::addColumn<QString>("logo");
        // Both rows name the same picture, once as a bare path and once as a full storage address;
        // either form must end in the avatar.
        QTest::newRow("a storage path") << "shops/store1/logo.png";
        QTest::newRow("a storage address") << "gs://quelmo-demo/shops/store1/logo.png";
    }
    void aLogoThatDoesNotLoadShowsTheAccentAvatar()
    {
        QFETCH(QString, logo);
        Shown header(m_page.demo(), "widgets/MenuHeader.qml",
                     {{"title", "Spice Route"}, {"logoPath", logo}, {"templateKey", "premium"}}, {480, 400});
        // The avatar replaces the logo once loading has failed, which can take longer than the
        // macro's usual five seconds.
        QTRY_VERIFY_WITH_TIMEOUT(header.item("menuHeaderAvatar") && header.item("menuHeaderAvatar")->isVisible(), 10000);
        QCOMPARE(header.item("menuHeaderAvatar")->property("color").value<QColor>(), QColor("#F5BE4F"));
        QVERIFY(header.item("menuHeaderGlow")->isVisible());
    }

    void aLongTitleWrapsInsideItsBox()
    {
        Shown header(m_page.demo(), "widgets/MenuHeader.qml",
                     {{"title", "The Grand Old Coastal Kitchen and Biryani House of Hyderabad"},
                      {"templateKey", "classic"}},
                     {360, 500});
        QQuickItem* root = header.view.rootObject();
        QQuickItem* box = header.item("menuHeaderTitleBox");
        QQuickItem* title = header.item("menuHeaderTitle");
        // The line count is settled by layout, so it is awaited before widths are compared; a
        // single line would prove nothing about wrapping.
        QTRY_VERIFY(title->property("lineCount").toInt() > 1);
        QVERIFY(box->width() <= root->width());
        QVERIFY(title->width() <= box->width());
        const qreal left = within(box, root).x();
        // The box is centred when its left and right margins agree within one pixel. For a root
        // 360 wide, a box of 320 at x 20 leaves 360 - 320 - 20 = 20 on the right, a difference of
        // 0.
        QVERIFY(qAbs(left - (root->width() - box->width() - left)) <= 1.0);
        QCOMPARE(box->property("color").value<QColor>(), QColor("#E1F4E4"));
    }

    void theDemoPageLinksTheDemoMenuAndCopiesIt()
    {
        Shown page(m_page.demo(), "screens/QrMenuScreen.qml");
        auto* model = page.view.rootObject()->property("viewModel").value<QrMenuScreenModel*>();
        // value() yields null if the property is missing or holds another type, so this check
        // comes before the first use of the pointer.
        QVERIFY(model);
        // The link, the intro and the template line depend on the store and its template, so both
        // are awaited before the texts are compared.
        QTRY_VERIFY(model->resolved() && model->hasStore());
        QTRY_VERIFY(model->templateLoaded());
        QCOMPARE(model->link(), QString("https://menu.example.in/app/#/menu/demo_restaurant?demo=true"));
        QCOMPARE(page.item("qrMenuIntro")->property("text").toString(), QrMenuScreenModel::demoNoteText);
        QCOMPARE(page.item("currentTemplateLine")->property("text").toString(), QString("Current template: Fresh Organic"));
        QVERIFY(page.item("menuPreviewButton")->isEnabled());
        // The preview opens inside the app and therefore takes a route path, with the restaurant's
        // name encoded as a query value, whereas the link above is a full address.
        QCOMPARE(model->previewPath(), "/menu/demo_restaurant?restaurant=" + RouteLocation::encoded(model->restaurantName()));
        QVERIFY(page.item("changeTemplateButton")->isEnabled());

        // The inline preview: the demo menu's dishes under their categories.
        QTRY_VERIFY_WITH_TIMEOUT(model->status() != ScreenModel::Status::Loading, 15000);
        // Leaving the Loading state may also mean an error, so the notice and the error text are
        // printed if there are no groups.
        QVERIFY2(!model->previewGroups().isEmpty(), qPrintable(model->previewNotice() + model->errorText()));
        QTRY_VERIFY(itemNamed(page.view.rootObject(), "menuPreviewCategory"));

        // Invoking the signal runs the button's handler directly. The dialog's items may appear
        // later, so the next line tests for the object before its visibility.
        QMetaObject::invokeMethod(page.item("qrPreviewButton"), "clicked");
        QTRY_VERIFY(page.object("qrPreviewCode") && page.object("qrPreviewCode")->property("visible").toBool());
        QCOMPARE(page.object("qrPreviewCode")->property("text").toString(), model->link());
        QCOMPARE(page.object("qrPreviewLink")->property("text").toString(), model->link());
        QCOMPARE(page.object("qrPreviewNote")->property("text").toString(), QrMenuScreenModel::demoNoteText);
        QVERIFY(!page.object("qrPreviewError")->property("visible").toBool());
        // The host puts its clipboard among the services (AppContext::forPlatform); here the fake.
        ServiceSet::of(page.view.engine())->add<Clipboard>(m_clipboard);
        QMetaObject::invokeMethod(page.object("copyLinkButton"), "clicked");
        // Comparing the whole list also proves that one press copies once.
        QCOMPARE(m_clipboard.copied, QStringList{model->link()});
        QTRY_COMPARE(model->snackBar()->text(), QString("Menu link copied"));
    }

    // The settings gear opens a switch per dish, whose list reports through the page's snack
    // bar; a switch turned stores the dish's new state and then shows it.
    void theSettingsSwitchShowsWhatItStored()
    {
        Shown page(m_page.demo(), "screens/QrMenuScreen.qml");
        auto* model = page.view.rootObject()->property("viewModel").value<QrMenuScreenModel*>();
        QVERIFY(model);
        QTRY_VERIFY(model->resolved() && model->hasStore());
        QVERIFY(page.item("menuSettingsButton")->isEnabled());
        // The settings snack bar has no host until the dialog opens; the check after the click
        // shows that opening it sets one.
        QCOMPARE(page.object("menuSettingsSnackBar")->property("host").value<QObject*>(), nullptr);
        QMetaObject::invokeMethod(page.item("menuSettingsButton"), "clicked");
        QQuickItem* toggle = nullptr;
        // The assignment inside the condition keeps the switch that ended the wait. The list loads
        // from the store first, hence the longer timeout.
        QTRY_VERIFY_WITH_TIMEOUT((toggle = itemNamedFrom(page.view.contentItem(), "visibilitySwitch_")), 15000);
        QVERIFY(page.object("menuSettingsSnackBar")->property("host").value<QObject*>());
        // The dish's id is what follows the prefix, so "visibilitySwitch_p1" would give "p1".
        const QString dishId = toggle->objectName().mid(QStringLiteral("visibilitySwitch_").size());
        const DocumentReference dish = m_page.demo().database().database().doc(
            QStringLiteral("users/%1/products/%2").arg(model->storeId(), dishId));
        // Reads the document afresh at each call. A document without data or without the field
        // gives an invalid QVariant, which equals neither true nor false, so the comparison below
        // goes on waiting.
        const auto stored = [&] { return awaitTask(dish.get()).data().value_or(QVariantMap()).value("showInQrMenu"); };
        // Starting from the opposite of the present state keeps the test independent of what the
        // demo data says about this dish.
        const bool wanted = !toggle->property("checked").toBool();
        // Turns the switch there and back: a dish that starts as shown is stored as false, then as
        // true. The shared demo store is thereby left with the visibility it had.
        for (const bool shown : {wanted, !wanted}) {
            QMetaObject::invokeMethod(toggle, "toggle");
            // In Qt Quick Controls toggle() changes the checked state, while toggled is emitted
            // for user input. The handler that stores the value would not run without this second
            // call.
            QMetaObject::invokeMethod(toggle, "toggled");
            // The stored value is awaited first, then the switch, so that the switch is compared
            // after the write has arrived.
            QTRY_COMPARE(stored(), QVariant(shown));
            QTRY_COMPARE(toggle->property("checked").toBool(), shown);
        }
    }
};

// The tests open windows, so they need the GUI application that this macro creates.
QTEST_MAIN(TestQrMenuScreen)
#include "tst_qr_menu_screen.moc"
