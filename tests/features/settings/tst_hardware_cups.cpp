/*
 * Prints from the Hardware tab's real page through CupsPrinting to a scheduler that the test
 * starts for itself. The scheduler is started once for the class; the test then waits for the
 * queue list, picks the raw queue, presses Test Print and compares the bytes that arrived. Each
 * stage waits on the one before, since listing, saving and printing all finish later than the call
 * that begins them.
 */
#include "../../host/quick_items.h"
#include "core/services/printing/esc_pos_builder.h"
#include "features/settings/screens/hardware_tab_model.h"
#include "hardware_device.h"
#include "plugins/document_printing/cups_printing.h"
#include "support/cups_test_server.h"
#include "support/page_window.h"

#include <QtTest>

// The Hardware tab over a private CUPS scheduler: the raw queue chosen in its drop-down, and
// its Test Print leaves exactly the test page's bytes in the queue's file.
class TestHardwareCups : public QObject
{
    Q_OBJECT

    CupsTestServer m_server;
    CupsPrinting m_cups;
    QmlWarningCheck m_warnings;

private slots:
    void initTestCase()
    {
        m_warnings.initTestCase();
        // When this check fails, Qt Test runs none of the test functions, so a machine where the
        // scheduler cannot start gives one clear message.
        QVERIFY2(m_server.start({{"office", true}, {HardwareDevice::receiptQueue}}), qPrintable(m_server.errorText()));
    }
    void cleanupTestCase() { m_server.stop(); }
    void init() { m_warnings.init(); }
    void cleanup() { m_warnings.cleanup(); }

    void theChosenQueueGetsTheTestPage()
    {
        HardwareDevice device({{"printer_type", "system"}}, &m_cups);
        PageWindow page(device.context, QUrl("qrc:/qt/qml/features/settings/screens/settings/HardwareTab.qml"),
                        QSize(900, 1400));
        auto* tab = page.model<HardwareTabModel>();
        QVERIFY(tab);
        QTRY_COMPARE_WITH_TIMEOUT(tab->printerChoices(), (QStringList{"None", "office", HardwareDevice::receiptQueue}), 10000);
        QCOMPARE(findItem(&page.view, "printerStatusPill")->property("text"), QVariant("Not Connected"));

        QQuickItem* queues = shownItem(&page.view, "printerQueue");
        QVERIFY(queues);
        // The sync interval's drop-down stands at its card's end, as the queue's does.
        const auto rightEdge = [](QQuickItem* item) { return item->mapToScene(QPointF(item->width(), 0)).x(); };
        QCOMPARE(rightEdge(shownItem(&page.view, "syncInterval")), rightEdge(queues));
        // Emits the drop-down's signal as a user's pick would. The index follows the choices
        // checked above: 0 is None, 1 is office and 2 is the receipt queue.
        QMetaObject::invokeMethod(queues, "activated", Q_ARG(int, 2));
        QTRY_COMPARE(tab->printerKind(), QStringLiteral("usb"));
        QCOMPARE(queues->property("currentText"), QVariant(HardwareDevice::receiptQueue));
        QCOMPARE(findItem(&page.view, "printerStatusPill")->property("text"), QVariant("Connected"));
        QCOMPARE(findItem(&page.view, "printerType")->property("currentText"), QVariant("USB (Windows)"));

        const int before = m_server.completedJobs(HardwareDevice::receiptQueue);
        QVERIFY(pressItem(&page.view, "testPrint"));
        QTRY_COMPARE_WITH_TIMEOUT(tab->snackBar()->text(), QStringLiteral("Test print sent!"), 20000);
        // The snack bar only tells that the job was handed over. The output is complete once the
        // scheduler counts one more finished job than before, so it is read after that.
        QTRY_COMPARE_WITH_TIMEOUT(m_server.completedJobs(HardwareDevice::receiptQueue), before + 1, 20000);
        // The expected page is built from the same layout settings and the device's own clock, so
        // the two can match byte for byte.
        QCOMPARE(m_server.output(HardwareDevice::receiptQueue),
                 EscPosBuilder::buildTestPage(device.context.printerStorage().layoutSettings(), device.clock));
        QCOMPARE(m_server.allJobs("office"), 0);
        lingerForPicture("hardware");
    }
};

QTEST_MAIN(TestHardwareCups)
#include "tst_hardware_cups.moc"
