/*
 * Runs receipt printing from the stored settings to the printer with the devices replaced by
 * fakes. A test builds a Till with device settings, sets what the fake printers do, and prints a
 * cash bill; it then reads the jobs the fakes took and the messages shown. Most printer failures
 * end as a message while the print task itself succeeds, so tests check the messages and not just
 * the result of print(). Jobs and messages add up over all prints of one Till, so a test that
 * needs a clean count builds another.
 */
#include "printing_fixtures.h"

#include "core/services/printing/printing_services.h"
#include "support/printing_test_context.h"
#include "support/recording_messenger.h"
#include "support/task_probe.h"
#include "core/data/app_database.h"

#include <QtTest>

using namespace PrintingFixtures;

namespace {
const QString rawQueue = QStringLiteral("receipt_raw");

SystemPrinter printer(const QString& name, bool isDefault = false, bool acceptsPdf = true)
{
    // The address is derived from the name, so a test can compare a job's target with
    // printer("Office").url.
    return {name, QStringLiteral("ipp://localhost/printers/") + name, isDefault, acceptsPdf};
}

// Holds the same details as shop(), so a receipt printed from it can be compared with the same
// golden file. The footer is not part of it; that comes from the device settings.
UserModel profile()
{
    UserModel user;
    user.id = QStringLiteral("store-1");
    user.shopName = QStringLiteral("Spice Garden");
    user.phone = QStringLiteral("9876543210");
    user.address = QStringLiteral("12 MG Road, Pune");
    user.gstNumber = QStringLiteral("27ABCDE1234F1Z5");
    return user;
}

// One till: the printers of the platform as fakes, the device store, the app's services.
struct Till : PrintingTestContext
{
    using PrintingTestContext::PrintingTestContext;

    // Sets only the kind and the number of copies. The queue name still comes from the device
    // settings given to the Till, so a test of a named queue has to store "printer_usb_name" as
    // well.
    PrinterState state(PrinterTypeOption kind, qint64 copies = 1) const
    {
        PrinterState state;
        state.printerType = kind;
        state.printCopies = copies;
        return state;
    }

    // Prints and waits for the end; false when the print failed.
    bool print(const PrinterState& state, std::function<void()> onRetry = {},
               std::optional<UserModel> user = profile(), QString* error = nullptr)
    {
        // The task is watched by a probe because printing is asynchronous. An empty onRetry means
        // that no "Retry" can be offered, and a user of std::nullopt prints without a shop
        // profile.
        TaskProbe<void> probe(context.printing()->printHelper().printReceipt(
            cashBillWithChange(), state, &messenger, std::move(user), std::move(onRetry)));
        // Runs the event loop while it waits. Running out of time also returns false, and then the
        // error text is left untouched.
        if (!QTest::qWaitFor([&] { return probe.isDone(); }, 20000))
            return false;
        if (error)
            *error = probe.errorText();
        // Only an error that leaves the task counts as a failure; a print that ended in a message
        // on screen still returns true.
        return !probe.hasError();
    }

    QStringList messages() const { return messenger.texts; }

    RecordingMessenger messenger;
};
}

class TestPrintHelper : public QObject
{
    Q_OBJECT
private slots:
    // Every kind against what its printer does: the message, whether it offers "Retry", and
    // what reached a printer.
    void dispatch_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("queue");
        QTest::addColumn<QList<SystemPrinter>>("installed");
        QTest::addColumn<bool>("rawFails");
        QTest::addColumn<int>("sunmiState");   // 0 absent, 1 prints, 2 fails
        QTest::addColumn<bool>("withRetry");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("retryOffered");
        // The counts are of jobs the fakes took. A failed raw send leaves no entry, so "raw fails"
        // rows expect 0 here.
        QTest::addColumn<int>("rawJobs");
        QTest::addColumn<int>("pdfJobs");
        QTest::addColumn<int>("sunmiJobs");

        const QList<SystemPrinter> none;
        const QList<SystemPrinter> queueOnly{printer(rawQueue, true)};
        const QString select = PrintHelper::selectPrinterMessage;
        const QString noPrinter = PrintHelper::noPrinterMessage;
        const QString reconnect = PrintHelper::reconnectMessage;

        // The system kind first sends raw bytes to the stored queue; when that works, no PDF
        // follows.
        QTest::newRow("system, raw send prints") << QStringLiteral("system") << rawQueue << queueOnly << false << 0 << true << QString() << false << 1 << 0 << 0;
        // The same queue then gets the PDF, since printer() accepts PDF unless told otherwise.
        QTest::newRow("system, raw fails, PDF to the queue's printer") << QStringLiteral("system") << rawQueue << queueOnly << true << 0 << true << QString() << false << 0 << 1 << 0;
        // A stored queue name is not enough: the queue is not among the installed printers, so
        // nothing is sent and the user is asked to choose one.
        QTest::newRow("system, no printers at all") << QStringLiteral("system") << rawQueue << none << false << 0 << true << select << true << 0 << 0 << 0;
        QTest::newRow("system, no printers, no retry") << QStringLiteral("system") << QString() << none << false << 0 << false << select << false << 0 << 0 << 0;
        // The default is second in the list, so taking the first printer found would not be the
        // same as taking the default.
        QTest::newRow("system, no queue, PDF to the default") << QStringLiteral("system") << QString() << QList<SystemPrinter>{printer(QStringLiteral("Office")), printer(QStringLiteral("Kitchen"), true)} << false << 0 << true << QString() << false << 0 << 1 << 0;
        QTest::newRow("usb, raw send prints") << QStringLiteral("usb") << rawQueue << queueOnly << false << 0 << true << QString() << false << 1 << 0 << 0;
        // Unlike the system kind, usb has no PDF fallback: a failed raw send is reported at once,
        // even though the queue would take a PDF.
        QTest::newRow("usb, raw fails, no PDF") << QStringLiteral("usb") << rawQueue << queueOnly << true << 0 << true << reconnect << true << 0 << 0 << 0;
        QTest::newRow("usb, raw fails, no retry") << QStringLiteral("usb") << rawQueue << queueOnly << true << 0 << false << reconnect << false << 0 << 0 << 0;
        // Without a queue there is nothing to reconnect to, so the message differs from that of a
        // failed send.
        QTest::newRow("usb, no queue") << QStringLiteral("usb") << QString() << queueOnly << false << 0 << true << noPrinter << true << 0 << 0 << 0;
        // The installed raw queue is ignored: this kind and the two below end without a job
        // instead of borrowing another printer.
        QTest::newRow("bluetooth") << QStringLiteral("bluetooth") << rawQueue << queueOnly << false << 0 << true << noPrinter << true << 0 << 0 << 0;
        QTest::newRow("wifi") << QStringLiteral("wifi") << rawQueue << queueOnly << false << 0 << true << noPrinter << true << 0 << 0 << 0;
        // No retry is offered because the caller gave none; the next row does give one and still
        // expects no offer.
        QTest::newRow("webBluetooth") << QStringLiteral("webBluetooth") << rawQueue << queueOnly << false << 0 << false << noPrinter << false << 0 << 0 << 0;
        QTest::newRow("webSerial, never a retry") << QStringLiteral("webSerial") << rawQueue << queueOnly << false << 0 << true << PrintHelper::webSerialMessage << false << 0 << 0 << 0;
        QTest::newRow("sunmi, not on this device") << QStringLiteral("sunmi") << rawQueue << queueOnly << false << 0 << true << noPrinter << true << 0 << 0 << 0;
        QTest::newRow("sunmi prints") << QStringLiteral("sunmi") << QString() << none << false << 1 << true << QString() << false << 0 << 0 << 1;
        // A built-in printer that is present but fails asks for a reconnect, while an absent one
        // counts as no printer.
        QTest::newRow("sunmi fails") << QStringLiteral("sunmi") << QString() << none << false << 2 << true << reconnect << true << 0 << 0 << 0;
        QTest::newRow("unknown kind reads as system") << QStringLiteral("USB") << rawQueue << queueOnly << false << 0 << true << QString() << false << 1 << 0 << 0;
    }

    void dispatch()
    {
        QFETCH(QString, kind);
        QFETCH(QString, queue);
        QFETCH(QList<SystemPrinter>, installed);
        QFETCH(bool, rawFails);
        QFETCH(int, sunmiState);
        QFETCH(bool, withRetry);
        QFETCH(QString, message);
        QFETCH(bool, retryOffered);
        QFETCH(int, rawJobs);
        QFETCH(int, pdfJobs);
        QFETCH(int, sunmiJobs);

        Till till({{"printer_type", kind}, {"printer_usb_name", queue}});
        till.system.installed = installed;
        till.system.rawFails = rawFails;
        // One column sets two switches: 0 is absent, 1 is present and prints, 2 is present and
        // fails.
        till.sunmi.available = sunmiState != 0;
        till.sunmi.printFails = sunmiState == 2;
        int retries = 0;
        std::function<void()> onRetry;
        if (withRetry)
            onRetry = [&retries] { ++retries; };

        // Loaded from the store, not built by hand, so the rows also cover how the stored kind is
        // read.
        PrinterState state = PrinterState::load(till.context.printerStorage());
        QVERIFY(till.print(state, onRetry));

        // The whole list is compared, so a second message or an unexpected one fails the row too.
        QCOMPARE(till.messages(), message.isEmpty() ? QStringList() : QStringList{message});
        if (!message.isEmpty()) {
            const SnackBarMessage shown = till.messenger.shown.first();
            // Label and action have to come together: a label without an action would be a dead
            // button, and an action without a label could not be reached.
            QCOMPARE(shown.actionLabel.isEmpty(), !retryOffered);
            QCOMPARE(bool(shown.action), retryOffered);
            // A message to act on stays; the others go after four seconds.
            QCOMPARE(shown.duration, retryOffered ? std::nullopt
                                                  : std::optional(SnackBarMessage::standardDuration));
            if (retryOffered) {
                // Calls the action as the button would and checks that it reaches the caller's
                // handler exactly once.
                shown.action();
                QCOMPARE(retries, 1);
            }
        }
        QCOMPARE(till.system.rawJobs.size(), rawJobs);
        QCOMPARE(till.system.pdfJobs.size(), pdfJobs);
        QCOMPARE(till.sunmi.printed.size(), sunmiJobs);
    }

    // What reaches the printer is the receipt of the bill, the profile and the footer.
    void rawReceiptIsTheBuildersBytes()
    {
        // Paper size 1 is 80 mm, and this footer together with profile() makes up the details of
        // shop(), so the bytes must equal the golden receipt made from those.
        Till till({{"printer_type", "usb"}, {"printer_usb_name", rawQueue},
                   {"printer_paper_size", 1}, {"printer_receipt_footer", "Visit again!"}});
        till.system.installed = {printer(rawQueue)};
        PrinterState state = PrinterState::load(till.context.printerStorage());
        QVERIFY(till.print(state));
        QCOMPARE(till.system.rawJobs.size(), 1);
        QCOMPARE(till.system.rawJobs.first().documentName, QStringLiteral("ESC/POS Receipt"));
        QCOMPARE(readable(till.system.rawJobs.first().bytes),
                 readable(golden(QStringLiteral("receipt_cash_change_80mm"))));

        // Without a profile, and with an empty footer, the lines fall back.
        Till bare({{"printer_type", "usb"}, {"printer_usb_name", rawQueue}, {"printer_receipt_footer", ""}});
        bare.system.installed = {printer(rawQueue)};
        // The empty braces are the retry handler, given only to reach the user argument behind it.
        QVERIFY(bare.print(PrinterState::load(bare.context.printerStorage()), {}, std::nullopt));
        const QByteArray bytes = bare.system.rawJobs.first().bytes;
        QVERIFY(bytes.contains("My Restaurant\n"));
        QVERIFY(bytes.contains("Thank you for shopping!\n"));
        QVERIFY(!bytes.contains("Ph: "));
    }

    // The stored number is held between 1 and 3: 0 and -2 print one copy, 5 prints three.
    void copies_data()
    {
        QTest::addColumn<qint64>("stored");
        QTest::addColumn<int>("printed");
        QTest::newRow("0 prints one") << qint64(0) << 1;
        QTest::newRow("negative prints one") << qint64(-2) << 1;
        QTest::newRow("2") << qint64(2) << 2;
        QTest::newRow("3") << qint64(3) << 3;
        QTest::newRow("5 prints three") << qint64(5) << 3;
    }

    void copies()
    {
        QFETCH(qint64, stored);
        QFETCH(int, printed);
        Till till({{"printer_usb_name", rawQueue}});
        till.system.installed = {printer(rawQueue)};
        // The state is built directly, without reading it from the store, so the limit has to be
        // applied by the printing itself.
        QVERIFY(till.print(till.state(PrinterTypeOption::usb, stored)));
        QCOMPARE(till.system.rawJobs.size(), printed);
        QVERIFY(till.messenger.shown.isEmpty());
    }

    void eachFailedCopyReportsItself()
    {
        Till till({{"printer_usb_name", rawQueue}});
        till.system.installed = {printer(rawQueue)};
        till.system.rawFails = true;
        QVERIFY(till.print(till.state(PrinterTypeOption::usb, 3), [] {}));
        // One failed copy does not stop the others: three copies give three messages.
        QCOMPARE(till.messages(), QStringList(3, PrintHelper::reconnectMessage));
    }

    // Copies on the system printer share one printer lookup and one document.
    void systemCopiesShareThePrinterAndTheDocument()
    {
        Till till;
        // No queue is stored, so there is no raw send to try and the copies go to the default
        // printer as PDF.
        till.system.installed = {printer(QStringLiteral("Office"), true)};
        QVERIFY(till.print(till.state(PrinterTypeOption::system, 3)));
        // Looking the printer up for each copy would make this 3.
        QCOMPARE(till.system.listings, 1);
        QCOMPARE(till.system.pdfJobs.size(), 3);
        for (const FakeSystemPrinting::PdfJob& job : till.system.pdfJobs) {
            QCOMPARE(job.jobName, QStringLiteral("Bill_1042"));
            // Every copy has to carry the same bytes as the first one.
            QCOMPARE(job.pdf, till.system.pdfJobs.first().pdf);
        }
        QVERIFY(till.messenger.shown.isEmpty());
    }

    // The system printer found for an unknown queue is kept: the next receipt needs no search.
    void printerFoundForTheQueueIsSaved()
    {
        // No installed printer has this name, so the search ends at the default, "Office".
        Till till({{"printer_usb_name", "Front Desk"}});
        till.system.installed = {printer("Office", true), printer("Kitchen")};
        QVERIFY(till.print(till.state(PrinterTypeOption::system)));
        QCOMPARE(till.system.pdfJobs.size(), 1);
        QCOMPARE(till.system.pdfJobs.first().printerUrl, printer("Office").url);
        QCOMPARE(till.system.pdfJobs.first().jobName, QStringLiteral("Bill_1042"));
        PrinterStorage& storage = till.context.printerStorage();
        QCOMPARE(storage.getSystemPrinterName(), QStringLiteral("Office"));
        QCOMPARE(storage.getSystemPrinterUrl(), printer("Office").url);

        const int listings = till.system.listings;
        QVERIFY(till.print(till.state(PrinterTypeOption::system)));
        // The printers are not listed again, which shows that the second print used the saved name
        // and address.
        QCOMPARE(till.system.listings, listings);
        QCOMPARE(till.system.pdfJobs.size(), 2);

        // A queue found by its name in another case is the one chosen.
        Till other({{"printer_usb_name", "kitchen"}});
        // "Office" is the default here, so "Kitchen" can be chosen only if the stored name is
        // matched before the default is tried.
        other.system.installed = {printer("Office", true), printer("Kitchen")};
        QVERIFY(other.print(other.state(PrinterTypeOption::system)));
        QCOMPARE(other.system.pdfJobs.first().printerUrl, printer("Kitchen").url);
        // Without a queue the default is used but not saved.
        Till plain;
        plain.system.installed = {printer("Office"), printer("Kitchen", true)};
        QVERIFY(plain.print(plain.state(PrinterTypeOption::system)));
        QCOMPARE(plain.system.pdfJobs.first().printerUrl, printer("Kitchen").url);
        // Saving happens only when a queue name was stored and did not lead to a raw print; a
        // plain default leaves the store empty.
        QVERIFY(plain.context.printerStorage().getSystemPrinterName().isEmpty());
    }

    // The PDF receipt goes only to a queue that takes PDF; a raw thermal queue is no system
    // printer for it and is not remembered as one.
    void pdfReceiptNeverGoesToARawQueue_data()
    {
        QTest::addColumn<QString>("queue");
        QTest::newRow("the failed raw queue itself") << rawQueue;
        QTest::newRow("no queue, a raw default") << QString();
    }

    void pdfReceiptNeverGoesToARawQueue()
    {
        QFETCH(QString, queue);
        Till till({{"printer_usb_name", queue}});
        // The default takes raw bytes only, while "Office" would take a PDF but is not the
        // default. Neither may be used: the user is asked to choose instead of a receipt coming
        // out at another printer.
        till.system.installed = {printer(rawQueue, true, false), printer("Office")};
        // Matters for the first row, where the raw send has to fail before a PDF is considered;
        // the second row has no queue to send to.
        till.system.rawFails = true;
        QVERIFY(till.print(till.state(PrinterTypeOption::system)));
        QVERIFY(till.system.pdfJobs.isEmpty());
        QCOMPARE(till.messages(), QStringList{PrintHelper::selectPrinterMessage});
        QVERIFY(till.context.printerStorage().getSystemPrinterName().isEmpty());
    }

    // A printer list that cannot be read is no printer, never an error on screen.
    void unreadablePrinterListIsNoPrinter()
    {
        Till till;
        // The listing itself fails, which must look the same to the user as an empty list.
        till.system.listFails = true;
        QVERIFY(till.print(till.state(PrinterTypeOption::system)));
        QCOMPARE(till.messages(), QStringList{PrintHelper::selectPrinterMessage});
    }

    // A printer that never answers is a failed print at the limit, with "Retry".
    void stalledPdfPrintFailsAtTheLimit()
    {
        Till till;
        till.system.installed = {printer(QStringLiteral("Office"), true)};
        till.system.pdfStalls = true;
        // Started directly and not through print(), which would wait in real time; here the test
        // has to move the clock while the job is pending.
        TaskProbe<void> probe(till.context.printing()->printHelper().printReceipt(
            cashBillWithChange(), till.state(PrinterTypeOption::system), &till.messenger,
            profile(), [] {}));
        // Stops one millisecond before the limit to show that the print does not give up early;
        // the next step reaches it exactly.
        till.clock.advance(ReceiptService::printLimit - std::chrono::milliseconds(1));
        QVERIFY(!probe.isDone());
        till.clock.advance(std::chrono::milliseconds(1));
        // The end of the task may arrive through the event loop, so the check keeps running it
        // until the probe is done.
        QTRY_VERIFY(probe.isDone());
        QCOMPARE(till.messages(), QStringList{PrintHelper::selectPrinterMessage});
        QVERIFY(bool(till.messenger.shown.first().action));
        // The job the spooler still held is cancelled: the failed receipt never comes out.
        emit till.system.released();
        QTRY_COMPARE(till.system.cancelledJobs, 1);
        QVERIFY(till.system.pdfJobs.isEmpty());
    }

    void demoRefusesAndPrintsNothing()
    {
        Till till({{"printer_usb_name", rawQueue}});
        till.system.installed = {printer(rawQueue)};
        // The demo is already on before the print starts, so the task ends with an error before
        // any copy is tried and no message is shown.
        till.context.database().beginDemo();
        QString error;
        QVERIFY(!till.print(till.state(PrinterTypeOption::usb), [] {}, profile(), &error));
        QCOMPARE(error, QStringLiteral("Receipt printing is unavailable in the local demo. No external request was sent."));
        QVERIFY(till.messenger.shown.isEmpty());
        QVERIFY(till.system.rawJobs.isEmpty());
    }

    // A demo that starts while a copy prints ends that copy with its error as the message.
    void demoStartedDuringACopyIsReported()
    {
        Till till({{"printer_usb_name", rawQueue}});
        till.system.installed = {printer(rawQueue)};
        // The fake reports that it has taken a job, and the demo begins at that moment, after the
        // check at the start has passed.
        QObject::connect(&till.system, &FakeSystemPrinting::jobTaken, &till.system,
                         [&till] { till.context.database().beginDemo(); });
        QVERIFY(till.print(till.state(PrinterTypeOption::system), [] {}));
        QCOMPARE(till.messages(),
                 QStringList{QStringLiteral("Print failed: Receipt printing is unavailable in the "
                                            "local demo. No external request was sent.")});
        // No "Retry" is offered although the caller gave a handler: the demo would refuse the next
        // attempt too.
        QVERIFY(till.messenger.shown.first().actionLabel.isEmpty());
    }

    void builtInPrinterIsBoundOnce()
    {
        Till till;
        till.sunmi.available = true;
        // Both prints use the same Till, as the binding is kept by its services: 2 + 1 copies make
        // three jobs but one bind.
        QVERIFY(till.print(till.state(PrinterTypeOption::sunmi, 2)));
        QVERIFY(till.print(till.state(PrinterTypeOption::sunmi)));
        QCOMPARE(till.sunmi.printed.size(), 3);
        QCOMPARE(till.sunmi.binds, 1);
    }

    // A page that has gone is not written to; the print still runs.
    void messengerThatHasGoneShowsNothing()
    {
        Till till;
        auto* page = new QObject;
        QPointer<SnackBarMessenger> gone(new RecordingMessenger);
        // The page owns the messenger, so deleting the page deletes it as well and the QPointer
        // turns null.
        gone->setParent(page);
        delete page;
        QVERIFY(!gone);
        // Called directly because print() passes the Till's own messenger. Bluetooth is a kind
        // that ends in a message, so the print does reach the point where it would write to the
        // page.
        TaskProbe<void> probe(till.context.printing()->printHelper().printReceipt(
            cashBillWithChange(), till.state(PrinterTypeOption::bluetooth), gone, std::nullopt));
        QTRY_VERIFY(probe.isDone());
        QVERIFY(!probe.hasError());
    }
};

// Unlike the two builder tests, this one starts a GUI application when Qt Gui is linked, not just
// a core one.
QTEST_MAIN(TestPrintHelper)
#include "tst_print_helper.moc"
