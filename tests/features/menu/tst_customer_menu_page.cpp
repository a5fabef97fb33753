// The guest menu in the demo restaurant's real shell, reached as the owner does: "QR Menu" in
// the sidebar, then "Menu Preview"; an order placed there is a real order of the store.
#include "app/app_context_parts.h"
#include "core/data/db/database.h"
#include "features/menu/screens/customer_menu_screen_model.h"
#include "features/menu/screens/qr_menu_screen_model.h"
#include "support/demo_shell_window.h"
#include "guest_menu_steps.h"

#include <QQuickItem>
#include <QTest>

class TestCustomerMenuPage : public QObject
{
    Q_OBJECT

    DemoShellFixture m_page;

private slots:
    void initTestCase() { m_page.initTestCase(); }
    void init() { m_page.init(); }
    void cleanup() { m_page.cleanup(); }

    void thePreviewListsTheShownProductsAndOrders()
    {
        DemoShellWindow shell(m_page.demo(), QStringLiteral("/billing"), {1280, 800});
        QVERIFY(QTest::qWaitForWindowExposed(&shell.view));
        QrMenuScreenModel* qrMenu = shell.openFromShell<QrMenuScreenModel>("QR Menu", "/qr-menu");
        QVERIFY(qrMenu);
        QTRY_VERIFY(qrMenu->hasStore());
        const QString storeId = qrMenu->storeId();
        QQuickItem* previewButton = shell.named(QStringLiteral("menuPreviewButton"));
        QTRY_VERIFY(previewButton->isVisible());
        shell.click(previewButton);

        CustomerMenuScreenModel* menu = nullptr;
        QTRY_VERIFY(shell.page() && (menu = shell.page()->property("viewModel").value<CustomerMenuScreenModel*>()));
        QVERIFY(shell.router.location().startsWith("/menu/" + storeId));
        QVERIFY(shell.page()->property("preview").toBool());
        QTRY_VERIFY(menu->status() != ScreenModel::Status::Loading);

        // The demo store's shown products, each once.
        const Database db = m_page.demo().database().database();
        const Query guestOrders = db.collection("users/" + storeId + "/orders")
                                      .where(FieldPath("isCustomerOrder"), FilterOperator::IsEqualTo, true);
        const qsizetype before = awaitTask(guestOrders.get()).size();
        const QuerySnapshot products = awaitTask(db.collection("users/" + storeId + "/products").get());
        QStringList shown;
        for (const DocumentSnapshot& product : products.docs()) {
            const QVariantMap data = product.data().value();
            if (data.value("isAvailable", true).toBool() && data.value("showInQrMenu", true).toBool())
                shown.append(product.id());
        }
        QVERIFY(!shown.isEmpty());
        QStringList listed;
        for (const CustomerMenuRow& row : menu->rowRecords())
            if (row.kind == QLatin1String("item"))
                listed.append(row.productId);
        std::sort(shown.begin(), shown.end());
        std::sort(listed.begin(), listed.end());
        QCOMPARE(listed, shown);

        QVERIFY(orderFirstDish(shell, *menu, QStringLiteral("T4")));
        QTRY_COMPARE(awaitTask(guestOrders.get()).size(), before + 1);
    }
};

QTEST_MAIN(TestCustomerMenuPage)
#include "tst_customer_menu_page.moc"
