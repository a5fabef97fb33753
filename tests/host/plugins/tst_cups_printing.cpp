#include "plugins/document_printing/cups_printing.h"
#include "plugins/document_printing/deferred_printing.h"
#include "support/cups_test_server.h"

#include <QCoroTask>
#include <QtTest>

namespace {
const QString receiptQueue = QStringLiteral("receipt_raw");
const QString kitchenQueue = QStringLiteral("kitchen_raw");
const QString officeQueue = QStringLiteral("office_pdf");

QByteArray everyByte(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(i % 256);
    return bytes;
}
}

class TestCupsPrinting : public QObject
{
    Q_OBJECT

    CupsTestServer m_server;
    CupsPrinting m_printing;

private slots:
    void initTestCase()
    {
        QVERIFY2(m_server.start({receiptQueue, kitchenQueue, {officeQueue, true}}),
                 qPrintable(m_server.errorText()));
    }

    void cleanupTestCase() { m_server.stop(); }

    void listsEveryQueueWithTheDefault()
    {
        const QList<SystemPrinter> printers = QCoro::waitFor(m_printing.printers());
        QStringList names;
        for (const SystemPrinter& printer : printers)
            names << printer.name;
        QCOMPARE(names, QStringList({kitchenQueue, officeQueue, receiptQueue}));
        for (const SystemPrinter& printer : printers) {
            QCOMPARE(printer.isDefault, printer.name == receiptQueue);
            // Read off each queue's own document formats.
            QCOMPARE(printer.acceptsPdf, printer.name == officeQueue);
            QVERIFY2(printer.url.endsWith(QStringLiteral("/printers/") + printer.name),
                     qPrintable(printer.url));
        }
    }

    // What the host registers hands each call to the printing library's own printing.
    void deferredPrintingHandsCallsOn()
    {
        DeferredSystemPrinting deferred;
        QCOMPARE(QCoro::waitFor(deferred.printers()), QCoro::waitFor(m_printing.printers()));
        const QByteArray bytes("\x1b@Order 12\n", 12);
        const int before = m_server.completedJobs(kitchenQueue);
        const SystemPrintResult result =
            QCoro::waitFor(deferred.printRaw(kitchenQueue, bytes, QStringLiteral("ESC/POS Receipt"), nullptr));
        QVERIFY2(result.printed, qPrintable(result.message));
        QTRY_COMPARE_WITH_TIMEOUT(m_server.completedJobs(kitchenQueue), before + 1, 20000);
        QCOMPARE(m_server.output(kitchenQueue), bytes);
    }

    void rawJobReachesTheDeviceUnchanged_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("escpos") << QByteArray("\x1b@\x1b!\x00Bill #7\n\x1dV\x00", 16);
        QTest::newRow("every byte value, several chunks") << everyByte(200 * 1024 + 7);
    }

    void rawJobReachesTheDeviceUnchanged()
    {
        QFETCH(QByteArray, bytes);
        const int before = m_server.completedJobs(kitchenQueue);
        const SystemPrintResult result = QCoro::waitFor(
            m_printing.printRaw(kitchenQueue, bytes, QStringLiteral("ESC/POS Receipt"), nullptr));
        QVERIFY2(result.printed, qPrintable(result.message));
        QCOMPARE(result.bytesWritten, bytes.size());
        QTRY_COMPARE_WITH_TIMEOUT(m_server.completedJobs(kitchenQueue), before + 1, 20000);
        QCOMPARE(m_server.output(kitchenQueue), bytes);
    }

    void unknownQueueFailsAndPrintsNothing_data()
    {
        QTest::addColumn<QString>("queue");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown") << QStringLiteral("Front_Desk")
                                 << QStringLiteral("No printer named \"Front_Desk\"");
        QTest::newRow("shell text") << QStringLiteral("x'; rm -rf / #$(id)`id`\\")
                                    << QStringLiteral("No printer named \"x'; rm -rf / #$(id)`id`\\\"");
        QTest::newRow("empty") << QString() << QStringLiteral("No printer queue given");
    }

    void unknownQueueFailsAndPrintsNothing()
    {
        QFETCH(QString, queue);
        QFETCH(QString, message);
        const int receiptJobs = m_server.allJobs(receiptQueue);
        const SystemPrintResult result = QCoro::waitFor(
            m_printing.printRaw(queue, QByteArray("\x1b@receipt"), QStringLiteral("ESC/POS Receipt"),
                                nullptr));
        QVERIFY(!result.printed);
        QCOMPARE(result.bytesWritten, 0);
        QCOMPARE(result.message, message);
        // Never the default queue in its place.
        QCOMPARE(m_server.allJobs(receiptQueue), receiptJobs);
        QVERIFY(m_server.output(receiptQueue).isEmpty());
    }

    QString urlOf(const QString& queue)
    {
        for (const SystemPrinter& printer : QCoro::waitFor(m_printing.printers()))
            if (printer.name == queue)
                return printer.url;
        return {};
    }

    void pdfJobGoesToThePrinterAtItsAddress()
    {
        const QString url = urlOf(officeQueue);
        QVERIFY(!url.isEmpty());
        const QByteArray pdf("%PDF-1.4\n% a receipt\n%%EOF\n");
        const int before = m_server.completedJobs(officeQueue);
        const SystemPrintResult result = QCoro::waitFor(m_printing.printPdf(
            url, pdf, QStringLiteral("Bill_1042"),
            QPageSize(QSizeF(80, 300), QPageSize::Millimeter), nullptr));
        QVERIFY2(result.printed, qPrintable(result.message));
        QTRY_COMPARE_WITH_TIMEOUT(m_server.completedJobs(officeQueue), before + 1, 20000);
        QCOMPARE(m_server.output(officeQueue), pdf);
    }

    // A raw thermal queue would print the PDF's source on the roll and report success.
    void pdfJobToARawQueueFailsAndPrintsNothing()
    {
        const QString url = urlOf(receiptQueue);
        QVERIFY(!url.isEmpty());
        const int before = m_server.allJobs(receiptQueue);
        const SystemPrintResult result = QCoro::waitFor(m_printing.printPdf(
            url, QByteArray("%PDF-1.4\n%%EOF\n"), QStringLiteral("Bill_7"),
            QPageSize(QSizeF(80, 300), QPageSize::Millimeter), nullptr));
        QVERIFY(!result.printed);
        QCOMPARE(result.message,
                 QStringLiteral("The printer \"receipt_raw\" does not take PDF documents"));
        QCOMPARE(m_server.allJobs(receiptQueue), before);
    }

    // A job its caller gave up on is never printed.
    void cancelledJobPrintsNothing()
    {
        const auto control = std::make_shared<PrintJobControl>();
        control->cancel();
        const int before = m_server.allJobs(kitchenQueue);
        const SystemPrintResult result = QCoro::waitFor(m_printing.printRaw(
            kitchenQueue, QByteArray("\x1b@late"), QStringLiteral("ESC/POS Receipt"), control));
        QVERIFY(!result.printed);
        QCOMPARE(result.message, QStringLiteral("The print took too long and was cancelled"));
        QCOMPARE(m_server.allJobs(kitchenQueue), before);
    }

    void pdfJobToAnUnknownAddressFails()
    {
        const SystemPrintResult result = QCoro::waitFor(m_printing.printPdf(
            QStringLiteral("ipp://localhost/printers/none"), QByteArray("%PDF-1.4\n"),
            QStringLiteral("Bill_1"), QPageSize(QPageSize::A4), nullptr));
        QVERIFY(!result.printed);
        QCOMPARE(result.message, QStringLiteral("No printer at \"ipp://localhost/printers/none\""));
    }
};

QTEST_GUILESS_MAIN(TestCupsPrinting)
#include "tst_cups_printing.moc"
