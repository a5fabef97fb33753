/*
 * Checks the CSV import of past bills from the text of the file to the message shown at the end.
 * The first tests call the parser, the bill builder and the message text directly. The later ones
 * run the whole import through the history screen's model, with a fake file picker giving the file
 * and a fake transport answering the cloud calls. Those answers wait on the store's fake clock, so
 * a test moves the import forward by advancing it, and bill numbers reserved before and after show
 * how many an import used.
 */
#include "core/async/delay.h"
#include "core/modules/service_set.h"
#include "core/services/cloud_function_helper.h"
#include "features/billing/screens/bills_history_screen_model.h"
#include "features/billing/services/bill_csv_service.h"
#include "features/billing/services/billing_service.h"
#include "features/permissions/permission_test_store.h"
#include "support/fake_files.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

namespace {

// Local time, because dates in the file without a zone are expected to be read as local.
Timestamp localAt(int year, int month, int day, int hour = 0, int minute = 0)
{
    return Timestamp::fromDateTime(QDateTime(QDate(year, month, day), QTime(hour, minute)));
}

// A header and `count` valid rows, all of one day, with amounts that run from 100 to 149 and start
// over. The header is row 1, so 4500 rows end at row 4501.
QByteArray rowsOf(int count)
{
    QByteArray text = "date,amount\n";
    for (int i = 0; i < count; ++i)
        text += "2024-03-05," + QByteArray::number(100 + i % 50) + "\n";
    return text;
}

}  // namespace

// The bill CSV import: the file's rows as checked sales, and the import from the history's
// "Import CSV" through the billing service to the cloud's import function, in chunks of 2000
// sent together, with its progress and its closing message.
class TestBillImport : public QObject
{
    Q_OBJECT

    FakeFilePicker m_files;
    // Each call of the import function: the number of bills it carried; the calls answer one
    // second apart in the order they came, the one numbered `failing` (from 1) with an error.
    QList<int> m_calls;
    // Zero matches no call, since they are numbered from 1, so by default all succeed.
    int m_failing = 0;
    std::unique_ptr<PermissionTestStore> m_store;

    // Stands in for the cloud. The function it returns uses this object's counters and the store's
    // clock, so both must be there as long as calls are waiting.
    CloudFunctionHelper::Transport transport()
    {
        return [this](const QString& name, const QVariantMap& data) -> QCoro::Task<QVariantMap> {
            if (name != QLatin1String("importHistoricalBills"))
                throw std::runtime_error("unexpected function");
            const int size = int(data.value(QStringLiteral("bills")).toList().size());
            m_calls.append(size);
            // Taken before the wait, because further calls add to the list while this one is
            // suspended.
            const int order = int(m_calls.size());
            // Calls sent at the same moment wait 1, 2 and 3 seconds, so a test can stop the clock
            // between two answers.
            co_await delay(std::chrono::seconds(order), m_store->clock());
            if (order == m_failing)
                throw std::runtime_error("the connection was reset");
            co_return QVariantMap{{QStringLiteral("imported"), size}};
        };
    }

private slots:
    void init()
    {
        m_calls.clear();
        m_failing = 0;
        // With nothing picked the picker acts as if the user had cancelled; a test that needs a
        // file sets one.
        m_files.picked.reset();
        PermissionTestPlatform platform;
        platform.files = &m_files;
        platform.functions = transport();
        // Built last, as it takes the platform with the picker and the transport already in place.
        m_store = std::make_unique<PermissionTestStore>(DeploymentSettings::load({}), platform);
        m_store->openStore1AsOwner();
    }
    void cleanup() { m_store.reset(); }

    void rows_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("imported");
        QTest::addColumn<QStringList>("errors");
        // The same message covers a bad date and a bad amount, so the rows below differ only in
        // which of the two is wrong.
        const QString badAmount = QStringLiteral(": date must be YYYY-MM-DD and amount must be greater than zero.");
        QTest::newRow("headers in any order and case") << "TOTAL , Date , Payment\n1200,2024-03-05,cash\n" << 1 << QStringList{};
        QTest::newRow("card, net banking and wallet")
            << "date,amount,payment\n2024-03-05,10,Card\n2024-03-05,10, NET BANKING \n2024-03-05,10,wallet\n" << 3 << QStringList{};
        // Row numbers are those of the file with the header as row 1, so the second data line is
        // row 3. One bad row does not stop the others.
        QTest::newRow("cheque on the second line")
            << "date,amount,payment\n2024-03-05,10,cash\n2024-03-05,10,cheque\n" << 1
            << QStringList{"Row 3: unsupported payment value."};
        // An empty payment cell is refused, while a file without that column is accepted.
        QTest::newRow("an empty payment") << "date,amount,payment\n2024-03-05,10,\n" << 0
                                          << QStringList{"Row 2: unsupported payment value."};
        // "1,200" is quoted so that its comma does not split the cell; the amount itself is then
        // refused. 1e400 is too large for a double, and NaN and Infinity are refused although they
        // can be read as numbers.
        for (const char* amount : {"0", "-50", "\"1,200\"", "₹500", "NaN", "Infinity", "1e400", "", "12abc"})
            QTest::newRow(qPrintable(QStringLiteral("amount %1").arg(QString::fromUtf8(amount))))
                << QStringLiteral("date,amount\n2024-03-05,%1\n").arg(QString::fromUtf8(amount)) << 0
                << QStringList{"Row 2" + badAmount};
        QTest::newRow("a decimal amount") << "date,amount\n2024-03-05,1200.50\n" << 1 << QStringList{};
        QTest::newRow("a day month year date") << "date,amount\n05/03/2024,10\n" << 0 << QStringList{"Row 2" + badAmount};
        QTest::newRow("no such day") << "date,amount\n2024-02-30,10\n" << 0 << QStringList{"Row 2" + badAmount};
        // The missing cell at the end counts as a bad amount and does not shift the others.
        QTest::newRow("a short line") << "date,description,amount\n2024-03-05,Tea\n" << 0 << QStringList{"Row 2" + badAmount};
        QTest::newRow("an empty file") << "" << 0 << QStringList{"CSV file is empty."};
        QTest::newRow("no amount column") << "date,price\n2024-03-05,10\n" << 0
                                          << QStringList{"CSV must include date and amount columns."};
        // "Total" serves as the amount and "Payment Method" as the payment; columns the import
        // does not need are passed over.
        QTest::newRow("the export's header")
            << "Bill Number,Date,Time,Items,Total,Payment Method,Customer,Received Amount\n7,2024-03-05,10:00,Tea,120,upi,Asha,120\n"
            << 1 << QStringList{};
    }
    void rows()
    {
        QFETCH(QString, text);
        QFETCH(int, imported);
        QFETCH(QStringList, errors);
        const BillCsvImportResult result = BillCsvService::parse(text);
        QCOMPARE(result.imported(), imported);
        QCOMPARE(result.errors, errors);
        // Errors beginning with "CSV" concern the whole file and not a row, so the number of
        // skipped rows is compared only for the others.
        if (!errors.isEmpty() && !errors.first().startsWith("CSV"))
            QCOMPARE(result.skipped, int(errors.size()));
    }

    void valuesOfARow()
    {
        // The text opens with a UTF-8 byte order mark, which must not become part of the first
        // column's name. The literal is split after it because the "da" of "date" would be read as
        // further hex digits of the escape.
        const BillCsvImportResult result = BillCsvService::parse(
            "\xEF\xBB\xBF" "date,amount,total,payment_method,customer_name,description\n"
            "2024-03-05 14:30,1200,9,Credit,'=Asha,'=Tea\n"
            "20240306,50,9,cash,,\n"
            "2024-03-07T10:00:00Z,60,9,UPI,Ravi,Lunch\n");
        QCOMPARE(result.imported(), 3);
        const ImportedBillRow& first = result.rows.at(0);
        QCOMPARE(first.date, localAt(2024, 3, 5, 14, 30));
        QCOMPARE(first.amount, 1200.0);   // the leftmost of amount and total
        QCOMPARE(first.paymentMethod, PaymentMethod::udhar);
        // The apostrophe in front of the equals sign is taken off, both here and in the
        // description.
        QCOMPARE(first.customerName, std::optional<QString>("=Asha"));
        QCOMPARE(first.description, std::optional<QString>("=Tea"));
        // A date without a time means midnight, local time.
        QCOMPARE(result.rows.at(1).date, localAt(2024, 3, 6));
        QCOMPARE(result.rows.at(1).customerName, std::nullopt);
        // The Z at the end makes this time UTC, unlike the first row's, which is local.
        QCOMPARE(result.rows.at(2).date, Timestamp::fromDateTime(QDateTime(QDate(2024, 3, 7), QTime(10, 0), QTimeZone::utc())));
    }

    void billsOfTheRows()
    {
        const BillCsvImportResult parsed = BillCsvService::parse("Date,Amount\n2024-03-05,1200\n2024-03-05,80\n");
        // Numbers go to rows by position: 1200 gets 41 and 80 gets 42. Each row needs its own.
        const QList<BillModel> bills = BillingService::buildImportedBills(parsed.rows, {41, 42}, m_store->clock());
        QCOMPARE(bills.size(), 2);
        const BillModel& b = bills.first();
        QCOMPARE(b.billNumber, qint64(41));
        QCOMPARE(b.total, 1200.0);
        QCOMPARE(b.subtotal, 1200.0);
        // An imported sale counts as fully paid, so the received amount equals the total. Without
        // a payment column the method is cash.
        QCOMPARE(b.receivedAmount, std::optional<double>(1200.0));
        QCOMPARE(b.paymentMethod, PaymentMethod::cash);
        QCOMPARE(b.createdAt, localAt(2024, 3, 5));
        QCOMPARE(b.date, QString("2024-03-05"));
        // The file has no items, so the bill gets a single made-up line.
        QCOMPARE(b.items.size(), 1);
        QCOMPARE(b.items.first().name, QString("Imported bill"));
        QCOMPARE(b.items.first().productId, QString("csv_import"));
        QCOMPARE(b.items.first().unit, QString("service"));
        QVERIFY(b.id.startsWith("bill_"));
        // Made in the same millisecond, still apart.
        QVERIFY(bills.at(0).id != bills.at(1).id);
    }

    // Zero bills imported leaves out the first part of the text, and zero skipped rows the second.
    // A failure comes before the row errors and does not count towards their limit of three.
    void resultMessages_data()
    {
        QTest::addColumn<int>("imported");
        QTest::addColumn<int>("skipped");
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("text");
        const QStringList four{"Row 2: a", "Row 3: b", "Row 4: c", "Row 5: d"};
        QTest::newRow("all in") << 10 << 0 << QStringList{} << QString() << "10 bills imported";
        QTest::newRow("some refused") << 10 << 2 << QStringList{"Row 2: a", "Row 3: b"} << QString()
                                      << "10 bills imported. 2 rows skipped. Row 2: a\nRow 3: b";
        QTest::newRow("three errors at most") << 0 << 4 << four << QString() << "4 rows skipped. Row 2: a\nRow 3: b\nRow 4: c";
        QTest::newRow("a failed upload first") << 0 << 4 << four << "offline"
                                               << "4 rows skipped. Import failed: offline\nRow 2: a\nRow 3: b\nRow 4: c";
    }
    void resultMessages()
    {
        QFETCH(int, imported);
        QFETCH(int, skipped);
        QFETCH(QStringList, errors);
        QFETCH(QString, failure);
        QFETCH(QString, text);
        QCOMPARE(BillsHistoryScreenModel::importResultText(imported, skipped, errors, failure), text);
    }

    // 4500 rows: three calls of 2000, 2000 and 500 sent together; the first answer shows 2000 of
    // 4500 and 44%.
    void chunksGoOutTogether()
    {
        m_files.picked = PickedFile{"past.csv", rowsOf(4500)};
        // Reserving one number shows where the counter stands; the import then takes the next
        // 4500.
        const qint64 before = awaitTask(m_store->context().offlineStorage().reserveBillNumbers(1)).first();
        BillsHistoryScreenModel history(m_store->context().services());
        QSignalSpy messages(&history, &ScreenModel::message);
        history.importCsv();
        // All three calls are there before the clock has moved, so none waited for another's
        // answer.
        QTRY_COMPARE(m_calls, (QList<int>{2000, 2000, 500}));
        QVERIFY(history.uploading());
        QCOMPARE(history.importProgressText(), QString("0 of 4500 bills imported"));
        // Lets only the first answer through: 2000 of 4500 is 44.4 percent, shown as 44.
        m_store->clock().advance(std::chrono::seconds(1));
        QTRY_COMPARE(history.importProgressText(), QString("2000 of 4500 bills imported"));
        QCOMPARE(history.importPercentText(), QString("44% complete"));
        // Two more seconds bring the second and third answers, and only then the single closing
        // message.
        m_store->clock().advance(std::chrono::seconds(2));
        QTRY_COMPARE(messages.size(), 1);
        QCOMPARE(messages.first().at(0).toString(), QString("4500 bills imported"));
        QCOMPARE(messages.first().at(1).value<SnackBarTone>(), SnackBarTone::success);
        // The import took before + 1 to before + 4500, so the next number is before + 4501.
        QVERIFY(!history.uploading());
        // The file took 4500 numbers.
        QCOMPARE(awaitTask(m_store->context().offlineStorage().reserveBillNumbers(1)).first(), before + 4501);
    }

    void aFailedCallAmongThree()
    {
        // The second chunk of 2000 is lost, while the first and the last, 2000 and 500, are still
        // stored: 2500 in all.
        m_failing = 2;
        // The added row has an amount of zero. It follows 4500 rows and the header, hence row
        // 4502, and is skipped without joining a chunk.
        m_files.picked = PickedFile{"past.csv", rowsOf(4500) + "2024-03-05,0\n"};
        BillsHistoryScreenModel history(m_store->context().services());
        QSignalSpy messages(&history, &ScreenModel::message);
        history.importCsv();
        QTRY_COMPARE(m_calls.size(), 3);
        // Three seconds cover all the answers, as the closing message has to count what the other
        // calls stored.
        m_store->clock().advance(std::chrono::seconds(3));
        QTRY_COMPARE(messages.size(), 1);
        const QString text = messages.first().at(0).toString();
        QVERIFY2(text.startsWith("1 rows skipped. Import failed: "), qPrintable(text));
        QVERIFY2(text.contains("the connection was reset"), qPrintable(text));
        QVERIFY2(text.contains("(2500 of 4500 bills were stored by the other calls)"), qPrintable(text));
        QVERIFY2(text.endsWith("\nRow 4502: date must be YYYY-MM-DD and amount must be greater than zero."), qPrintable(text));
        QCOMPARE(messages.first().at(1).value<SnackBarTone>(), SnackBarTone::warning);
    }

    void aCancelledPickSaysNothing()
    {
        BillsHistoryScreenModel history(m_store->context().services());
        QSignalSpy messages(&history, &ScreenModel::message);
        history.importCsv();
        QTRY_VERIFY(!history.importing());
        // Leaves time for a late message or call before their absence is checked.
        QTest::qWait(20);
        QVERIFY(messages.isEmpty());
        QVERIFY(m_calls.isEmpty());
    }

    void withoutTheRightNothingIsReservedOrSent()
    {
        // The member's record is stored before the keys are published, so it is already there when
        // the permissions for the new user are worked out.
        m_store->seed("users/store1/members/member1", memberRecord(StoreRole::accountant).toFirestore());
        m_store->user.uid = QStringLiteral("member1");
        m_store->publishKeys();
        m_files.picked = PickedFile{"past.csv", rowsOf(3)};
        // Compared with the number at the end: a difference of one means that the refused import
        // reserved none.
        const qint64 before = awaitTask(m_store->context().offlineStorage().reserveBillNumbers(1)).first();
        BillsHistoryScreenModel history(m_store->context().services());
        QSignalSpy messages(&history, &ScreenModel::message);
        history.importCsv();
        QTRY_COMPARE(messages.size(), 1);
        // The refusal ends in a message like other failures, though the file itself was valid.
        QVERIFY2(messages.first().at(0).toString().startsWith("Import failed: "), qPrintable(messages.first().at(0).toString()));
        QVERIFY(m_calls.isEmpty());
        QCOMPARE(awaitTask(m_store->context().offlineStorage().reserveBillNumbers(1)).first(), before + 1);
    }
};

QTEST_MAIN(TestBillImport)
#include "tst_bill_import.moc"
