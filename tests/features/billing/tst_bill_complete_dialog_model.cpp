/*
 * Drives the bill completion dialog's model without its view and checks what it reports to the
 * page and hands to the outside world. Each test gets a fresh context of fakes, a recording
 * messenger and a dialog wired to both. A test opens the dialog with a bill, a phone number and a
 * variant, calls one action, then reads the messenger's messages and the fakes' records. Sharing
 * and printing finish later than the call that starts them, so their results are awaited with the
 * QTRY macros, while closing is checked at once.
 */
#include "bill_fixtures.h"

#include "features/billing/screens/bill_complete_dialog_model.h"
#include "support/printing_test_context.h"
#include "support/recording_messenger.h"
#include "core/modules/service_set.h"

#include <QSignalSpy>
#include <QtTest>

namespace {
// Names the printer in the settings of init() and the installed queue in printWorks(); the two
// have to match for the job to arrive.
const QString rawQueue = QStringLiteral("receipt_raw");
}

// The completion dialog of both tills on a context of printer and sharing fakes: what it shows,
// and that each action closes it and reports on the page.
class TestBillCompleteDialogModel : public QObject
{
    Q_OBJECT

    std::unique_ptr<PrintingTestContext> m_till;
    std::unique_ptr<RecordingMessenger> m_page;
    std::unique_ptr<BillCompleteDialogModel> m_dialog;

private slots:
    void init()
    {
        m_till = std::make_unique<PrintingTestContext>(
            QVariantMap{{"printer_type", "usb"}, {"printer_usb_name", rawQueue}});
        m_page = std::make_unique<RecordingMessenger>();
        m_dialog = std::make_unique<BillCompleteDialogModel>(m_till->context.services());
        // The dialog gets a plain pointer, so m_page keeps ownership and has to outlive it.
        m_dialog->setMessenger(m_page.get());
    }
    void cleanup()
    {
        // Taken down in reverse order of making: the dialog was given the services of m_till and
        // the messenger, so it goes first.
        m_dialog.reset();
        m_page.reset();
        m_till.reset();
    }

    void showsTheBill()
    {
        QVERIFY(!m_dialog->isOpen());
        BillModel bill = sampleBill();
        bill.billNumber = 1042;
        // The odd 40 paise show that the total is displayed in whole rupees with Indian grouping:
        // 123456.4 becomes ₹1,23,456.
        bill.total = 123456.4;
        m_dialog->open(bill, QString(), BillCompleteDialogModel::Sheet);
        QVERIFY(m_dialog->isOpen());
        QCOMPARE(m_dialog->billNumberText(), QStringLiteral("Bill No: #1042"));
        QCOMPARE(m_dialog->totalText(), QStringLiteral("₹1,23,456"));
        QVERIFY(m_dialog->offersSmsAndPdf());
        // Opened again without closing first; the new variant takes over from the sheet.
        m_dialog->open(bill, QString(), BillCompleteDialogModel::Desktop);
        QVERIFY(!m_dialog->offersSmsAndPdf());
        m_dialog->newBill();
        QVERIFY(!m_dialog->isOpen());
        // Starting a new bill closes the dialog silently, unlike an action that fails.
        QVERIFY(m_page->texts.isEmpty());
    }

    void withoutPhone_data()
    {
        // Variant and tone travel as int, so the enums need no metatype declaration; the test
        // casts them back or compares them as numbers.
        QTest::addColumn<int>("variant");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("tone");
        QTest::newRow("sheet, whatsapp") << int(BillCompleteDialogModel::Sheet) << "whatsapp"
                                         << "No guest phone available" << int(SnackBarTone::warning);
        QTest::newRow("sheet, sms") << int(BillCompleteDialogModel::Sheet) << "sms" << "No guest phone available"
                                    << int(SnackBarTone::warning);
        QTest::newRow("desktop, whatsapp") << int(BillCompleteDialogModel::Desktop) << "whatsapp" << "No phone number"
                                           << int(SnackBarTone::standard);
    }
    void withoutPhone()
    {
        QFETCH(int, variant);
        QFETCH(QString, action);
        QFETCH(QString, message);
        QFETCH(int, tone);
        m_dialog->open(sampleBill(), QString(), BillCompleteDialogModel::Variant(variant));
        if (action == "whatsapp")
            m_dialog->shareWhatsApp();
        else
            m_dialog->shareSms();
        QVERIFY(!m_dialog->isOpen());
        QCOMPARE(m_page->texts, QStringList{message});
        QCOMPARE(int(m_page->shown.first().tone), tone);
        QCOMPARE(m_page->shown.first().duration, std::optional(SnackBarMessage::standardDuration));
        // The missing number stops the action before anything reaches the share sheet or a
        // launched address.
        QVERIFY(m_till->shareSheet.texts.isEmpty());
        QVERIFY(m_till->urls.launched.isEmpty());
    }

    void withPhoneTheBillIsShared()
    {
        // Lets the fake accept sms addresses, which the text message step further down launches.
        m_till->urls.openableSchemes = {QStringLiteral("sms")};
        m_dialog->open(sampleBill(), QStringLiteral("9876543210"), BillCompleteDialogModel::Sheet);
        m_dialog->shareWhatsApp();
        QTRY_COMPARE(m_till->shareSheet.files.size(), 1);
        // The 7 is sampleBill()'s own bill number.
        QCOMPARE(m_till->shareSheet.files.first().first().name, QStringLiteral("Invoice_7.pdf"));
        m_dialog->open(sampleBill(), QStringLiteral("9876543210"), BillCompleteDialogModel::Sheet);
        m_dialog->shareSms();
        QTRY_COMPARE(m_till->urls.launched.size(), 1);
        QCOMPARE(m_till->urls.launched.first().scheme(), QStringLiteral("sms"));
        QCOMPARE(m_till->urls.launched.first().path(), QStringLiteral("9876543210"));
        // No phone this time: the PDF goes to the print dialog and needs no number.
        m_dialog->open(sampleBill(), QString(), BillCompleteDialogModel::Sheet);
        m_dialog->downloadPdf();
        QTRY_COMPARE(m_till->printDialog.names, QStringList{"Invoice_7"});
        QVERIFY(!m_dialog->isOpen());
        QVERIFY(m_page->texts.isEmpty());
    }

    // A print from the dialog offers one retry, and that retry offers none.
    void printRetriesOnce_data()
    {
        QTest::addColumn<int>("variant");
        QTest::newRow("sheet") << int(BillCompleteDialogModel::Sheet);
        QTest::newRow("desktop") << int(BillCompleteDialogModel::Desktop);
    }
    void printRetriesOnce()
    {
        QFETCH(int, variant);
        // Stays set for the whole test, so the retry fails as well and brings up the second
        // message.
        m_till->system.rawFails = true;
        m_dialog->open(sampleBill(), QString(), BillCompleteDialogModel::Variant(variant));
        m_dialog->print();
        QVERIFY(!m_dialog->isOpen());
        QTRY_COMPARE(m_page->shown.size(), 1);
        QCOMPARE(m_page->shown.first().actionLabel, QStringLiteral("Retry"));
        // Stands in for the user pressing Retry on the first message.
        m_page->shown.first().action();
        QTRY_COMPARE(m_page->shown.size(), 2);
        QCOMPARE(m_page->shown.last().text, m_page->shown.first().text);
        // Same text but no action, so a printer that keeps failing can't lead to an endless chain
        // of retries.
        QVERIFY(!m_page->shown.last().action);
        QVERIFY(m_page->shown.last().actionLabel.isEmpty());
    }

    void printWorks()
    {
        m_till->system.installed = {{rawQueue, QStringLiteral("ipp://localhost/printers/") + rawQueue, true}};
        m_dialog->open(sampleBill(), QString(), BillCompleteDialogModel::Sheet);
        m_dialog->print();
        QTRY_COMPARE(m_till->system.rawJobs.size(), 1);
        QCOMPARE(m_till->system.rawJobs.first().queueName, rawQueue);
        // A print that succeeds says nothing on the page.
        QVERIFY(m_page->texts.isEmpty());
    }
};

QTEST_MAIN(TestBillCompleteDialogModel)
#include "tst_bill_complete_dialog_model.moc"
