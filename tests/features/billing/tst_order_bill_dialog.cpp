// An order billed from its detail page in the demo restaurant, reached from the store shell's
// Tables entry and the table's card: the completion dialog stands on the window's overlay after
// the billing page has gone, and Done, Escape or Print closes it back to the till, which takes
// clicks again.
#include "app/app_context_parts.h"
#include "features/tables/screens/tables_screen_model.h"
#include "features/orders/services/order_service.h"
#include "support/demo_shell_window.h"
#include "support/fake_printing.h"
#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "core/modules/service_set.h"

#include <QQuickItem>
#include <QTest>

class TestOrderBillDialog : public QObject
{
    Q_OBJECT

    // A page's first load compiles its QML, which takes seconds on a busy machine.
    static constexpr int pageWait = 20000;

    // The platform's printers, as every desktop build has them: the demo refuses to use them.
    FakeSystemPrinting m_system;
    FakeBluetoothPrinting m_bluetooth;
    FakeSunmiPrinting m_sunmi;
    DemoShellFixture m_page;
    std::unique_ptr<DemoShellWindow> m_shell;

    QQuickItem* anyItem(const QString& name) const { return m_shell->named(name); }
    // The named item when it and every item above it show.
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
        m_shell->click(item);
        return true;
    }
    // The first table on the screen holding an order, that order's lines marked served so the
    // detail page offers its bill.
    std::optional<TableModel> servedTable(const TablesScreenModel& tables)
    {
        for (const TableModel& table : tables.shownTables()) {
            if (table.status != TableStatus::occupied || !table.currentOrderId || table.currentOrderId->isEmpty()
                || !shown(QStringLiteral("tableCard_") + table.id))
                continue;
            awaitTask(m_page.demo().services().get<OrderService>().markAllItemsServed(*table.currentOrderId));
            return table;
        }
        return std::nullopt;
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
        AppContext::Parts parts = m_page.parts();
        parts.printing = {&m_system, &m_bluetooth, &m_sunmi};
        AppContext::setCurrent(&m_page.DemoPageFixture::initTestCase(std::move(parts)));
        m_shell = std::make_unique<DemoShellWindow>(m_page.demo(), QStringLiteral("/billing"), QSize(1280, 800));
        QVERIFY(QTest::qWaitForWindowExposed(&m_shell->view));
    }
    void init() { m_page.init(); }
    void cleanup() { m_page.cleanup(); }
    void cleanupTestCase() { m_shell.reset(); }

    void theDialogClosesBackToTheTill_data()
    {
        QTest::addColumn<QString>("closer");
        QTest::addColumn<bool>("pressedTwice");
        QTest::newRow("Done") << "orderBillDone" << false;
        QTest::newRow("Escape") << "" << false;
        QTest::newRow("Print") << "orderBillPrint" << false;
        QTest::newRow("Generate Bill pressed twice in one turn") << "orderBillDone" << true;
    }
    void theDialogClosesBackToTheTill()
    {
        QFETCH(QString, closer);
        QFETCH(bool, pressedTwice);
        auto* tables = m_shell->openFromShell<TablesScreenModel>(QStringLiteral("Tables"), QStringLiteral("/tables"));
        QVERIFY(tables);
        std::optional<TableModel> table;
        QTRY_VERIFY_WITH_TIMEOUT((table = servedTable(*tables)), pageWait);
        const QString orderId = *table->currentOrderId;
        const QString order = QStringLiteral("/orders/") + orderId;
        const QString detail = order + QStringLiteral("?tableId=") + table->id;
        QVERIFY(click(QStringLiteral("tableCard_") + table->id));
        QTRY_COMPARE(m_shell->router.location(), detail);
        QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("generateBillButton")), pageWait);
        QVERIFY(click(QStringLiteral("generateBillButton")));
        QTRY_COMPARE(m_shell->router.location(), order + QStringLiteral("/bill"));
        QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("generateButton")), pageWait);
        if (pressedTwice) {
            // No turn of the event loop between the presses: the second finds the action running.
            QQuickItem* generate = shown(QStringLiteral("generateButton"));
            const QPoint at = generate->mapToScene(QPointF(generate->width() / 2, generate->height() / 2)).toPoint();
            QTest::mouseClick(&m_shell->view, Qt::LeftButton, {}, at);
            QTest::mouseClick(&m_shell->view, Qt::LeftButton, {}, at);
        } else {
            QVERIFY(click(QStringLiteral("generateButton")));
        }

        // The billing page has gone; the dialog stands over the detail page it went back to.
        QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("orderBillDone")), pageWait);
        QCOMPARE(m_shell->router.location(), detail);
        QCOMPARE(shown(QStringLiteral("orderBillTitle"))->property("text").toString(), QStringLiteral("Bill Generated!"));
        QVERIFY(!anyItem(QStringLiteral("generateButton")));
        QVERIFY(shown(QStringLiteral("orderBillTotal"))->property("text").toString().startsWith(QStringLiteral("₹")));
        QCOMPARE(billsOf(orderId), 1);

        if (closer.isEmpty())
            QTest::keyClick(&m_shell->view, Qt::Key_Escape);
        else
            QVERIFY(click(closer));
        QTRY_VERIFY(!anyItem(QStringLiteral("orderBillDone")));
        // The demo prints nothing, and says so on the screen.
        if (closer == QLatin1String("orderBillPrint")) {
            QTRY_VERIFY(m_shell->showing(QStringLiteral(
                "Receipt printing is unavailable in the local demo. No external request was sent.")));
            QVERIFY(m_system.rawJobs.isEmpty() && m_system.pdfJobs.isEmpty());
        }

        // The till answers again: the page's back button leads to the tables.
        QTRY_VERIFY_WITH_TIMEOUT(shown(QStringLiteral("backButton")), pageWait);
        QVERIFY(click(QStringLiteral("backButton")));
        QTRY_COMPARE(m_shell->router.location(), QStringLiteral("/tables"));
    }
};

QTEST_MAIN(TestOrderBillDialog)
#include "tst_order_bill_dialog.moc"
