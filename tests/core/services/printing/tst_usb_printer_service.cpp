/*
 * Checks that receipt bytes reach a print queue unchanged, and that spooler trouble comes back as
 * false or an empty list instead of an exception. Some tests print through a CUPS test server that
 * is started once and shared, so they compare job counts taken before and after. The others put a
 * scripted spooler in its place, with a clock that moves only when the test advances it.
 */
#include "printing_fixtures.h"

#include "core/platform/system_printing.h"
#include "core/services/printing/usb_printer_service.h"
#include "plugins/document_printing/cups_printing.h"
#include "support/cups_test_server.h"
#include "support/fake_clock.h"
#include "support/task_probe.h"

#include <QCoroSignal>
#include <QtTest>

using namespace PrintingFixtures;

namespace {
const QString receiptQueue = QStringLiteral("receipt_raw");

// A spooler that takes the job and never answers, or answers with a short write.
class StalledPrinting final : public SystemPrinting
{
    Q_OBJECT
public:
    // Selects the answer: 0 reports every byte written, and a number above 0 reports that many
    // bytes too few.
    qint64 shortBy = -1; // -1: never answers
    PrintJobHandle lastControl;
    QCoro::Task<QList<SystemPrinter>> printers() override
    {
        throw std::runtime_error("spooler down");
        // Never reached, but it makes the function a coroutine, so the exception is kept in the
        // task and appears when the task is awaited, not at the call.
        co_return {};
    }
    QCoro::Task<SystemPrintResult> printRaw(QString, QByteArray bytes, QString,
                                            PrintJobHandle control) override
    {
        // Stored before the wait, so that a test can look at the cancel state while the job is
        // still open.
        lastControl = control;
        if (shortBy < 0)
            co_await qCoro(this, &StalledPrinting::answered);
        // qMax turns the -1 into 0, so a job released by answered() reports its full size; 4 bytes
        // with shortBy 1 report 3.
        co_return SystemPrintResult{true, bytes.size() - qMax<qint64>(shortBy, 0), QString()};
    }
    QCoro::Task<SystemPrintResult> printPdf(QString, QByteArray, QString, QPageSize,
                                            PrintJobHandle) override
    {
        co_return {};
    }
signals:
    void answered();
};
}

class TestUsbPrinterService : public QObject
{
    Q_OBJECT

    CupsTestServer m_server;
    CupsPrinting m_cups;

private slots:
    void initTestCase()
    {
        QVERIFY2(m_server.start({receiptQueue}), qPrintable(m_server.errorText()));
    }
    void cleanupTestCase() { m_server.stop(); }

    void receiptReachesTheQueueByteForByte()
    {
        FakeClock clock;
        UsbPrinterService service(m_cups, clock);
        const EscPosLayoutSettings settings{1, 1, 0};
        QVERIFY(QCoro::waitFor(service.printerQueues()).contains(receiptQueue));

        const int before = m_server.completedJobs(receiptQueue);
        QVERIFY(QCoro::waitFor(service.printReceipt(cashBillWithChange(), shop(), receiptQueue, settings)));
        QTRY_COMPARE_WITH_TIMEOUT(m_server.completedJobs(receiptQueue), before + 1, 20000);
        QCOMPARE(m_server.output(receiptQueue),
                 EscPosBuilder::buildReceipt(cashBillWithChange(), shop(), settings));
        // The comparison above would still pass if the builder itself changed, because both sides
        // would change alike. The stored bytes catch that.
        QCOMPARE(m_server.output(receiptQueue), golden(QStringLiteral("receipt_cash_change_80mm")));
    }

    void unknownOrEmptyQueuePrintsNothing_data()
    {
        QTest::addColumn<QString>("queue");
        QTest::newRow("unknown") << QStringLiteral("Kitchen Printer");
        QTest::newRow("empty") << QString();
    }

    void unknownOrEmptyQueuePrintsNothing()
    {
        QFETCH(QString, queue);
        FakeClock clock;
        UsbPrinterService service(m_cups, clock);
        const int jobs = m_server.allJobs(receiptQueue);
        QCOMPARE(QCoro::waitFor(service.printTestPage(queue, {0, 1, 0})), false);
        QCOMPARE(m_server.allJobs(receiptQueue), jobs);
    }

    void stalledSpoolerFailsAtTheLimit()
    {
        FakeClock clock;
        StalledPrinting printing;
        UsbPrinterService service(printing, clock);
        TaskProbe<bool> probe(service.sendBytes(receiptQueue, QByteArray("\x1b@", 2)));
        // One millisecond before the limit the job must still be open and not cancelled; the last
        // millisecond ends it, so the limit is checked exactly.
        clock.advance(UsbPrinterService::sendLimit - std::chrono::milliseconds(1));
        QVERIFY(!probe.isDone());
        QVERIFY(!printing.lastControl->isCancelled());
        clock.advance(std::chrono::milliseconds(1));
        QVERIFY(probe.isDone());
        QCOMPARE(probe.value(), false);
        // The job still in the spooler's hands is cancelled, so it cannot print after the failure.
        QVERIFY(printing.lastControl->isCancelled());
        // The spooler's late answer ends the job it stalled, before the spooler goes.
        emit printing.answered();
        QCoreApplication::processEvents();
    }

    void shortWriteIsAFailure()
    {
        FakeClock clock;
        StalledPrinting printing;
        printing.shortBy = 1;
        UsbPrinterService service(printing, clock);
        // The spooler reports 3 of 4 bytes and still sets its first field to true, so the failure
        // has to come from comparing the byte counts.
        QCOMPARE(QCoro::waitFor(service.sendBytes(receiptQueue, QByteArray("\x1b@ab", 4))), false);
        printing.shortBy = 0;
        QCOMPARE(QCoro::waitFor(service.sendBytes(receiptQueue, QByteArray("\x1b@ab", 4))), true);
        // A spooler that cannot list its printers gives an empty list.
        QVERIFY(QCoro::waitFor(service.printerQueues()).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestUsbPrinterService)
#include "tst_usb_printer_service.moc"
