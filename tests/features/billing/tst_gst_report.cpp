#include "app/app_context_parts.h"
#include "core/utils/csv.h"
#include "features/billing/screens/gst_export_screen_model.h"
#include "features/billing/services/gst_service.h"
#include "support/database_test_support.h"
#include "support/fake_clock.h"
#include "support/fake_files.h"
#include "support/fake_signed_in_user.h"
#include "support/forwarding_engine.h"
#include "support/memory_key_value_store.h"
#include "core/data/active_store_manager.h"
#include "core/modules/service_set.h"

#include <QSignalSpy>
#include <QTest>

namespace {

const QString bills = QStringLiteral("users/store1/bills/");

Timestamp at(int year, int month, int day, int hour = 12, int minute = 0, int second = 0)
{
    return Timestamp::fromDateTime(QDateTime(QDate(year, month, day), QTime(hour, minute, second)));
}

// Reads of the bills fail while `failReads` is set, as a store out of reach would.
class FailingReadsEngine final : public ForwardingEngine
{
public:
    using ForwardingEngine::ForwardingEngine;
    bool failReads = false;

    QCoro::Task<QuerySnapshot> getQuery(QuerySpec spec, Source source) override
    {
        if (failReads)
            throw DatabaseError(DatabaseError::Kind::Unavailable, QStringLiteral("The store cannot be reached."));
        co_return co_await ForwardingEngine::getQuery(std::move(spec), source);
    }
};

GstLineItem taxLine(const QString& hsn, double taxable, double cgst)
{
    GstLineItem line;
    line.hsnCode = hsn;
    line.taxableAmount = taxable;
    line.gstRate = 5;
    line.cgst = cgst;
    line.sgst = cgst;
    return line;
}

BillModel bill(qint64 number, Timestamp createdAt, double total)
{
    BillModel b;
    b.id = QStringLiteral("bill_%1").arg(number);
    b.billNumber = number;
    b.total = total;
    b.subtotal = total;
    b.createdAt = createdAt;
    b.date = createdAt.toDateTime().toLocalTime().date().toString(QStringLiteral("yyyy-MM-dd"));
    return b;
}

// A till bill with GST: 100 taxable at 5 %, 105 due.
BillModel taxedBill(qint64 number, Timestamp createdAt)
{
    BillModel b = bill(number, createdAt, 105);
    b.subtotal = 100;
    b.cgst = 2.5;
    b.sgst = 2.5;
    b.totalTax = 5;
    b.gstBreakdown = QList<GstLineItem>{taxLine("2202", 100, 2.5)};
    return b;
}

}  // namespace

// The monthly GST figures of "users/store1" and their report screen: the month's bounds by
// local time, the summary, the HSN breakdown, the filing CSV and its save, and failed reads.
class TestGstReport : public QObject
{
    Q_OBJECT

    FakeClock m_clock{at(2026, 3, 20)};
    MemoryKeyValueStore m_device;
    std::shared_ptr<FailingReadsEngine> m_engine;
    FakeFilePicker m_files;
    FakeSignedInUser m_user;
    std::unique_ptr<AppContext> m_context;

    void seed(const BillModel& b) { awaitTask(Database(m_engine).doc(bills + b.id).set(b.toFirestore())); }
    const GstService& gst() { return m_context->services().get<const GstService>(); }

private slots:
    void init()
    {
        m_engine = std::make_shared<FailingReadsEngine>(m_clock);
        m_files.savePath = QStringLiteral("/exports/gst.csv");
        m_files.saves.clear();
        m_files.failure.clear();
        AppContext::Parts parts{m_clock, m_device, DeploymentSettings::load({}), m_engine};
        parts.files = &m_files;
        m_context = std::make_unique<AppContext>(std::move(parts));
        m_context->activeStore().setSignedInUserSource(&m_user);
        m_user.uid = QStringLiteral("owner1");
        m_context->activeStore().setChosenStoreId(QStringLiteral("store1"));
    }
    void cleanup() { m_context.reset(); }

    void monthBounds_data()
    {
        QTest::addColumn<Timestamp>("createdAt");
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<bool>("inMonth");
        QTest::newRow("23:59 on 31 March is March") << at(2025, 3, 31, 23, 59) << 2025 << 3 << true;
        QTest::newRow("00:00 on 1 April is not March") << at(2025, 4, 1, 0, 0) << 2025 << 3 << false;
        QTest::newRow("00:00 on 1 April is April") << at(2025, 4, 1, 0, 0) << 2025 << 4 << true;
        QTest::newRow("00:00 on 1 March is March") << at(2025, 3, 1, 0, 0) << 2025 << 3 << true;
        QTest::newRow("the last second of December") << at(2025, 12, 31, 23, 59, 59) << 2025 << 12 << true;
        QTest::newRow("December ends at midnight of 1 January") << at(2026, 1, 1, 0, 0) << 2025 << 12 << false;
    }
    void monthBounds()
    {
        QFETCH(Timestamp, createdAt);
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(bool, inMonth);
        seed(bill(1001, createdAt, 100));
        QCOMPARE(awaitTask(gst().getMonthlyBills(year, month)).size(), inMonth ? 1 : 0);
        const GstMonth range = GstMonth::of(year, month);
        QCOMPARE(awaitTask(gst().getGstSummary(range.start, range.end)).totalRevenue, inMonth ? 100.0 : 0.0);
    }

    void decemberRollsOverToJanuary()
    {
        const GstMonth december = GstMonth::of(2025, 12);
        QCOMPARE(december.start, at(2025, 12, 1, 0, 0));
        QCOMPARE(december.end, at(2026, 1, 1, 0, 0));
    }

    void monthlyBillsOldestFirst()
    {
        seed(bill(1003, at(2025, 3, 20), 30));
        seed(bill(1001, at(2025, 3, 2), 10));
        seed(bill(1002, at(2025, 3, 10), 20));
        QList<qint64> numbers;
        for (const BillModel& b : awaitTask(gst().getMonthlyBills(2025, 3)))
            numbers << b.billNumber;
        QCOMPARE(numbers, (QList<qint64>{1001, 1002, 1003}));
    }

    // A taxed till bill, an untaxed bill with a coupon and an order bill with a discount and a
    // service charge: the taxable amount is what each bill charged less its tax.
    void summaryOverDiscountedUntaxedAndOrderBills()
    {
        seed(taxedBill(1001, at(2025, 3, 3)));
        BillModel coupon = bill(1002, at(2025, 3, 4), 120);
        coupon.subtotal = 130;
        coupon.discount = 10;
        coupon.couponId = QStringLiteral("c1");
        seed(coupon);
        BillModel order = bill(1003, at(2025, 3, 5), 1000);
        order.orderId = QStringLiteral("o1");
        order.subtotal = 1000;
        order.discount = 100;
        order.serviceCharge = 100;
        seed(order);
        const GstMonth march = GstMonth::of(2025, 3);
        const GstSummary summary = awaitTask(gst().getGstSummary(march.start, march.end));
        QCOMPARE(summary.totalTaxable, 1220.0);
        QCOMPARE(summary.totalCgst, 2.5);
        QCOMPARE(summary.totalSgst, 2.5);
        QCOMPARE(summary.totalTax, 5.0);
        QCOMPARE(summary.totalRevenue, 1225.0);
    }

    void untaxedBillsRevenueIsTheirTaxable()
    {
        seed(bill(1001, at(2025, 3, 3), 250));
        const GstSummary summary = GstService::summaryOf(awaitTask(gst().getMonthlyBills(2025, 3)));
        QCOMPARE(summary.totalTaxable, 250.0);
        QCOMPARE(summary.totalTax, 0.0);
        QCOMPARE(summary.totalRevenue, summary.totalTaxable);
    }

    void sumsInPaise()
    {
        QList<BillModel> many;
        for (int i = 0; i < 10; ++i) {
            BillModel b = bill(1000 + i, at(2025, 3, 3), 0.1);
            b.totalTax = 0.01;
            b.cgst = 0.005;
            many << b;
        }
        const GstSummary summary = GstService::summaryOf(many);
        QCOMPARE(summary.totalRevenue, 1.0);
        QCOMPARE(summary.totalTaxable, 0.9);
        QCOMPARE(summary.totalTax, 0.1);
    }

    void hsnBreakdownInFirstSeenOrder()
    {
        seed(taxedBill(1001, at(2025, 3, 3)));
        BillModel second = taxedBill(1002, at(2025, 3, 4));
        second.gstBreakdown = QList<GstLineItem>{taxLine("", 40, 1), taxLine("2202", 60, 1.5)};
        seed(second);
        seed(bill(1003, at(2025, 3, 5), 80));   // no breakdown: skipped
        const QList<HsnTotals> breakdown = awaitTask(gst().getHsnBreakdown(QDate(2025, 3, 17)));
        QCOMPARE(breakdown.size(), 2);
        QCOMPARE(breakdown.at(0), (HsnTotals{"2202", 160, 4, 4}));
        QCOMPARE(breakdown.at(1), (HsnTotals{"", 40, 1, 1}));
    }

    void csvBytes()
    {
        BillModel one = bill(1001, at(2025, 3, 7), 100);
        one.date = QStringLiteral("07/03/2025, as typed");
        one.paymentMethod = PaymentMethod::upi;
        const QByteArray bytes = csvToBytes(GstService::generateGstCsv({one}));
        QCOMPARE(bytes, QByteArray("\xEF\xBB\xBF"
                                   "Bill No,Date,Subtotal,GST Rate,CGST,SGST,Total Tax,Total,Payment Method\r\n"
                                   "1001,\"07/03/2025, as typed\",100.0,0.0,0.0,0.0,0.0,100.0,UPI"));
        BillModel taxed = taxedBill(1002, at(2025, 3, 8));
        taxed.subtotal = 12.5;
        taxed.paymentMethod = PaymentMethod::udhar;
        QCOMPARE(GstService::generateGstCsv({taxed}).split("\r\n").last(),
                 QString("1002,2025-03-08,12.5,5.0,2.5,2.5,5.0,105.0,Credit"));
    }

    void fileName_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<QString>("name");
        QTest::newRow("March") << 2025 << 3 << "gst_2025_03.csv";
        QTest::newRow("December") << 2025 << 12 << "gst_2025_12.csv";
    }
    void fileName()
    {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(QString, name);
        QCOMPARE(GstService::csvFileName(year, month), name);
    }

    void screenGeneratesTheMonth()
    {
        seed(taxedBill(1001, at(2026, 3, 3)));
        seed(taxedBill(1002, at(2026, 2, 3)));
        GstExportScreenModel screen(m_context->services());
        QCOMPARE(screen.selectedMonth(), QDate(2026, 3, 1));
        QCOMPARE(screen.monthText(), QString("March 2026"));
        QVERIFY(!screen.hasSummary());
        QCOMPARE(screen.totalTaxText(), QString("₹0.00"));
        screen.generate();
        QTRY_VERIFY(!screen.generating());
        QVERIFY(screen.hasSummary());
        QCOMPARE(screen.taxableText(), QString("₹100.00"));
        QCOMPARE(screen.totalRevenueText(), QString("₹105.00"));
        QCOMPARE(screen.hsnRows().size(), 1);
        QCOMPARE(screen.hsnRows().first().toMap().value("taxable").toString(), QString("₹100.00"));
        QCOMPARE(GstExportScreenModel::amountText(1234.5), QString("₹1234.50"));

        // Another month clears the figures of this one.
        screen.pickMonth(QDate(2026, 2, 14));
        QCOMPARE(screen.monthText(), QString("February 2026"));
        QVERIFY(!screen.hasSummary());
        QVERIFY(screen.hsnRows().isEmpty());
    }

    void exportSavesTheMonthsCsv()
    {
        seed(taxedBill(1001, at(2026, 3, 3)));
        seed(taxedBill(1002, at(2026, 3, 4)));
        GstExportScreenModel screen(m_context->services());
        QSignalSpy said(&screen, &ScreenModel::message);
        screen.exportCsv();
        QTRY_COMPARE(said.size(), 1);
        QCOMPARE(said.first().at(0).toString(), QString("GST CSV exported (2 bills)"));
        QCOMPARE(m_files.saves.size(), 1);
        QCOMPARE(m_files.saves.first().title, QString("Save GST CSV"));
        QCOMPARE(m_files.saves.first().suggestedName, QString("gst_2026_03.csv"));
        QCOMPARE(m_files.saves.first().extensions, QStringList{"csv"});
        QVERIFY(m_files.saves.first().bytes.startsWith("\xEF\xBB\xBF" "Bill No,"));
        QCOMPARE(m_files.saves.first().bytes.count("\r\n"), 2);
    }

    void exportWithoutBills()
    {
        GstExportScreenModel screen(m_context->services());
        QSignalSpy said(&screen, &ScreenModel::message);
        screen.exportCsv();
        QTRY_COMPARE(said.size(), 1);
        QCOMPARE(said.first().at(0).toString(), GstExportScreenModel::noBills);
        QVERIFY(m_files.saves.isEmpty());
    }

    void aCancelledSaveIsSilent()
    {
        seed(taxedBill(1001, at(2026, 3, 3)));
        m_files.savePath.clear();
        GstExportScreenModel screen(m_context->services());
        QSignalSpy said(&screen, &ScreenModel::message);
        screen.exportCsv();
        QTRY_VERIFY(!screen.exporting());
        QCoreApplication::processEvents();
        QCOMPARE(said.size(), 0);
    }

    void aFailedSaveIsShown()
    {
        seed(taxedBill(1001, at(2026, 3, 3)));
        m_files.failure = QStringLiteral("Disk full");
        GstExportScreenModel screen(m_context->services());
        QSignalSpy said(&screen, &ScreenModel::message);
        screen.exportCsv();
        QTRY_COMPARE(said.size(), 1);
        QCOMPARE(said.first().at(0).toString(), QString("GST export failed: Disk full"));
        QCOMPARE(said.first().at(1).value<SnackBarTone>(), SnackBarTone::error);
    }

    void aFailedReadIsShown()
    {
        seed(taxedBill(1001, at(2026, 3, 3)));
        GstExportScreenModel screen(m_context->services());
        screen.generate();
        QTRY_VERIFY(!screen.generating());
        QVERIFY(screen.hasSummary());
        m_engine->failReads = true;
        screen.generate();
        QTRY_VERIFY(!screen.generating());
        QVERIFY(screen.readError().contains("The store cannot be reached."));
        // The figures shown stay those of the last read that worked.
        QCOMPARE(screen.totalRevenueText(), QString("₹105.00"));
        m_engine->failReads = false;
        screen.generate();
        QTRY_VERIFY(!screen.generating());
        QVERIFY(screen.readError().isEmpty());
    }
};

QTEST_MAIN(TestGstReport)
#include "tst_gst_report.moc"
