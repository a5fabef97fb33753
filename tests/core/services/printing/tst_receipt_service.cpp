/*
 * Generates receipt PDFs and reads them back to check page size, text, fonts and images, then
 * follows one receipt into a print job. All tests share a single service, built on a fake printing
 * system, an in-memory store and a temporary folder that stands for the app's files.
 * initTestCase() has to run first, as it puts the logo into that folder and opens the storage. The
 * receipt() helper waits for the asynchronous generation, so the tests can work on finished bytes.
 */
#include "printing_fixtures.h"

#include "core/services/printing/printer_storage.h"
#include "core/services/printing/receipt_service.h"
#include "support/fake_clock.h"
#include "support/fake_printing.h"
#include "support/memory_key_value_store.h"
#include "support/pdf_probe.h"

#include <QCoroTask>
#include <QImage>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

using namespace PrintingFixtures;


namespace {
// Answers every request with 404, as a storage link to a deleted logo does.
class MissingFileServer : public QTcpServer
{
public:
    // Without a port argument the system picks a free one, which url() then reads. Requests are
    // answered from the test's own thread, while the receipt helper waits in an event loop.
    MissingFileServer()
    {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* socket = nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                socket->readAll();
                socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                // Closes only after the pending answer has been sent.
                socket->disconnectFromHost();
            });
        });
    }
    // Adds the slash itself, so the path is given without a leading one, as in "logo.png".
    QString url(const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1/%2").arg(serverPort()).arg(path);
    }
};

// Qt's PDF writer gives the shaped Devanagari conjuncts and vowel signs no Unicode of their
// own, so text extraction drops them: this is how the printed "धन्यवाद! फिर आइए।" and
// "पनीर टिक्का" read back.
const QString hindiThanks = QStringLiteral("ध यवाद! फर आइए।");
const QString hindiItem = QStringLiteral("पनीर ट का");

// Appending an item does not change the total, so it is set here as well: 180 on top of the UPI
// bill's 80 gives the 260 the test looks for.
BillModel devanagariBill()
{
    BillModel bill = upiBill();
    bill.items.append(line(QStringLiteral("पनीर टिक्का"), 180, 1));
    bill.total = 260;
    return bill;
}
}

class TestReceiptService : public QObject
{
    Q_OBJECT

    QTemporaryDir m_assets;
    // Members are built in the order they are declared. The service takes the printing system, the
    // storage, the clock and the assets path, and the storage takes the store, so each has to
    // stand above its user.
    FakeClock m_clock;
    MemoryKeyValueStore m_store;
    PrinterStorage m_storage{m_store};
    FakeSystemPrinting m_printing;
    ReceiptService m_service{m_printing, m_storage, m_clock, QDir(m_assets.path())};

    // Defaults to paper size 0, the narrow roll, and no logo. The size is passed straight to the
    // service, so the stored paper size plays no part here.
    QByteArray receipt(const BillModel& bill, const ReceiptShopDetails& shop, qint64 paperSize = 0,
                       const QString& logo = QString())
    {
        return QCoro::waitFor(m_service.generateReceipt(bill, shop, paperSize, logo));
    }

private slots:
    void initTestCase()
    {
        // QImage::save() does not create folders, so the path has to exist before the logo is
        // written.
        QVERIFY(QDir(m_assets.path()).mkpath(QStringLiteral("assets/images")));
        QImage logo(40, 20, QImage::Format_RGB32);
        logo.fill(Qt::darkGreen);
        QVERIFY(logo.save(m_assets.filePath(QStringLiteral("assets/images/logo.png"))));
        QCoro::waitFor(m_storage.initialize());
    }

    void pageWidthFollowsThePaper_data()
    {
        QTest::addColumn<qint64>("paperSize");
        QTest::addColumn<double>("width");
        QTest::newRow("58 mm roll") << qint64(0) << 161.57;
        QTest::newRow("80 mm roll") << qint64(1) << 226.77;
        // An index that is neither 0 nor 1 falls back to the width of the 80 mm roll.
        QTest::newRow("any other value") << qint64(7) << 226.77;
    }

    void pageWidthFollowsThePaper()
    {
        QFETCH(qint64, paperSize);
        QFETCH(double, width);
        const QSizeF size = PdfProbe::pageSizePoints(receipt(cashBillWithChange(), shop(), paperSize));
        // In points, 161.57 is 57 mm and 226.77 is 80 mm; the tolerance of 0.6 is about 0.2 mm.
        QVERIFY2(qAbs(size.width() - width) < 0.6, qPrintable(QString::number(size.width())));
        // As long as its content: more than the margins, far less than a sheet.
        QVERIFY2(size.height() > 250 && size.height() < 700, qPrintable(QString::number(size.height())));
    }

    // Each row lists texts the receipt must contain and texts it must not, so a line printed for
    // the wrong kind of bill fails as surely as a missing one. In the first row the change is 500
    // - 420 = 80.
    void receiptShowsTheBill_data()
    {
        QTest::addColumn<BillModel>("bill");
        QTest::addColumn<ReceiptShopDetails>("shop");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");

        QTest::newRow("cash with change")
            << cashBillWithChange() << shop()
            << QStringList{"Spice Garden", "12 MG Road, Pune", "Ph: 9876543210",
                           "GSTIN: 27ABCDE1234F1Z5", "Bill #1042", "05/01/2025", "02:03 PM",
                           "Cash", "Customer:", "Asha", "Paneer Tikka", "@ ₹46", "₹91",
                           "Items:", "TOTAL:", "₹420", "Received:", "₹500", "Change:", "₹80",
                           "Visit again!", hindiThanks, "Powered by Quelmo Direvoridav"}
            << QStringList{"UDHAR", "Thank you for shopping!"};

        // Received equals the total of 420, so no change is due and that line must disappear;
        // without a customer name its line goes too.
        BillModel exact = cashBillWithChange();
        exact.receivedAmount = 420;
        exact.customerName.reset();
        QTest::newRow("exact cash, no customer")
            << exact << shop() << QStringList{"Received:", "₹420"}
            << QStringList{"Change:", "Customer:"};

        QTest::newRow("credit")
            << creditBill() << creditShop()
            << QStringList{"Credit", "*** UDHAR - Payment Pending ***", "Ravi Kumar", "Ph:",
                           "Thank you for shopping!"}
            << QStringList{"Received:", "Change:"};

        // With empty shop details the receipt falls back to a standard shop name and thank-you
        // text and drops the phone and GSTIN lines.
        QTest::newRow("no profile")
            << upiBill() << ReceiptShopDetails{}
            << QStringList{"My Restaurant", "UPI", "Bill #7", "₹80", "Thank you for shopping!",
                           hindiThanks}
            << QStringList{"Ph:", "GSTIN:", "Received:", "Customer:"};

        QTest::newRow("Devanagari item name")
            << devanagariBill() << ReceiptShopDetails{} << QStringList{hindiItem, "₹180", "₹260"}
            << QStringList{};
    }

    void receiptShowsTheBill()
    {
        QFETCH(BillModel, bill);
        QFETCH(ReceiptShopDetails, shop);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        const QByteArray pdf = receipt(bill, shop);
        // Lines wrap on the narrow roll: compare with blanks folded.
        const QString text = PdfProbe::text(pdf).simplified();
        for (const QString& expected : present)
            QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" in: ") + text));
        for (const QString& unexpected : absent)
            QVERIFY2(!text.contains(unexpected), qPrintable(unexpected + QStringLiteral(" in: ") + text));
        // Only the bundled fonts are embedded, Devanagari among them.
        const QStringList fonts = PdfProbe::fonts(pdf);
        // Checked for every row, bills in English included, because the Hindi thank-you line needs
        // this font.
        QVERIFY2(fonts.contains(QStringLiteral("NotoSansDevanagari-Regular")), qPrintable(fonts.join(' ')));
        for (const QString& font : fonts)
            QVERIFY2(font.startsWith(QLatin1String("NotoSans")), qPrintable(font));
    }

    void logoComesOnlyFromTheAppsAssetsOrStorage_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("images");
        QTest::newRow("asset") << QStringLiteral("assets/images/logo.png") << 1;
        QTest::newRow("missing asset") << QStringLiteral("assets/images/none.png") << 0;
        // Begins with "assets/" like a proper asset but resolves to "../etc/hostname", above the
        // assets root, so looking at the prefix alone would not be enough.
        QTest::newRow("climbing out of the assets")
            << QStringLiteral("assets/../assets/../../etc/hostname") << 0;
        // Names the very file that the "asset" row loads, as does the file address below; only the
        // way the path is written makes the difference between one image and none.
        QTest::newRow("local file")
            << m_assets.filePath(QStringLiteral("assets/images/logo.png")) << 0;
        QTest::newRow("file address")
            << QUrl::fromLocalFile(m_assets.filePath(QStringLiteral("assets/images/logo.png"))).toString()
            << 0;
    }

    void logoComesOnlyFromTheAppsAssetsOrStorage()
    {
        QFETCH(QString, path);
        QFETCH(int, images);
        const QByteArray pdf = receipt(cashBillWithChange(), shop(), 0, path);
        QCOMPARE(PdfProbe::imageCount(pdf), images);
        // A logo that is turned down must not cost the customer the receipt: the bill is printed
        // without it.
        QVERIFY(PdfProbe::text(pdf).contains(QStringLiteral("Bill #1042")));
    }

    void logoThatAnswers404IsLeftOut()
    {
        MissingFileServer server;
        QVERIFY(server.isListening());
        // The generation ends normally although the download fails, and the rest of the receipt is
        // still there.
        const QByteArray pdf = receipt(cashBillWithChange(), shop(), 1, server.url("logo.png"));
        QCOMPARE(PdfProbe::imageCount(pdf), 0);
        QVERIFY(PdfProbe::text(pdf).contains(QStringLiteral("Bill #1042")));
    }

    void directPrintNamesTheJobAndTheRoll()
    {
        m_printing.installed = {{QStringLiteral("Office"), QStringLiteral("ipp://localhost/printers/Office"), true}};
        // printableReceipt() has no paper size argument and goes by the stored one, so the 80 mm
        // roll is saved first.
        QCoro::waitFor(m_storage.savePaperSize(1));
        const ReceiptService::PrintableReceipt receipt =
            QCoro::waitFor(m_service.printableReceipt(cashBillWithChange(), shop(), QString()));
        QVERIFY(QCoro::waitFor(m_service.directPrintReceipt(receipt, m_printing.installed.first())));
        QCOMPARE(m_printing.pdfJobs.size(), 1);
        const FakeSystemPrinting::PdfJob job = m_printing.pdfJobs.first();
        QCOMPARE(job.jobName, QStringLiteral("Bill_1042"));
        QCOMPARE(job.printerUrl, QStringLiteral("ipp://localhost/printers/Office"));
        // The media is given as 80 x 300 mm, while the PDF page is checked by width alone, as its
        // length follows the content.
        QCOMPARE(job.media.size(QPageSize::Millimeter), QSizeF(80, 300));
        QVERIFY(qAbs(PdfProbe::pageSizePoints(job.pdf).width() - 226.77) < 0.6);

        // A printer the system does not have takes nothing.
        QVERIFY(!QCoro::waitFor(m_service.directPrintReceipt(
            receipt, {QStringLiteral("Gone"), QStringLiteral("ipp://gone"), false})));
        // Still the one job from before, so the refused call has left nothing behind.
        QCOMPARE(m_printing.pdfJobs.size(), 1);
        // The storage is shared by the whole class, so the narrow roll is put back.
        QCoro::waitFor(m_storage.savePaperSize(0));
    }
};

// Laying out text for a PDF needs the fonts of a GUI application, which the guiless main would not
// provide.
QTEST_MAIN(TestReceiptService)
#include "tst_receipt_service.moc"
