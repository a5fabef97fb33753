#include "bill_fixtures.h"

#include "core/data/app_database.h"
#include "features/settings/providers/printer_provider.h"
#include "support/printing_test_context.h"
#include "support/recording_messenger.h"
#include "core/modules/service_set.h"
#include "features/billing/services/till_receipts.h"

#include <QtTest>

namespace {
const QString rawQueue = QStringLiteral("receipt_raw");
}

// The receipts a till page hands its checkout, from the app's own billing module over printer
// fakes: what a failed automatic print offers.
class TestTillReceipts : public QObject
{
    Q_OBJECT

private slots:
    // Every failed try of an automatic receipt offers Retry again, and a retry that works
    // prints the receipt once.
    void failedAutomaticPrintOffersRetryEveryTime()
    {
        PrintingTestContext till(QVariantMap{{"printer_type", "usb"}, {"printer_usb_name", rawQueue}});
        RecordingMessenger page;
        const std::shared_ptr<ReceiptHandOff> receipts =
            till.context.services().get<const TillReceipts>().forPage(till.context.printer(), &page, std::nullopt);
        QVERIFY(receipts);
        till.system.rawFails = true;
        receipts->printReceipt(sampleBill());
        for (int attempt = 1; attempt <= 3; ++attempt) {
            QTRY_COMPARE(page.shown.size(), attempt);
            QCOMPARE(page.shown.last().actionLabel, QStringLiteral("Retry"));
            QVERIFY(page.shown.last().action);
            if (attempt < 3)
                page.shown.last().action();
        }
        QCOMPARE(page.shown.first().text, page.shown.last().text);

        till.system.rawFails = false;
        till.system.installed = {{rawQueue, QStringLiteral("ipp://localhost/printers/") + rawQueue, true}};
        page.shown.last().action();
        QTRY_COMPARE(till.system.rawJobs.size(), 1);
        QCOMPARE(till.system.rawJobs.first().queueName, rawQueue);
        QCOMPARE(page.shown.size(), 3);
    }

    // "Print" in a demo says on the page that printing is not available there, and prints nothing.
    void aDemoPrintSaysItIsNotAvailable()
    {
        PrintingTestContext till(QVariantMap{{"printer_type", "usb"}, {"printer_usb_name", rawQueue}});
        till.system.installed = {{rawQueue, QStringLiteral("ipp://localhost/printers/") + rawQueue, true}};
        till.context.database().beginDemo();
        RecordingMessenger page;
        const std::shared_ptr<ReceiptHandOff> receipts =
            till.context.services().get<const TillReceipts>().forPage(till.context.printer(), &page, std::nullopt);
        QVERIFY(receipts);
        receipts->printReceipt(sampleBill());
        QTRY_COMPARE(page.shown.size(), 1);
        QCOMPARE(page.shown.first().text,
                 QStringLiteral("Receipt printing is unavailable in the local demo. No external request was sent."));
        QCOMPARE(page.shown.first().tone, SnackBarTone::error);
        QVERIFY(till.system.rawJobs.isEmpty());
    }
};

QTEST_MAIN(TestTillReceipts)
#include "tst_till_receipts.moc"
