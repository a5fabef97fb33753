// The store shell as the window shows it: the desktop shell from 1024 pixels, the tablet rail
// below that, the phone's bars below 600; the page rebuilt on a new demo generation; the
// sign-out dialog opened from the shell. Any QML warning fails.
#include "app/app_context_parts.h"
#include "core/providers/provider_scope.h"
#include "app/engine_services.h"
#include "router/app_routes.h"
#include "router/router.h"
#include "support/fake_clock.h"
#include "support/fake_shell_sources.h"
#include "support/memory_key_value_store.h"
#include "support/qml_warnings.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

// Each test builds its own Shell at a chosen width and route, then looks up items by object name
// and compares their properties, so no state passes from one test to the next through it. The view
// is sized but not shown unless a test shows it. That is enough for the visibility checks, because
// a Quick item's visible flag follows its parents and not the window. What the loaders bring in is
// mostly awaited with QTRY, while the frame itself is expected as soon as the constructor returns.
class TestShellView : public QObject
{
    Q_OBJECT

    struct Shell
    {
        // Member order matters: the context is built from the clock and the device, and the view
        // comes last so that it is destroyed first, while the router, sources and context its QML
        // uses still exist.
        FakeClock clock;
        MemoryKeyValueStore device;
        AppContext context{{clock, device, {}}};
        FakeShellSources sources;
        Router router{AppRoutes::table(), nullptr};
        QQuickView view;

        // Sets up everything the QML reads before setSource() loads it: the session, the route,
        // the import path, the services and the initial properties. Initial properties set after
        // the load would not reach the root object.
        Shell(int width, const QString& location)
        {
            ShellSession owner;
            owner.uid = "u1";
            // The same id as uid, so the user stands in their own store. The tooltip test later
            // picks "s9" to become a member of another one.
            owner.chosenStoreId = "u1";
            owner.unreadLoaded = true;
            owner.unreadNotifications = 3;
            UserModel profile;
            profile.shopName = "Tandoor House";
            profile.ownerName = "Asha";
            owner.profile = profile;
            // Assigned directly because no QML is loaded yet. Tests that change the session of a
            // loaded shell go through sources.set() instead.
            sources.current = owner;
            router.go(location);

            QQmlEngine& engine = *view.engine();
            engine.addImportPath("qrc:/qt/qml");
            context.attachTo(engine);
            auto* services = new EngineServices(engine);
            services->shellSources = &sources;
            view.setInitialProperties({{"router", QVariant::fromValue<QObject*>(&router)}});
            view.setResizeMode(QQuickView::SizeRootObjectToView);
            view.resize(width, 800);
            view.setSource(QUrl("qrc:/qt/qml/app/RouterView.qml"));
        }

        // Returns the item inside the "storeShell" loader, or null while there is no such loader
        // or it is empty. The view must already have a root object. Comparing two results tells
        // whether the shell was kept or rebuilt.
        QObject* frame() const
        {
            auto* loader = view.rootObject()->findChild<QQuickItem*>("storeShell");
            return loader ? loader->property("item").value<QObject*>() : nullptr;
        }
        // Searches the shell's QObject children first and falls back to the visual tree. The
        // result is null when neither holds the name, which tests also use to prove an item is
        // absent.
        QQuickItem* find(const char* name) const
        {
            QObject* shell = frame();
            if (!shell)
                return nullptr;
            if (auto* found = shell->findChild<QQuickItem*>(name))
                return found;
            // A repeater's items are in the visual tree only.
            return findInTree(qobject_cast<QQuickItem*>(shell), QString::fromLatin1(name));
        }
        // Depth-first search that includes the starting item. The first condition covers both ends
        // of the recursion: a null item comes back as null, a match comes back as itself.
        static QQuickItem* findInTree(QQuickItem* item, const QString& name)
        {
            if (!item || item->objectName() == name)
                return item;
            for (QQuickItem* child : item->childItems())
                if (QQuickItem* found = findInTree(child, name))
                    return found;
            return nullptr;
        }
        // Reads the page from its loader on every call, so a rebuilt page shows up as a different
        // pointer. Null means that no page is loaded.
        QObject* page() const
        {
            QQuickItem* loader = find("routedPage");
            return loader ? loader->property("item").value<QObject*>() : nullptr;
        }
    };

    // Shared by all tests. The three slots below hand it Qt Test's own hooks, so it takes part
    // before and after each data row too.
    QmlWarningCheck m_warnings;

private slots:
    void initTestCase() { m_warnings.initTestCase(); }
    void init() { m_warnings.init(); }
    void cleanup() { m_warnings.cleanup(); }

    // 599 and 1023 are the last widths of the phone and tablet layouts. Exactly one of the three
    // flags is true in every row, so a width that showed two layouts at once would fail.
    void layoutByWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("desktop");
        QTest::addColumn<bool>("rail");
        QTest::addColumn<bool>("phoneBars");
        QTest::newRow("400 phone") << 400 << false << false << true;
        QTest::newRow("599 phone") << 599 << false << false << true;
        QTest::newRow("800 tablet") << 800 << false << true << false;
        QTest::newRow("1023 tablet") << 1023 << false << true << false;
        QTest::newRow("1280 desktop") << 1280 << true << false << false;
        QTest::newRow("1920 large desktop") << 1920 << true << false << false;
    }
    void layoutByWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, desktop);
        QFETCH(bool, rail);
        QFETCH(bool, phoneBars);
        Shell shell(width, "/tables");
        QCOMPARE(shell.view.status(), QQuickView::Ready);
        QVERIFY(shell.frame());
        QCOMPARE(shell.find("webShell")->isVisible(), desktop);
        QCOMPARE(shell.find("sideRail")->isVisible(), rail);
        QCOMPARE(shell.find("phoneAppBar")->isVisible(), phoneBars);
        QCOMPARE(shell.find("bottomBar")->isVisible(), phoneBars);
        QTRY_COMPARE(shell.find("routedPage")->property("source").toUrl(),
                     QUrl("qrc:/qt/qml/features/tables/screens/TablesScreen.qml"));
        QVERIFY(shell.page());
        if (desktop) {
            QCOMPARE(shell.find("headerCrumb")->property("text").toString(), QStringLiteral("Tables"));
            QCOMPARE(shell.find("sidebarShopName")->property("text").toString(), QStringLiteral("Tandoor House"));
            // The open sidebar has two widths: the 1280 row expects 240, the 1920 row 280.
            QCOMPARE(shell.find("webShell")->property("sidebarWidth").toReal(), width >= 1920 ? 280.0 : 240.0);
        }
    }

    // The tablet rail stands beside the page, one icon cell per visible panel but Orders.
    void tabletRailBesideThePage()
    {
        Shell shell(800, "/tables");
        shell.view.show();
        // The geometry below is read from an exposed window, unlike the plain visibility checks of
        // the other layouts.
        QVERIFY(QTest::qWaitForWindowExposed(&shell.view));
        QQuickItem* rail = shell.find("sideRail");
        QVERIFY(rail && rail->isVisible());
        QTRY_COMPARE(rail->width(), 72.0);
        QQuickItem* slot = shell.find("pageSlot");
        QCOMPARE(slot->x(), 72.0);
        // The page gets what the rail leaves: 800 - 72 = 728.
        QCOMPARE(slot->width(), 800.0 - 72.0);
        // Cells are named by panel index, not by position in the rail. Leaving out Orders
        // therefore leaves a gap at 6 instead of renumbering the cells after it.
        for (int index : {0, 1, 2, 3, 4, 5, 7, 8, 9}) {
            QQuickItem* cell = shell.find(qPrintable(QStringLiteral("rail%1").arg(index)));
            QVERIFY2(cell, qPrintable(QString::number(index)));
            QCOMPARE(cell->width(), 72.0);
            QCOMPARE(cell->height(), 48.0);
        }
        QVERIFY(!shell.find("rail6"));
        QCOMPARE(shell.find("rail5")->property("selected").toBool(), true);
        QCOMPARE(shell.find("rail0")->property("selected").toBool(), false);
    }

    void navigatingKeepsTheShell()
    {
        Shell shell(1280, "/tables");
        QObject* frame = shell.frame();
        QObject* viewModel = frame->property("viewModel").value<QObject*>();
        // The call is direct within one thread, so the router's location can be compared at once.
        // Only the page's loader needs waiting for.
        QMetaObject::invokeMethod(viewModel, "openPanel", Q_ARG(int, 7));
        QCOMPARE(shell.router.location(), QStringLiteral("/kitchen"));
        // The same pointer as before the navigation: only the routed page inside the shell was
        // replaced.
        QCOMPARE(shell.frame(), frame);
        QQuickItem* loader = shell.find("routedPage");
        QTRY_COMPARE(loader->property("source").toUrl(), QUrl("qrc:/qt/qml/features/kitchen/screens/KitchenDisplayScreen.qml"));
        QTRY_COMPARE(loader->property("status").toInt(), 1);   // Loader.Ready
        QVERIFY(shell.page());
    }

    void demoGenerationRebuildsThePage()
    {
        Shell shell(400, "/billing");
        // A QPointer turns null when its object is deleted, so the old page can be watched past
        // its end without a dangling pointer.
        QPointer<QObject> before = shell.page();
        QVERIFY(before);
        shell.context.providers().advanceDemoGeneration();
        // The null check comes first because the loader may be empty between the two pages. The
        // next wait then proves that the old page was really destroyed and not just swapped out.
        QTRY_VERIFY(shell.page() && shell.page() != before.data());
        QTRY_VERIFY(!before);
    }

    // Names and role names people typed show in tooltips as written, never as markup.
    void outsideTextInTooltipsIsPlain()
    {
        Shell desktop(1280, "/tables");
        ShellSession staffed = desktop.sources.current;
        StaffModel staff;
        staff.id = "s1";
        staff.name = "<b>Ravi</b>";
        staff.role = StaffRole::waiter;
        staffed.staff = staff;
        desktop.sources.set(staffed);
        // Invoking the signal runs the button's click handlers without a mouse event.
        QMetaObject::invokeMethod(desktop.find("sidebarCollapseButton"), "clicked");
        QTRY_VERIFY(desktop.find("collapsedStaffLogout") && desktop.find("collapsedStaffLogout")->isVisible());
        auto* staffTip = desktop.find("collapsedStaffLogout")->findChild<QObject*>("staffToolTip");
        QVERIFY(staffTip);
        QObject* staffText = staffTip->property("contentItem").value<QObject*>();
        // The text property returns the raw string under any format, so this check is the one that
        // proves the tags are not rendered as bold.
        QCOMPARE(staffText->property("textFormat").toInt(), int(Qt::PlainText));
        QCOMPARE(staffText->property("text").toString(), QStringLiteral("<b>Ravi</b> (Waiter) — Tap to logout"));
        QMetaObject::invokeMethod(desktop.find("sidebarCollapseButton"), "clicked");

        Shell tablet(800, "/tables");
        ShellSession member = tablet.sources.current;
        member.chosenStoreId = "s9";
        StoreMember record;
        record.uid = "u1";
        record.role = StoreRole::custom;
        // With a custom role the tooltip shows this typed name, so it needs the same plain format
        // as a staff name.
        record.customRoleName = QStringLiteral("<i>Head</i>");
        member.member = record;
        tablet.sources.set(member);
        auto* roleTip = tablet.frame()->findChild<QObject*>("railAvatarToolTip");
        QVERIFY(roleTip);
        QObject* roleText = roleTip->property("contentItem").value<QObject*>();
        QCOMPARE(roleText->property("textFormat").toInt(), int(Qt::PlainText));
        QTRY_COMPARE(roleText->property("text").toString(), QStringLiteral("<i>Head</i>"));
    }

    // One click takes the sidebar from 240 to 72 and sets collapsed, a second brings it back to
    // 240. The view stays at 1280 throughout, so the change comes from the button alone.
    void collapseChoiceOutlivesTheWidth()
    {
        Shell shell(1280, "/tables");
        QQuickItem* web = shell.find("webShell");
        QCOMPARE(web->property("sidebarWidth").toReal(), 240.0);
        QMetaObject::invokeMethod(shell.find("sidebarCollapseButton"), "clicked");
        QCOMPARE(web->property("collapsed").toBool(), true);
        QCOMPARE(web->property("sidebarWidth").toReal(), 72.0);
        QMetaObject::invokeMethod(shell.find("sidebarCollapseButton"), "clicked");
        QCOMPARE(web->property("sidebarWidth").toReal(), 240.0);
    }

    void signOutDialogFromTheShell()
    {
        Shell shell(400, "/billing");
        // Set before the dialog is requested, so the queue already holds three entries when the
        // warning is decided.
        shell.sources.retryQueue = 3;
        QMetaObject::invokeMethod(shell.frame(), "showLogoutDialog");
        QTRY_VERIFY(shell.find("unsyncedWarning") && shell.find("unsyncedWarning")->isVisible());
        QVERIFY(shell.find("syncFirstButton")->isVisible());
    }
};

// QQuickView needs a GUI application, which this macro creates when Qt Gui is linked.
QTEST_MAIN(TestShellView)
#include "tst_shell_view.moc"
