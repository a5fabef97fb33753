// Every screen the catalogue declares, shown through the route table in the demo restaurant:
// a screen with a component loads it without a QML warning or error, and a screen without one
// still shows the placeholder page naming it. Every dialog, switch and card it shows is the
// shared one, so each follows the theme alike. The rows come from the descriptors, so a screen
// declared later is covered as it is added.
#include "app/app_context_parts.h"
#include "app/engine_services.h"
#include "app/screen_components.h"
#include "app/feature_modules.h"
#include "core/modules/screen_catalog.h"
#include "router/app_routes.h"
#include "router/router.h"
#include "support/demo_shell_sources.h"
#include "support/page_window.h"
#include "support/plain_controls.h"
#include "core/data/app_database.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QTest>

namespace {

// A location standing on the route: each parameter given a sample value.
QString sampleLocation(const QString& pattern)
{
    QString location = pattern;
    location.replace(QRegularExpression(QStringLiteral(":[A-Za-z]+")), QStringLiteral("sample1"));
    return location;
}

}

class TestDeclaredScreens : public QObject
{
    Q_OBJECT

    DemoPageFixture m_page;
    std::shared_ptr<LocalDemoDatabase> m_demo;
    std::unique_ptr<DemoShellSources> m_sources;
    std::unique_ptr<Router> m_router;
    std::unique_ptr<QQuickView> m_view;

    // The loader holding the routed page: the store shell's own, or the view's.
    // The page loader on show: a shell being let go may still hold one that loaded the same page.
    QObject* routedPage() const
    {
        for (QQuickItem* loader : m_view->rootObject()->findChildren<QQuickItem*>(QStringLiteral("routedPage")))
            if (!loader->property("source").toUrl().isEmpty() && loader->isVisible())
                return loader;
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        AppContext& context = m_page.initTestCase(m_page.parts());
        AppContext::setCurrent(&context);
        m_demo = context.database().beginDemo();
        m_sources = std::make_unique<DemoShellSources>(*m_demo, Clock::system().now());
        m_router = std::make_unique<Router>(AppRoutes::table(), nullptr);
        m_router->go(QStringLiteral("/billing"));

        m_view = std::make_unique<QQuickView>();
        QQmlEngine& engine = *m_view->engine();
        engine.addImportPath("qrc:/qt/qml");
        context.attachTo(engine);
        auto* services = new EngineServices(engine);
        services->shellSources = m_sources.get();
        m_view->setInitialProperties({{"router", QVariant::fromValue<QObject*>(m_router.get())}});
        m_view->setResizeMode(QQuickView::SizeRootObjectToView);
        m_view->resize(1280, 720);
        m_view->setSource(QUrl("qrc:/qt/qml/app/RouterView.qml"));
        QCOMPARE(m_view->status(), QQuickView::Ready);
    }
    void init() { m_page.init(); }
    void cleanup() { m_page.cleanup(); }

    // The context hands the app's catalogue to core as it is built: the permission groups below
    // the app read it from there.
    void theContextHandsInTheCatalogue()
    {
        QCOMPARE(ScreenCatalog::all().size(), FeatureModules::screens().size());
        QVERIFY(ScreenCatalog::installedPermissionGroups() == ScreenCatalog::permissionGroups(FeatureModules::screens()));
        QVERIFY(!ScreenCatalog::installedPermissionGroups().isEmpty());
    }
    void cleanupTestCase()
    {
        m_view.reset();
        m_router.reset();
    }

    void everyDeclaredRoute_data()
    {
        QTest::addColumn<QString>("location");
        int routes = 0;
        for (const ScreenDescriptor& screen : FeatureModules::screens()) {
            for (const RouteEntry& route : screen.routes) {
                if (route.kind == RouteKind::Redirect || route.kind == RouteKind::Shell)
                    continue;
                const QString location = sampleLocation(route.path);
                QTest::newRow(qPrintable(location)) << location;
                ++routes;
            }
        }
        QVERIFY(routes > 0);
    }
    void everyDeclaredRoute()
    {
        QFETCH(QString, location);
        m_router->go(location);
        QCOMPARE(m_router->location(), location);
        const QString screen = m_router->currentPage()->screen.screen;
        const QString component = ScreenComponents::byScreen().value(screen).toString();

        QObject* loader = nullptr;
        QTRY_VERIFY((loader = routedPage()) && loader->property("status").toInt() == 1 // Loader.Ready
                    && loader->property("item").value<QObject*>());
        QObject* page = loader->property("item").value<QObject*>();
        if (component.isEmpty()) {
            QCOMPARE(loader->property("source").toUrl(), QUrl("qrc:/qt/qml/app/PlaceholderScreen.qml"));
            auto* name = page->findChild<QObject*>(QStringLiteral("placeholderName"));
            QVERIFY(name);
            QCOMPARE(name->property("text").toString(), screen);
        } else {
            QCOMPARE(loader->property("source").toUrl(), QUrl(component));
        }
        QCoreApplication::processEvents();
        const QStringList plain = plainControls(m_view->rootObject());
        QVERIFY2(plain.isEmpty(), qPrintable(plain.join(QStringLiteral(", "))));
    }

    // A location that matches no route names itself on the error page.
    void unmatchedLocationShowsItsErrorPage()
    {
        m_router->go(QStringLiteral("/nowhere"));
        QVERIFY(m_router->currentPage()->error);
        QObject* loader = nullptr;
        QTRY_VERIFY((loader = routedPage()) && loader->property("status").toInt() == 1
                    && loader->property("item").value<QObject*>());
        QCOMPARE(loader->property("source").toUrl(), QUrl("qrc:/qt/qml/app/ErrorPage.qml"));
        auto* text = loader->property("item").value<QObject*>()->findChild<QQuickItem*>(QStringLiteral("errorPageText"));
        QVERIFY(text);
        QCOMPARE(text->property("text").toString(), QStringLiteral("Page not found: /nowhere"));
        QVERIFY(text->isVisible() && text->width() > 0);
    }
};

QTEST_MAIN(TestDeclaredScreens)
#include "tst_declared_screens.moc"
