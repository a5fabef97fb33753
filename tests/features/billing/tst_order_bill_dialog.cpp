// An order billed from its detail page in the demo restaurant, through the real router and the
// store shell: the completion dialog stands on the window's overlay after the billing page has
// gone, and Done or Escape closes it back to the till, which takes clicks again.
#include "app/app_context_parts.h"
#include "app/engine_services.h"
#include "features/orders/services/order_service.h"
#include "router/app_routes.h"
#include "router/router.h"
#include "support/demo_shell_sources.h"
#include "support/page_window.h"
#include "support/scene_items.h"
#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "core/modules/service_set.h"
#include "core/routing/navigator.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

class TestOrderBillDialog : public QObject
{
    Q_OBJECT

    // A page's first load compiles its QML, which takes seconds on a busy machine.
    static constexpr int pageWait = 20000;

    DemoPageFixture m_page;
    std::shared_ptr<LocalDemoDatabase> m_demo;
    std::unique_ptr<DemoShellSources> m_sources;
    std::unique_ptr<Router> m_router;
    std::unique_ptr<QQuickView> m_view;

    // The window's items, the overlay's popups among them.
    QQuickItem* anyItem(const QString& name) const { return itemNamed(m_view->contentItem(), name); }
    QQuickItem* shown(const QString& name) const
    {
        QQuickItem* found = anyItem(name);
        for (QQuickItem* up = found; up; up = up->parentItem())
            if (!up->isVisible())
                return nullptr;
        return found;
    }
    bool click(const QString& name)
    {
        QQuickItem* item = shown(name);
        if (!item || !item->isEnabled())
            return false;
        const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, centre);
        return true;
    }
    QString openOrder()
    {
        OrderRequest request;
        OrderItem line;
        line.productId = QStringLiteral("p-dialog");
        line.name = QStringLiteral("Masala Dosa");
        line.price = 120;
        line.quantity = 2;
        request.items = {line};
        request.orderType = OrderType::takeaway;
        OrderService& orders = m_page.demo().services().get<OrderService>();
        const OrderModel order = awaitTask(orders.createOrder(request));
        awaitTask(orders.markAllItemsServed(order.id));
        return order.id;
    }

    int billsOf(const QString& orderId)
    {
        const Database db = m_page.demo().database().database();
        const QString bills = m_page.demo().activeStore().basePath() + QStringLiteral("/bills");
        const QuerySnapshot snapshot = awaitTask(db.collection(bills).get());
        int count = 0;
        for (const DocumentSnapshot& document : snapshot.docs())
            count += document.data().value_or(QVariantMap()).value("orderId").toString() == orderId ? 1 : 0;
        return count;
    }

private slots:
    void initTestCase()
    {
        AppContext& context = m_page.initTestCase(m_page.parts());
        AppContext::setCurrent(&context);
        m_demo = context.database().beginDemo();
        m_sources = std::make_unique<DemoShellSources>(*m_demo, Clock::system().now());
        m_router = std::make_unique<Router>(AppRoutes::table(), nullptr);
        m_router->go(QStringLiteral("/orders"));

        m_view = std::make_unique<QQuickView>();
        QQmlEngine& engine = *m_view->engine();
        engine.addImportPath("qrc:/qt/qml");
        context.attachTo(engine);
        auto* services = new EngineServices(engine);
        services->shellSources = m_sources.get();
        // The pages move the router the view shows, as the app's own moves its.
        Navigator::lend(engine, [router = m_router.get()]() -> NavigationTarget* { return router; });
        m_view->setInitialProperties({{"router", QVariant::fromValue<QObject*>(m_router.get())}});
        m_view->setResizeMode(QQuickView::SizeRootObjectToView);
        m_view->resize(1280, 800);
        m_view->setSource(QUrl("qrc:/qt/qml/app/RouterView.qml"));
        QCOMPARE(m_view->status(), QQuickView::Ready);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    }
    void init() { m_page.init(); }
    void cleanup() { m_page.cleanup(); }
    void cleanupTestCase()
    {
        m_view.reset();
        m_router.reset();
    }

    void theDialogClosesBackToTheTill_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::addColumn<bool>("pressedTwice");
        QTest::newRow("Done") << false << false;
        QTest::newRow("Escape") << true << false;
        QTest::newRow("Generate Bill pressed twice in one turn") << false << true;
    }
    void theDialogClosesBackToTheTill()
    {
        QFETCH(bool, escape);
        QFETCH(bool, pressedTwice);
        const QString orderId = openOrder();
        const QString detail = QStringLiteral("/orders/") + orderId;
        m_router->go(detail);
        QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("generateBillButton")), pageWait);
        QVERIFY(click(QStringLiteral("generateBillButton")));
        QTRY_COMPARE(m_router->location(), detail + QStringLiteral("/bill"));
        QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("generateButton")), pageWait);
        if (pressedTwice) {
            // No turn of the event loop between the presses: the second finds the action running.
            QQuickItem* generate = shown(QStringLiteral("generateButton"));
            const QPoint at = generate->mapToScene(QPointF(generate->width() / 2, generate->height() / 2)).toPoint();
            QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, at);
            QTest::mouseClick(m_view.get(), Qt::LeftButton, {}, at);
        } else {
            QVERIFY(click(QStringLiteral("generateButton")));
        }

        // The billing page has gone; the dialog stands over the detail page it went back to.
        QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("orderBillDone")), pageWait);
        QCOMPARE(m_router->location(), detail);
        QCOMPARE(shown(QStringLiteral("orderBillTitle"))->property("text").toString(), QStringLiteral("Bill Generated!"));
        QVERIFY(!anyItem(QStringLiteral("generateButton")));
        QCOMPARE(shown(QStringLiteral("orderBillTotal"))->property("text").toString(), QStringLiteral("₹240"));
        QCOMPARE(billsOf(orderId), 1);

        if (escape)
            QTest::keyClick(m_view.get(), Qt::Key_Escape);
        else
            QVERIFY(click(QStringLiteral("orderBillDone")));
        QTRY_VERIFY(!anyItem(QStringLiteral("orderBillDone")));

        // The till answers again: the page's back button leads to the orders list.
        QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("backButton")), pageWait);
        QVERIFY(click(QStringLiteral("backButton")));
        QTRY_COMPARE(m_router->location(), QStringLiteral("/orders"));
    }
};

QTEST_MAIN(TestOrderBillDialog)
#include "tst_order_bill_dialog.moc"
