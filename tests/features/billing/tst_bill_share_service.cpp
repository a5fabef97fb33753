#include "bill_fixtures.h"

#include "features/billing/services/bill_share_service.h"
#include "support/fake_clipboard.h"
#include "support/fake_sharing.h"
#include "support/pdf_probe.h"
#include "support/recording_messenger.h"

#include <QCoroTask>
#include <QtTest>

// The bill's text, PDF and the three ways out (messaging program, share sheet, print dialog),
// on fakes of the platform.
class TestBillShareService : public QObject
{
    Q_OBJECT

    FakeUrlLauncher m_urls;
    FakeShareSheet m_sheet;
    FakePrintDialog m_dialog;
    RecordingMessenger m_messenger;

    // Builds a new service on the shared fakes and names no clipboard. In a call such as
    // waitFor(service().shareViaSms(...)) the temporary lives until the end of the full
    // expression, so it outlasts the coroutine being waited for.
    BillShareService service() { return BillShareService({&m_urls, &m_sheet, &m_dialog}); }

private slots:
    // Qt Test calls this before each test function and again before each data row. Only "https" is
    // openable afterwards, so a test that needs an SMS handler must add "sms" itself; the "sms"
    // row of failuresAreRedMessages relies on its absence to end up at the share sheet.
    void init()
    {
        m_urls.openableSchemes = {QStringLiteral("https")};
        m_urls.asked.clear();
        m_urls.launched.clear();
        m_sheet.refusal.clear();
        m_sheet.sheetless = false;
        m_sheet.texts.clear();
        m_sheet.files.clear();
        m_dialog.documents.clear();
        m_dialog.names.clear();
        m_messenger.shown.clear();
        m_messenger.texts.clear();
    }

    void billText()
    {
        // A divider of 18 copies of U+2501, built by count so that its length can be read here.
        const QString rule = QString(18, QChar(0x2501));
        // The whole text is compared, so blank lines, the order of sections and the final newline
        // all count. The figures agree with each other: 360 + 60 = 420, and 420 received leaves a
        // change of 0.
        const QString expected = QStringLiteral("🧾 *My Restaurant*\n") + rule + QStringLiteral(
            "\nBill #INV-7\nDate: 05 Mar 2026, 03:50 PM\nGuest: Walk-in\n\n"
            "🍽 Paneer Tikka × 2  ₹360\n🍽 Lassi × 1  ₹60\n\n") + rule + QStringLiteral(
            "\n💰 *Total: ₹420*\n💵 Paid: Cash\nReceived: ₹420\nChange: ₹0\n\n"
            "Thank you for dining with us! 🙏\n");
        QCOMPARE(BillShareService::generateBillText(sampleBill()), expected);
    }

    // Each row names fragments that must occur and fragments that must not, so a row tests one
    // varying line without repeating the whole bill. The "\n" at the end of a fragment pins the
    // end of the line: "Guest: Gita\n" fails if anything follows the name.
    void billTextLines_data()
    {
        QTest::addColumn<BillModel>("bill");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        QTest::newRow("named guest") << sampleBill(420.0, "Gita") << QStringList{"Guest: Gita\n"} << QStringList{"Walk-in"};
        QTest::newRow("empty name is a walk-in") << sampleBill(420.0, "") << QStringList{"Guest: Walk-in\n"} << QStringList{};
        // The double newline shows that the blank line comes straight after the payment line, with
        // no received or change line in between.
        QTest::newRow("no received amount") << sampleBill(std::nullopt) << QStringList{"💵 Paid: Cash\n\n"}
                                            << QStringList{"Received: ", "Change: "};
        // 400 received on a total of 420 gives 400 - 420 = -20. The minus sign stands before the
        // rupee sign, and the shortfall is shown, not clamped to zero.
        QTest::newRow("short payment") << sampleBill(400.0) << QStringList{"Received: ₹400\nChange: -₹20\n"} << QStringList{};
        BillModel credit = sampleBill(std::nullopt);
        // The enum value is udhar, but the customer reads "Credit", with an icon other than the
        // one for cash.
        credit.paymentMethod = PaymentMethod::udhar;
        QTest::newRow("credit") << credit << QStringList{"📒 Paid: Credit\n"} << QStringList{};
    }
    void billTextLines()
    {
        QFETCH(BillModel, bill);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        const QString text = BillShareService::generateBillText(bill);
        for (const QString& part : present)
            QVERIFY2(text.contains(part), qPrintable(text));
        for (const QString& part : absent)
            QVERIFY2(!text.contains(part), qPrintable(text));
    }

    // The launched and shared columns add up to 1 in each row: the bill leaves by exactly one way.
    // In "handler refuses" the scheme is reported as openable but the launch itself fails, so the
    // service has to fall back after the attempt and not only after the check.
    void smsGoesToTheMessagingProgramOrTheShareSheet_data()
    {
        QTest::addColumn<QStringList>("openable");
        QTest::addColumn<bool>("launchFails");
        QTest::addColumn<int>("launched");
        QTest::addColumn<int>("shared");
        QTest::newRow("sms handler") << QStringList{"sms"} << false << 1 << 0;
        QTest::newRow("no sms handler") << QStringList{"https"} << false << 0 << 1;
        QTest::newRow("handler refuses") << QStringList{"sms"} << true << 0 << 1;
    }
    void smsGoesToTheMessagingProgramOrTheShareSheet()
    {
        QFETCH(QStringList, openable);
        QFETCH(bool, launchFails);
        QFETCH(int, launched);
        QFETCH(int, shared);
        m_urls.openableSchemes = openable;
        m_urls.launchFails = launchFails;
        const BillModel bill = sampleBill();
        QCoro::waitFor(service().shareViaSms(bill, QStringLiteral("9876543210"), &m_messenger));
        // A refused launch must not appear in this list, which is why the "handler refuses" row
        // expects 0 here and 1 on the sheet.
        QCOMPARE(m_urls.launched.size(), launched);
        QCOMPARE(m_sheet.texts.size(), shared);
        if (launched)
            QCOMPARE(m_urls.launched.first(), BillShareService::smsUrl(bill, QStringLiteral("9876543210")));
        if (shared)
            QCOMPARE(m_sheet.texts.first(), BillShareService::generateBillText(bill));
        // Falling back to the share sheet is not an error, so the user sees no message in any of
        // the three rows.
        QVERIFY(m_messenger.texts.isEmpty());
    }

    // Without a share sheet (the desktop) the bill's text goes to the clipboard, and the page
    // says so; with neither, the page says what is missing.
    void aTextShareWithoutASheetIsCopied_data()
    {
        QTest::addColumn<bool>("clipboard");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("tone");
        QTest::newRow("clipboard") << true << "Copied to clipboard" << int(SnackBarTone::standard);
        QTest::newRow("no clipboard") << false << "Error sharing: This system has no share sheet and no clipboard"
                                      << int(SnackBarTone::error);
    }
    void aTextShareWithoutASheetIsCopied()
    {
        QFETCH(bool, clipboard);
        QFETCH(QString, message);
        QFETCH(int, tone);
        FakeClipboard copies;
        // Both fields are set because they say different things: sheetless marks a platform with
        // no sheet, while refusal is the error text a share ends with. failuresAreRedMessages sets
        // the refusal alone and expects that text without "and no clipboard".
        m_sheet.sheetless = true;
        m_sheet.refusal = QStringLiteral("This system has no share sheet");
        // The clipboard is the fourth, optional entry. A null one selects the error row, where the
        // sheet's refusal is extended with "and no clipboard".
        BillShareService desktop({&m_urls, &m_sheet, &m_dialog, clipboard ? &copies : nullptr});
        const BillModel bill = sampleBill();
        QCoro::waitFor(desktop.shareViaSms(bill, "9876543210", &m_messenger));
        // The text must be copied exactly once. In the row without a clipboard the fake was never
        // handed to the service, so its list stays empty.
        QCOMPARE(copies.copied, clipboard ? QStringList{BillShareService::generateBillText(bill)} : QStringList());
        QVERIFY(m_sheet.texts.isEmpty());
        QCOMPARE(m_messenger.texts, QStringList{message});
        QCOMPARE(int(m_messenger.shown.first().tone), tone);
    }

    void smsUrlEncodesTheText()
    {
        BillModel bill = sampleBill();
        const QByteArray url = BillShareService::smsUrl(bill, QStringLiteral("+919876543210")).toEncoded();
        // The body is percent-encoded UTF-8: the receipt emoji becomes F0 9F A7 BE, a space 20, an
        // asterisk 2A and a newline 0A. The plus sign of the international number stays as it is.
        QVERIFY(url.startsWith("sms:+919876543210?body=%F0%9F%A7%BE%20%2AMy%20Restaurant%2A%0A"));
        QVERIFY(url.endsWith("%F0%9F%99%8F%0A"));
        // A phone cannot add parameters of its own.
        const QByteArray odd = BillShareService::smsUrl(bill, QStringLiteral("98&body=x")).toEncoded();
        // "&" becomes %26 and "=" becomes %3D, so "98&body=x" remains part of the number and the
        // only real body parameter is the one the service adds.
        QVERIFY(odd.startsWith("sms:98%26body%3Dx?body="));
    }

    void whatsAppAndGeneralShareThePdf()
    {
        const BillModel bill = sampleBill();
        QCoro::waitFor(service().shareViaWhatsApp(bill, &m_messenger));
        QCoro::waitFor(service().shareGeneral(bill, &m_messenger));
        // One entry per share call, each a list of files, so the two calls give two lists of one
        // file each.
        QCOMPARE(m_sheet.files.size(), 2);
        for (const QList<SharedFile>& files : m_sheet.files) {
            QCOMPARE(files.size(), 1);
            // The file name carries the bare number 7, while the caption sent with it carries the
            // full "INV-7".
            QCOMPARE(files.first().name, QStringLiteral("Invoice_7.pdf"));
            QCOMPARE(files.first().mimeType, QStringLiteral("application/pdf"));
            QVERIFY(files.first().bytes.startsWith("%PDF"));
        }
        // The extra parentheses are needed: without them the preprocessor would take the comma
        // inside the braces as a separator of macro arguments.
        QCOMPARE(m_sheet.texts, (QStringList{"Invoice #INV-7 - ₹420", "Invoice #INV-7 - ₹420"}));
        // Sharing to WhatsApp goes through the share sheet and opens no link, although "https" is
        // openable here.
        QVERIFY(m_urls.launched.isEmpty());
    }

    // The rows differ in the prefix as well as in the cause: the three share operations report
    // "Error sharing", the PDF download "Error generating PDF".
    void failuresAreRedMessages_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("message");
        QTest::newRow("whatsapp") << "whatsapp" << "Error sharing: This system has no share sheet";
        QTest::newRow("general") << "general" << "Error sharing: This system has no share sheet";
        QTest::newRow("sms") << "sms" << "Error sharing: This system has no share sheet";
        QTest::newRow("pdf without dialog") << "pdf" << "Error generating PDF: This system has no print dialog";
    }
    void failuresAreRedMessages()
    {
        QFETCH(QString, operation);
        QFETCH(QString, message);
        m_sheet.refusal = QStringLiteral("This system has no share sheet");
        // With a null print dialog the download must fail with a message of its own. The sheet's
        // refusal is set in that row too, but must not show up in its text.
        BillShareService withoutDialog({&m_urls, &m_sheet, nullptr});
        const BillModel bill = sampleBill();
        if (operation == "whatsapp")
            QCoro::waitFor(withoutDialog.shareViaWhatsApp(bill, &m_messenger));
        else if (operation == "general")
            QCoro::waitFor(withoutDialog.shareGeneral(bill, &m_messenger));
        else if (operation == "sms")
            QCoro::waitFor(withoutDialog.shareViaSms(bill, "9876543210", &m_messenger));
        else
            QCoro::waitFor(withoutDialog.downloadPdf(bill, &m_messenger));
        QCOMPARE(m_messenger.texts, QStringList{message});
        QCOMPARE(m_messenger.shown.first().tone, SnackBarTone::error);
    }

    // Sharing fails here on purpose, since a failure is what makes the service want to write to
    // the page. The QPointer is null once the page is destroyed, so the call must run to its end
    // without using it.
    void aGonePageIsNotWrittenTo()
    {
        m_sheet.refusal = QStringLiteral("no");
        auto page = std::make_unique<RecordingMessenger>();
        QPointer<SnackBarMessenger> gone = page.get();
        page.reset();
        QCoro::waitFor(service().shareViaWhatsApp(sampleBill(), gone));
        QVERIFY(m_messenger.texts.isEmpty());
    }

    void downloadShowsThePdfInThePrintDialog()
    {
        QCoro::waitFor(service().downloadPdf(sampleBill(), &m_messenger));
        // The dialog gets the document name without the ".pdf" that the shared file carries.
        QCOMPARE(m_dialog.names, QStringList{"Invoice_7"});
        QVERIFY(m_dialog.documents.first().startsWith("%PDF"));
        QVERIFY(m_messenger.texts.isEmpty());
    }

    void invoicePdf_data()
    {
        QTest::addColumn<BillModel>("bill");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        // The lambda is called on the spot so that the row can change the bill's total in place.
        // The items still add up to 420, so a change of 500 - 430 = 70 proves that bill.total is
        // used; the sum of the lines would give 80.
        QTest::newRow("walk-in, cash 500 on 430") << [] {
            BillModel bill = sampleBill(500.0);
            bill.total = 430;
            return bill;
        }() << QStringList{"Received: ₹500", "Change: ₹70", "Guest: Walk-in", "Payment: Cash"} << QStringList{};
        QTest::newRow("no received amount") << sampleBill(std::nullopt, "Gita") << QStringList{"Guest: Gita"}
                                            << QStringList{"Received:", "Change:"};
    }
    void invoicePdf()
    {
        QFETCH(BillModel, bill);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        const QByteArray pdf = BillShareService::generateBillPdf(bill);
        const QSizeF page = PdfProbe::pageSizePoints(pdf);
        // The page is A5 in points: 148 mm / 25.4 × 72 = 419.53 and 210 mm / 25.4 × 72 = 595.28.
        // One point of tolerance allows for rounding.
        QVERIFY2(qAbs(page.width() - 419.53) < 1 && qAbs(page.height() - 595.28) < 1, qPrintable(QString::number(page.width())));
        // Runs of whitespace, line breaks included, are collapsed to single spaces, so phrases of
        // several words match wherever the PDF text breaks.
        const QString text = PdfProbe::text(pdf).simplified();
        for (const QString& part : QStringList{"My Restaurant", "INVOICE", "Bill #INV-7", "05 Mar 2026, 03:50 PM",
                                               "Item", "Qty", "Price", "Total", "Paneer Tikka", "₹180", "₹360",
                                               "Lassi", "Thank you for dining with us!", "Generated by My Restaurant"})
            QVERIFY2(text.contains(part), qPrintable(part + " in " + text));
        for (const QString& part : present)
            QVERIFY2(text.contains(part), qPrintable(part + " in " + text));
        for (const QString& part : absent)
            QVERIFY2(!text.contains(part), qPrintable(part + " in " + text));
    }

    // The shop line is the store's own shop name; the fixed line stands in only for a blank one.
    void invoiceNamesTheStore_data()
    {
        QTest::addColumn<QString>("shopName");
        QTest::addColumn<QString>("shown");
        QTest::newRow("the store's name") << "Spice Route" << "Spice Route";
        QTest::newRow("a Devanagari name") << "मसाला घर" << "मसाला घर";
        // A name of spaces only counts as blank, just like the empty one in the next row.
        QTest::newRow("blank") << "   " << "My Restaurant";
        QTest::newRow("none") << "" << "My Restaurant";
    }
    void invoiceNamesTheStore()
    {
        QFETCH(QString, shopName);
        QFETCH(QString, shown);
        const QString text = PdfProbe::text(BillShareService::generateBillPdf(sampleBill(), shopName)).simplified();
        // Matching the start of the text fixes the order as well: the shop name comes first and
        // the title follows directly.
        QVERIFY2(text.startsWith(shown + " INVOICE"), qPrintable(text));
        QVERIFY2(text.contains("Generated by " + shown), qPrintable(text));
        // When the store has a name, the fallback may not remain anywhere, neither in the heading
        // nor in the footer.
        if (shown != "My Restaurant")
            QVERIFY(!text.contains("My Restaurant"));

        // The file the share sheet gets carries the same line.
        QCoro::waitFor(service().shareViaWhatsApp(sampleBill(), &m_messenger, shopName));
        QCOMPARE(m_sheet.files.size(), 1);
        QVERIFY(PdfProbe::text(m_sheet.files.first().first().bytes).simplified().startsWith(shown + " INVOICE"));
    }

    void longBillsGoOnToFurtherPages()
    {
        BillModel bill = sampleBill();
        // Taken as a copy before the list is cleared, because first() returns a reference into
        // that list.
        CartItem line = bill.items.first();
        bill.items.clear();
        for (int i = 0; i < 40; ++i) {
            line.name = QStringLiteral("Dish %1").arg(i);
            bill.items << line;
        }
        const QString text = PdfProbe::text(BillShareService::generateBillPdf(bill));
        // The first and last dishes and the footer must all be in the text, so neither rows nor
        // the closing line may be cut off at a page end. "Dish 0" matches the first row alone, as
        // "Dish 10" does not contain it.
        QVERIFY(text.contains("Dish 0"));
        QVERIFY(text.contains("Dish 39"));
        QVERIFY(text.contains("Generated by My Restaurant"));
    }
};

// Supplies main() with an application object and runs the private slots. The include after it is
// needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestBillShareService)
#include "tst_bill_share_service.moc"
