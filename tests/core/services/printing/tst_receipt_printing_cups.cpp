/*
 * Sends receipts through the print dispatch to a CUPS server started for the test and checks what
 * arrives in its queues. print() sets up a till with the given stored settings, prints one bill
 * and waits for the task; the tests then look at the messages shown and at the jobs on the server.
 * The server is shared by all tests, so its job counts add up from one test to the next.
 */
#include "printing_fixtures.h"

#include "core/services/printing/printing_services.h"
#include "plugins/document_printing/cups_printing.h"
#include "support/cups_test_server.h"
#include "support/pdf_probe.h"
#include "support/printing_test_context.h"
#include "support/recording_messenger.h"
#include "support/task_probe.h"

#include <QtTest>

using namespace PrintingFixtures;

namespace {
const QString officeQueue = QStringLiteral("office_pdf");   // the system's default printer
const QString cupsReceiptQueue = QStringLiteral("receipt_raw");
}

// Receipts through the dispatch to a real spooler: raw bytes to the chosen queue, the PDF to
// the system's default printer.
class TestReceiptPrintingCups : public QObject
{
    Q_OBJECT

    CupsTestServer m_server;

    // Prints through the dispatch of a till whose spooler is the test's CUPS.
    bool print(QVariantMap stored, PrinterTypeOption kind, RecordingMessenger& messenger,
               QByteArray* rawReceipt = nullptr)
    {
        // Declared before the till, which is given its address, so that it is destroyed after the
        // till.
        CupsPrinting cups;
        PrintingTestContext till(std::move(stored), &cups);
        AppContext& context = till.context;
        if (rawReceipt)
            *rawReceipt = EscPosBuilder::buildReceipt(cashBillWithChange(), {},
                                                      context.printerStorage().layoutSettings());
        // The other settings come from the store, but the printer type is taken from the argument,
        // so callers need not store one.
        PrinterState state = PrinterState::load(context.printerStorage());
        state.printerType = kind;
        TaskProbe<void> probe(context.printing()->printHelper().printReceipt(
            cashBillWithChange(), state, &messenger, std::nullopt));
        // True means only that the task ended in time and without an error. A receipt turned away
        // with a message also counts, so callers check the messages and the queues as well.
        return QTest::qWaitFor([&] { return probe.isDone(); }, 30000) && !probe.hasError();
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(m_server.start({{officeQueue, true}, cupsReceiptQueue}),
                 qPrintable(m_server.errorText()));
    }
    void cleanupTestCase() { m_server.stop(); }

    // Runs first, since Qt Test calls the slots in the order they are declared; the exact counts
    // of one job here and none in the office queue depend on that.
    void rawReceiptReachesTheQueue()
    {
        RecordingMessenger messenger;
        QByteArray receipt;
        QVERIFY(print({{"printer_usb_name", cupsReceiptQueue}}, PrinterTypeOption::usb, messenger,
                      &receipt));
        QCOMPARE(messenger.texts, QStringList());
        // The print task can end before the spooler has finished the job, so the count is polled.
        QTRY_COMPARE_WITH_TIMEOUT(m_server.completedJobs(cupsReceiptQueue), 1, 20000);
        QCOMPARE(readable(m_server.output(cupsReceiptQueue)), readable(receipt));
        QCOMPARE(m_server.allJobs(officeQueue), 0);
    }

    void pdfReceiptReachesTheDefaultPrinter()
    {
        RecordingMessenger messenger;
        QVERIFY(print({}, PrinterTypeOption::system, messenger));
        QCOMPARE(messenger.texts, QStringList());
        QTRY_COMPARE_WITH_TIMEOUT(m_server.completedJobs(officeQueue), 1, 20000);
        const QByteArray pdf = m_server.output(officeQueue);
        QVERIFY(pdf.startsWith("%PDF"));
        const QString text = PdfProbe::text(pdf);
        QVERIFY2(text.contains(QStringLiteral("Bill #1042")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("₹420")), qPrintable(text));
        // 161.57 points is 57 mm (57 / 25.4 x 72), the page width for the default paper size.
        QVERIFY(qAbs(PdfProbe::pageSizePoints(pdf).width() - 161.57) < 0.6);
    }

    // A system printer saved earlier that turns out to be a raw queue gets no PDF: the roll
    // would carry the PDF's source text.
    void savedRawQueueGetsNoPdf()
    {
        CupsPrinting cups;
        QString url;
        for (const SystemPrinter& printer : QCoro::waitFor(cups.printers()))
            if (printer.name == cupsReceiptQueue)
                url = printer.url;
        QVERIFY(!url.isEmpty());
        RecordingMessenger messenger;
        const int before = m_server.allJobs(cupsReceiptQueue);
        QVERIFY(print({{"printer_system_name", cupsReceiptQueue}, {"printer_system_url", url}},
                      PrinterTypeOption::system, messenger));
        // The refusal reaches the user as this one message and not as an error, which is why
        // print() still returns true.
        QCOMPARE(messenger.texts, QStringList{PrintHelper::selectPrinterMessage});
        QCOMPARE(m_server.allJobs(cupsReceiptQueue), before);
    }
};

QTEST_MAIN(TestReceiptPrintingCups)
#include "tst_receipt_printing_cups.moc"
