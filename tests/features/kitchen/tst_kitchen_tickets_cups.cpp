#include "core/data/demo/local_demo_database.h"
#include "core/services/printing/printing_services.h"
#include "features/kitchen/services/kot_printer_service.h"
#include "features/orders/screens/new_order_screen_model.h"
#include "features/orders/services/order_service.h"
#include "models/read_record.h"
#include "plugins/document_printing/cups_printing.h"
#include "support/cups_test_server.h"
#include "support/database_test_support.h"
#include "support/printing_test_context.h"
#include "core/data/app_database.h"
#include "core/modules/service_set.h"

#include <QSignalSpy>
#include <QtTest>

namespace {
const QString kitchenQueue = QStringLiteral("kitchen_raw");
const QString base = QStringLiteral("users/demo_restaurant/");
}

// Kitchen tickets from order taking through a real spooler: the queue gets exactly the
// ticket's bytes, an amendment its own ticket under the next number, and a queue that fails
// says so with a Retry that prints.
class KitchenTicketsCupsTest : public QObject
{
    Q_OBJECT

    CupsTestServer m_server;
    CupsPrinting m_cups;
    std::unique_ptr<PrintingTestContext> m_till;

    AppContext& context() { return m_till->context; }

    OrderModel send(NewOrderScreenModel& page)
    {
        QSignalSpy placed(&page, &NewOrderScreenModel::placed);
        page.placeOrder();
        if (!placed.wait(10000))
            qFatal("the order was not placed");
        const QuerySnapshot orders = awaitTask(context().services().get<OrderService>().orders().get());
        // Each test's demo store holds one order.
        return readRecords<OrderModel>(orders).first();
    }

    std::unique_ptr<NewOrderScreenModel> page(const QString& orderId = {})
    {
        auto model = std::make_unique<NewOrderScreenModel>(context().services());
        model->setTableId("t1");
        model->setTableName("Table 4");
        model->setOrderId(orderId);
        if (!QTest::qWaitFor([&] { return model->status() == ScreenModel::Status::Ready; }, 5000))
            qFatal("the menu did not load");
        return model;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_server.start({kitchenQueue}), qPrintable(m_server.errorText()));
    }
    void cleanupTestCase() { m_server.stop(); }

    void init()
    {
        m_till = std::make_unique<PrintingTestContext>(
            QVariantMap{{"printer_type", "usb"}, {"printer_usb_name", kitchenQueue}}, &m_cups);
        AppContext::setCurrent(&context());
        context().database().beginDemo();
        context().providers().advanceDemoGeneration();
        const Database db = context().database().database();
        awaitTask(db.doc(base + "products/dal").set({{"name", "Dal Makhani"}, {"price", 180.0}, {"unit", "piece"}}));
        awaitTask(db.doc(base + "products/naan").set({{"name", "Butter Naan"}, {"price", 40.0}, {"unit", "piece"}}));
        awaitTask(db.doc(base + "tables/t1").set({{"number", qint64(4)}, {"status", "available"}}));
    }

    void cleanup()
    {
        AppContext::setCurrent(nullptr);
        m_till.reset();
    }

    // The queue's file holds the last job's bytes: each job is checked once it completed.
    void theQueueGetsTheTicketsOfTheStoredOrder()
    {
        const int before = m_server.completedJobs(kitchenQueue);
        const auto taking = page();
        taking->addProduct("dal");
        taking->addProduct("dal");
        const OrderModel order = send(*taking);
        const QByteArray ticket = KotPrinter::buildKOT(order, 0, m_till->clock);
        QTRY_COMPARE_WITH_TIMEOUT(m_server.completedJobs(kitchenQueue), before + 1, 20000);
        QCOMPARE(m_server.output(kitchenQueue), ticket);

        const auto adding = page(order.id);
        adding->addProduct("naan");
        const OrderModel amended = send(*adding);
        QCOMPARE(amended.currentKotNumber, qint64(2));
        const QByteArray addTicket = KotPrinter::buildAmendmentKOT(amended, {amended.items.last()}, 2, 0, m_till->clock);
        QVERIFY(addTicket.contains("** ADD KOT **"));
        QVERIFY(addTicket.contains("KOT #2"));
        QTRY_COMPARE_WITH_TIMEOUT(m_server.completedJobs(kitchenQueue), before + 2, 20000);
        QCOMPARE(m_server.output(kitchenQueue), addTicket);
    }

    void aFailingQueueWarnsAndRetryPrints()
    {
        const int before = m_server.completedJobs(kitchenQueue);
        awaitTask(context().printerStorage().saveUsbPrinterName("no_such_queue"));
        const auto taking = page();
        taking->addProduct("naan");
        const OrderModel order = send(*taking);
        SnackBarHost& shell = context().shellSnackBar();
        QTRY_COMPARE_WITH_TIMEOUT(shell.text(), QString("Kitchen ticket did not print."), 40000);
        QCOMPARE(shell.actionLabel(), QString("Retry"));
        QCOMPARE(shell.tone(), SnackBarTone::warning);
        // The order stands.
        QVERIFY(awaitTask(context().services().get<OrderService>().getOrder(order.id)));

        awaitTask(context().printerStorage().saveUsbPrinterName(kitchenQueue));
        shell.act();
        QTRY_COMPARE_WITH_TIMEOUT(m_server.completedJobs(kitchenQueue), before + 1, 20000);
        QCOMPARE(m_server.output(kitchenQueue), KotPrinter::buildKOT(order, 0, m_till->clock));
    }
};

QTEST_MAIN(KitchenTicketsCupsTest)
#include "tst_kitchen_tickets_cups.moc"
