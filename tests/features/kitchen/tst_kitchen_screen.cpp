// The kitchen display in the demo restaurant's real shell, reached from the sidebar: on the
// desktop no title bar of its own, and its count follows the cards as orders come in.
#include "app/app_context_parts.h"
#include "core/data/db/database.h"
#include "features/kitchen/screens/kitchen_display_screen_model.h"
#include "models/order_model.h"
#include "support/demo_shell_window.h"

#include <QQuickItem>
#include <QTest>

class TestKitchenScreen : public QObject
{
    Q_OBJECT

    DemoShellFixture m_page;

private slots:
    void initTestCase() { m_page.initTestCase(); }
    void init() { m_page.init(); }
    void cleanup() { m_page.cleanup(); }

    void theDesktopCountStaysLiveWithoutATitleBar()
    {
        DemoShellWindow shell(m_page.demo(), QStringLiteral("/billing"), {1280, 800});
        QVERIFY(QTest::qWaitForWindowExposed(&shell.view));
        KitchenDisplayScreenModel* model = shell.openFromShell<KitchenDisplayScreenModel>("Kitchen", "/kitchen");
        QVERIFY(model);
        QTRY_VERIFY(model->status() != ScreenModel::Status::Loading);
        QQuickItem* count = shell.named(QStringLiteral("desktopOrderCount"));
        QVERIFY(count && count->isVisible());
        QVERIFY(!shell.named(QStringLiteral("kitchenTitleBar"))->isVisible());
        const qsizetype before = model->shownOrders().size();
        QCOMPARE(count->property("text").toString(), QString::number(before) + " orders");

        const Database db = m_page.demo().database().database();
        for (int n = 1; n <= 2; ++n) {
            OrderModel order;
            order.id = QStringLiteral("kitchen_new_%1").arg(n);
            order.orderNumber = 9000 + n;
            order.createdAt = m_page.demo().clock().now();
            order.updatedAt = order.createdAt;
            OrderItem item;
            item.productId = QStringLiteral("p1");
            item.name = QStringLiteral("Dal");
            item.price = 120;
            item.quantity = 1;
            order.items = {item};
            awaitTask(db.doc(QStringLiteral("users/demo_restaurant/orders/") + order.id).set(order.toFirestore()));
            QTRY_COMPARE(model->shownOrders().size(), before + n);
            QCOMPARE(count->property("text").toString(), QString::number(before + n) + " orders");
        }
    }

    void aTabletShowsItsTitleBar()
    {
        DemoShellWindow shell(m_page.demo(), QStringLiteral("/kitchen"), {800, 800});
        QQuickItem* bar = nullptr;
        QTRY_VERIFY((bar = shell.named(QStringLiteral("kitchenTitleBar"))) && bar->isVisible());
        QVERIFY(!shell.named(QStringLiteral("desktopOrderCount"))->isVisible());
    }
};

QTEST_MAIN(TestKitchenScreen)
#include "tst_kitchen_screen.moc"
