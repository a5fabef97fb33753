/*
 * Exercises the dashboard at two levels. Some tests call DashboardData's static functions directly
 * with hand-built bills, ranges or scripted streams; others write records into a ReportStore and
 * read the result from a DashboardWebScreenModel built on that store's services. The store's clock
 * stands still unless a test advances it, so expected dates and labels are literal values. Page
 * data arrives through the event loop, so a test waits with settled or a QTRY macro before it
 * reads cards, chart or text. Failures and delays are scripted on the store's dialog, sheet and
 * cloud before the step they are meant to affect.
 */
#include "features/reports/providers/dashboard_providers.h"
#include "features/reports/screens/dashboard_web_screen_model.h"

#include "core/design/responsive_helper.h"
#include "core/modules/service_set.h"
#include "core/providers/provider_scope.h"
#include "report_store.h"
#include "support/member_listing.h"
#include "support/pdf_probe.h"

#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace {

// Wednesday 16 December 2026, 15:00 local time.
const QDateTime dashboardNow(QDate(2026, 12, 16), QTime(15, 0));

// Moments are stored as a Timestamp inside the QVariant; a bare QDateTime would give the field
// another variant type.
QVariant stamp(const QDateTime& at)
{
    return QVariant::fromValue(Timestamp::fromDateTime(at));
}

// The total is taken as given and not added up from the items, so a test can set the two apart:
// the best-seller test passes a total of 0 with priced lines, and its revenue can then come only
// from the lines.
BillModel billOf(const QString& id, double total, PaymentMethod method, const QList<CartItem>& items = {})
{
    BillModel bill;
    bill.id = id;
    bill.total = total;
    bill.paymentMethod = method;
    bill.items = items;
    return bill;
}

// The price is for one unit: 2 at 10 and 3 at 10 make a revenue of 50.
CartItem lineOf(const QString& productId, const QString& name, qint64 quantity, double price)
{
    CartItem line;
    line.productId = productId;
    line.name = name;
    line.quantity = quantity;
    line.price = price;
    return line;
}

// The start callback hands the stream's channel to the caller's variable, through which a test
// then sends values, errors and the close by hand. The variable is captured by address and must
// still exist when the stream starts; until then it holds no channel.
template <typename T>
SnapshotStream<T> scripted(std::shared_ptr<StreamChannel<T>>* into)
{
    return SnapshotStream<T>([into](const std::shared_ptr<StreamChannel<T>>& channel) { *into = channel; });
}

}  // namespace

// The dashboard's data and its view-model driven without QML: the periods on a fake clock, the
// summary, the combined stream, the best sellers and the wastage, the header's arrows, Quick
// Access by rights and the share text.
class TestDashboard : public QObject
{
    Q_OBJECT

    std::unique_ptr<ReportStore> m_store;
    // Shared by bills, expenses and wastage entries, so ids do not repeat within a test. Reusing
    // one would write to the same document path instead of adding a record.
    int m_made = 0;

    // Both time fields come from the one moment passed in, so the day text and the timestamp
    // cannot disagree. The id is padded to three digits, as in b007, which keeps ids in creation
    // order when sorted as text, up to 999.
    void bill(const QDateTime& at, double total, const QString& method = QStringLiteral("cash"))
    {
        m_store->put(QStringLiteral("bills/b%1").arg(++m_made, 3, 10, QLatin1Char('0')),
                     {{"createdAt", stamp(at)},
                      {"date", at.date().toString(Qt::ISODate)},
                      {"billNumber", qint64(m_made)},
                      {"total", total},
                      {"paymentMethod", method}});
    }

    // Category and description are fixed because the tests that use this look at the amount and
    // the moment alone.
    void expense(const QDateTime& at, double amount)
    {
        m_store->put(QStringLiteral("expenses/e%1").arg(++m_made),
                     {{"createdAt", stamp(at)}, {"amount", amount}, {"category", "Supplies"}, {"description", "x"}});
    }

    // Summary and chart have separate loading flags, so both must clear. The event loop runs
    // meanwhile; after 5 seconds this gives false, which the caller's QVERIFY turns into a
    // failure. Wastage is not covered and needs its own wait.
    static bool settled(const DashboardWebScreenModel& page)
    {
        return QTest::qWaitFor([&] { return !page.summaryLoading() && !page.chartLoading(); }, 5000);
    }

private slots:
    // Qt Test calls this before each test function and again for each data row, so records, clock
    // changes and a chosen period do not leak from one test into the next.
    void init()
    {
        m_store = std::make_unique<ReportStore>(dashboardNow);
        m_made = 0;
    }
    // A test's local page models are gone by the time this runs, so the store outlives the pages
    // built on its services.
    void cleanup() { m_store.reset(); }

    void periods_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("period");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        // The week runs Monday to Sunday. The current one starts on the 14th, so one step back
        // gives the 7th to the 13th, ending at 23:59:59.
        QTest::newRow("week -1 on a Wednesday") << dashboardNow << int(ReportPeriod::week) << -1
                                                << QDateTime(QDate(2026, 12, 7), QTime(0, 0))
                                                << QDateTime(QDate(2026, 12, 13), QTime(23, 59, 59));
        // The last day has to come from the calendar: February 2028 has 29 days, and stepping back
        // from the 10th of March must still begin on the 1st.
        QTest::newRow("month -1 in a leap-year March") << QDateTime(QDate(2028, 3, 10), QTime(9, 0)) << int(ReportPeriod::month)
                                                       << -1 << QDateTime(QDate(2028, 2, 1), QTime(0, 0))
                                                       << QDateTime(QDate(2028, 2, 29), QTime(23, 59, 59));
        // With no stored range the custom period falls back to today, and the offset of -3 has no
        // effect.
        QTest::newRow("custom without a range") << dashboardNow << int(ReportPeriod::custom) << -3
                                                << QDateTime(QDate(2026, 12, 16), QTime(0, 0))
                                                << QDateTime(QDate(2026, 12, 16), QTime(23, 59, 59));
    }

    void periods()
    {
        QFETCH(QDateTime, now);
        QFETCH(int, period);
        QFETCH(int, offset);
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        // Each row brings its own present moment, so the store's clock, fixed at dashboardNow, is
        // not used here.
        FakeClock clock(Timestamp::fromDateTime(now));
        const DateRange range = DashboardData::getEffectiveDateRange(ReportPeriod(period), offset, std::nullopt, clock);
        QCOMPARE(range.start, start);
        QCOMPARE(range.end, end);
    }

    // The picked range comes back unchanged: the offset of -4 does not shift it and the 08:00
    // times are not widened to whole days.
    void aPickedRangeIsUsedAsStored()
    {
        const DateRange picked = DateRange::custom(QDateTime(QDate(2026, 3, 1), QTime(8, 0)), QDateTime(QDate(2026, 3, 31), QTime(8, 0)));
        QCOMPARE(DashboardData::getEffectiveDateRange(ReportPeriod::custom, -4, picked, m_store->clock), picked);
        // The label has three forms: two days in one year drop the year, a single day shows it
        // once, and a range across New Year shows it on both ends. The null QTime values below
        // become midnight in QDateTime.
        QCOMPARE(DashboardWebScreenModel::dateRangeLabelOf(picked), QStringLiteral("01 Mar - 31 Mar"));
        QCOMPARE(DashboardWebScreenModel::dateRangeLabelOf(DateRange::custom(QDateTime(QDate(2026, 3, 5), QTime()), QDateTime(QDate(2026, 3, 5), QTime()))),
                 QStringLiteral("05 Mar 2026"));
        QCOMPARE(DashboardWebScreenModel::dateRangeLabelOf(DateRange::custom(QDateTime(QDate(2025, 12, 30), QTime()), QDateTime(QDate(2026, 1, 2), QTime()))),
                 QStringLiteral("30 Dec 2025 - 02 Jan 2026"));
    }

    void summaryOfAPeriod()
    {
        const DateRange today = DashboardData::getEffectiveDateRange(ReportPeriod::today, 0, std::nullopt, m_store->clock);
        // The totals make 100 + 50 + 30 + 20 = 200 over four bills, hence the average of 50. The
        // udhar bill is the one counted as credit.
        const QList<BillModel> bills{billOf("a", 100, PaymentMethod::cash), billOf("b", 50, PaymentMethod::upi),
                                     billOf("c", 30, PaymentMethod::udhar), billOf("d", 20, PaymentMethod::unknown)};
        ExpenseModel inside;
        inside.amount = 40;
        inside.createdAt = Timestamp::fromDateTime(dashboardNow);
        ExpenseModel before = inside;
        before.amount = 1000;
        // One second before the period starts, so its 1000 must stay out and the expenses remain
        // 40. This shows that summaryOf filters expenses by the range itself.
        before.createdAt = Timestamp::fromDateTime(today.start.addSecs(-1));
        const SalesSummary summary = DashboardData::summaryOf(bills, {inside, before}, today);
        QCOMPARE(summary.totalSales, 200.0);
        QCOMPARE(summary.billCount, 4);
        // The unknown method only in the total: the tenders come to 180.
        QCOMPARE(summary.cash + summary.upi + summary.credit, 180.0);
        QCOMPARE(summary.averageBill, 50.0);
        QCOMPARE(summary.expenses, 40.0);
        // Without bills the average must be the default value and not the result of dividing by
        // zero.
        QCOMPARE(DashboardData::summaryOf({}, {}, today), SalesSummary());
    }

    // The expected total is 150 bills of 10 plus one of 5, which is 1505 over 151 bills. The 999
    // at the next midnight and yesterday's expense of 500 are there to be left out.
    void everyBillOfTheDayCountsToItsLastSecond()
    {
        for (int i = 0; i < 150; ++i)
            bill(QDateTime(dashboardNow.date(), QTime(10, 0)).addSecs(i * 60), 10.0);
        // Half a second past the range's nominal end of 23:59:59. A plain comparison with that end
        // would lose this bill and show 1,500 instead of 1,505.
        bill(QDateTime(dashboardNow.date(), QTime(23, 59, 59, 500)), 5.0, "upi");
        bill(QDateTime(dashboardNow.date().addDays(1), QTime(0, 0)), 999.0);
        expense(QDateTime(dashboardNow.date(), QTime(9, 0)), 70.0);
        expense(QDateTime(dashboardNow.date().addDays(-1), QTime(23, 0)), 500.0);
        DashboardWebScreenModel page(m_store->context->services());
        QVERIFY(settled(page));
        const QVariantList cards = page.summaryCards();
        QCOMPARE(cards.size(), 7);
        // The cards are read by position, so reordering them in the model breaks these checks even
        // when the values are right.
        QCOMPARE(cards.at(0).toMap().value("value").toString(), QStringLiteral("₹1,505"));
        QCOMPARE(cards.at(1).toMap().value("value").toString(), QStringLiteral("151"));
        QCOMPARE(cards.at(5).toMap().value("value").toString(), QStringLiteral("₹70"));
        QCOMPARE(cards.at(6).toMap().value("colour").toString(), QStringLiteral("#22C55E"));
    }

    // Sends values by hand to pin down when a pair comes out: first when both sides have
    // delivered, then after each new value from either side, joined with the other side's latest.
    void combinedRecordsWaitForBoth()
    {
        std::shared_ptr<StreamChannel<QList<BillModel>>> bills;
        std::shared_ptr<StreamChannel<QList<ExpenseModel>>> expenses;
        QList<BillsAndExpenses> seen;
        int errors = 0;
        bool done = false;
        StreamSubscription listening = DashboardData::_combineRecords(scripted(&bills), scripted(&expenses))
                                           .listen(
                                               this, [&](const BillsAndExpenses& pair) { seen.append(pair); },
                                               [&](std::exception_ptr) { ++errors; }, [&] { done = true; });
        // Listening starts both source streams at once, which fills the two channel variables. The
        // steps below dereference them.
        QVERIFY(bills && expenses);
        bills->add({billOf("a", 10, PaymentMethod::cash)});
        // Gives a wrongly early pair time to arrive; checking at once could pass merely because
        // delivery had not happened yet.
        QTest::qWait(20);
        QVERIFY(seen.isEmpty());
        // An empty list still counts as a delivery. A shop without expenses would otherwise never
        // get a pair.
        expenses->add({});
        QTRY_COMPARE(seen.size(), 1);
        bills->add({billOf("a", 10, PaymentMethod::cash), billOf("b", 5, PaymentMethod::upi)});
        QTRY_COMPARE(seen.size(), 2);
        QCOMPARE(seen.last().first.size(), 2);
        // An error is passed on and both stay followed.
        expenses->addError(std::make_exception_ptr(std::runtime_error("offline")));
        QTRY_COMPARE(errors, 1);
        expenses->add({ExpenseModel()});
        QTRY_COMPARE(seen.size(), 3);
        // The end of one side must not end the combined stream, since the other can still send
        // values. Done follows only after both have closed.
        bills->close();
        QTest::qWait(20);
        QVERIFY(!done);
        expenses->close();
        QTRY_VERIFY(done);
        listening.cancel();
    }

    // Lines are grouped by product id, not by name: p1 sells 2 + 3 = 5 for a revenue of 50 under
    // two names, and the later one is kept. Dosa earns more, 60, but sells one piece, so p1 in
    // first place shows that the ranking goes by quantity.
    void bestSellersCarryTheLastLinesName()
    {
        const QList<BillModel> bills{
            billOf("a", 0, PaymentMethod::cash, {lineOf("p1", "Masala Tea", 2, 10), lineOf("p2", "Dosa", 1, 60)}),
            billOf("b", 0, PaymentMethod::cash, {lineOf("p1", "Tea", 3, 10)})};
        const QList<ProductSale> top = DashboardData::topProductsOf(bills);
        QCOMPARE(top.size(), 2);
        QCOMPARE(top.first().name, QStringLiteral("Tea"));
        QCOMPARE(top.first().quantity, 5);
        QCOMPARE(top.first().revenue, 50.0);
        QList<CartItem> many;
        // Twelve different products go in and ten come out, which pins the length limit of the
        // list.
        for (int i = 0; i < 12; ++i)
            many.append(lineOf(QString::number(i), QString::number(i), i + 1, 1));
        QCOMPARE(DashboardData::topProductsOf({billOf("c", 0, PaymentMethod::cash, many)}).size(), 10);
    }

    void wastageGroupsAndLeavesReversedOut()
    {
        // Quantity, unit and moment are the same for each entry, so differences in the result come
        // from the id, name, cost, reason or status.
        const auto entry = [this](const QString& id, const QString& name, double cost, const char* reason, const char* status) {
            m_store->put(QStringLiteral("wastage/w%1").arg(++m_made),
                         {{"ingredientId", id}, {"ingredientName", name}, {"quantity", 1.0}, {"unit", "kg"},
                          {"reason", reason}, {"estimatedCost", cost}, {"date", stamp(dashboardNow)},
                          {"createdAt", stamp(dashboardNow)}, {"status", status}});
        };
        // Entries without an ingredient id are grouped by name, ignoring case and outer spaces, so
        // these two become one row of cost 25 under the later, trimmed name. The entry with ing-1
        // has the same name but an id, and stays a row of its own.
        entry("", "Onion", 10, "spoiled", "active");
        entry("", "onion ", 15, "spoiled", "active");
        entry("ing-1", "Onion", 5, "expired", "active");
        // Its cost of 500 would put Paneer at the top of the list if reversed entries were
        // counted.
        entry("ing-2", "Paneer", 500, "spoiled", "reversed");
        DashboardWebScreenModel page(m_store->context->services());
        // The section appears first and its data follows, so there are two waits; settled looks at
        // neither.
        QTRY_VERIFY(page.showsWastage());
        QTRY_VERIFY(!page.wastageLoading());
        QCOMPARE(page.wastageCount(), 3);
        const QVariantList ingredients = page.wastageIngredients();
        QCOMPARE(ingredients.size(), 2);
        QCOMPARE(ingredients.at(0).toMap().value("name").toString(), QStringLiteral("onion"));
        QCOMPARE(ingredients.at(0).toMap().value("entriesText").toString(), QStringLiteral("2 wastage entries"));
        QCOMPARE(ingredients.at(1).toMap().value("entriesText").toString(), QStringLiteral("1 wastage entry"));
        const QVariantList reasons = page.wastageReasons();
        // Five reasons are listed though two were used, so unused ones keep a row with ratio 0.
        // Spoiled leads expired both in cost, 25 to 5, and in entries, 2 to 1, and as the largest
        // it gets ratio 1.
        QCOMPARE(reasons.size(), 5);
        QCOMPARE(reasons.at(1).toMap().value("label").toString(), QStringLiteral("Spoiled"));
        QCOMPARE(reasons.at(1).toMap().value("ratio").toDouble(), 1.0);
        QCOMPARE(reasons.at(2).toMap().value("ratio").toDouble(), 0.0);
    }

    void theArrowsNeverPassTheCurrentPeriod()
    {
        DashboardWebScreenModel page(m_store->context->services());
        // At offset 0 the step forward must do nothing; an offset of 1 would show a period that
        // has not begun.
        page.nextPeriod();
        QCOMPARE(page.offset(), 0);
        page.previousPeriod();
        page.previousPeriod();
        page.previousPeriod();
        QCOMPARE(page.offset(), -3);
        // Three days back from the 16th is the 13th, so the label follows the offset.
        QCOMPARE(page.dateRangeLabel(), QStringLiteral("13 Dec 2026"));
        page.nextPeriod();
        QCOMPARE(page.offset(), -2);
        // Choosing another period drops the offset of -2; otherwise the page would open two weeks
        // back.
        page.selectPeriod(int(ReportPeriod::week));
        QCOMPARE(page.offset(), 0);
        QCOMPARE(page.periodLabel(), QStringLiteral("This Week"));
        page.selectPeriod(int(ReportPeriod::custom));
        QVERIFY(!page.showsArrows());
        QCOMPARE(page.dateRangeLabel(), QStringLiteral("16 Dec 2026"));
        // The period outlives the page.
        page.selectPeriod(int(ReportPeriod::month));
        // Built on the same services as the first page, which shows that the choice is kept there
        // and not in the page model.
        DashboardWebScreenModel again(m_store->context->services());
        QCOMPARE(again.periodLabel(), QStringLiteral("This Month"));
    }

    void aWeekWithoutSalesShowsSevenStubs()
    {
        DashboardWebScreenModel page(m_store->context->services());
        QVERIFY(settled(page));
        // The chart has one entry for each of the last seven days, oldest first, with today at the
        // end. Days without sales are kept as stubs, so the row does not shrink.
        QCOMPARE(page.chartDays().size(), 7);
        for (const QVariant& day : page.chartDays())
            QVERIFY(day.toMap().value("stub").toBool());
        QCOMPARE(page.chartDays().last().toMap().value("weekday").toString(), QStringLiteral("Wed"));
        bill(dashboardNow.addSecs(-60), 120.0);
        // The sale reaches the chart at the store's next poll, without anyone telling the
        // dashboard.
        m_store->clock.advance(std::chrono::seconds(6));
        QTRY_VERIFY(!page.chartDays().last().toMap().value("stub").toBool());
        // The best day does not fill the chart, which is scaled to 1.2 times the largest sale: 120
        // / 144 is about 0.83.
        QCOMPARE(page.chartDays().last().toMap().value("ratio").toDouble(), 1 / 1.2);
        QVERIFY(page.chartDays().first().toMap().value("stub").toBool());
    }

    void theLayoutTurnsNarrowBelow600()
    {
        QVERIFY(ResponsiveHelper::isMobile(599));
        QVERIFY(!ResponsiveHelper::isMobile(600));
    }

    // Compares the owner's four tiles with those of a member who may view just the dashboard and
    // the reports. The second half replaces the signed-in user within the same store.
    void quickAccessFollowsTheRights()
    {
        DashboardWebScreenModel owner(m_store->context->services());
        QTRY_COMPARE(owner.quickAccess().size(), 4);
        const QString member = QStringLiteral("users/owner1/members/m1");
        const QVariantMap record{{"email", "m1@quelmo.test"}, {"role", "custom"}, {"status", "active"},
                                 {"permissionMode", "custom_only"},
                                 {"customPermissions", QVariantMap{{"/dashboard", QVariantList{"view"}},
                                                                   {"/reports", QVariantList{"view"}}}}};
        m_store->put(member, record);
        const auto listing = storeListEntryFor(member, record);
        // Goes straight to the inner database, beside the record put above, and is awaited so that
        // the listing exists before the member signs in.
        awaitTask(Database(m_store->cloud->inner()).doc(listing->first).set(listing->second));
        // The user and the provider keys must both name m1 before the next page is built, because
        // that page resolves its rights from them.
        m_store->user.uid = QStringLiteral("m1");
        m_store->context->providers().setKeys({"owner1", "m1", 0});
        DashboardWebScreenModel page(m_store->context->services());
        QTRY_VERIFY(page.resolved());
        QTRY_COMPARE(page.quickAccess().size(), 1);
        const QVariantMap reports = page.quickAccess().first().toMap();
        QCOMPARE(reports.value("title").toString(), QStringLiteral("Reports"));
        QCOMPARE(reports.value("entries").toList().size(), 8);
        QVERIFY(!page.showsWastage());
        // Asked anyway, the period's wastage is refused.
        const ProviderHandle<DashboardWastageProvider> wastage =
            m_store->context->services().get<ProviderScope>().watch<DashboardWastageProvider>();
        QTRY_VERIFY(wastage->hasError());
        QCOMPARE(wastage->errorText(), DashboardWastageProvider::refused);
    }

    // Without the owner's profile the shop is the product's name.
    void theShareTextOfAnEmptyPeriod()
    {
        DashboardWebScreenModel page(m_store->context->services());
        QVERIFY(settled(page));
        const QStringList lines = page.shareText().split('\n');
        QCOMPARE(lines.size(), 11);
        QCOMPARE(lines.at(0), QStringLiteral("📊 *Today Reports*"));
        QCOMPARE(lines.at(4), QStringLiteral("📈 *Avg:* ₹0"));
        // With no sales the share of each tender is 0 %, not the result of 0 / 0.
        QCOMPARE(lines.at(6), QStringLiteral("💵 Cash: ₹0 (0%)"));
        QCOMPARE(lines.at(10), QStringLiteral("_Generated by Quelmo Direvoridav_"));
    }

    void theReportPdfIsOneA4Page()
    {
        bill(dashboardNow.addSecs(-60), 300.0, "upi");
        DashboardWebScreenModel page(m_store->context->services());
        QVERIFY(settled(page));
        page.exportPdf();
        QTRY_COMPARE(m_store->dialog.documents.size(), 1);
        QCOMPARE(m_store->dialog.names.first(), QStringLiteral("Sales_Report_Today"));
        const QByteArray pdf = m_store->dialog.documents.first();
        // A4 is 210 by 297 mm; at 72 points to the inch that is 595.3 by 841.9, which toSize
        // rounds to these numbers.
        QCOMPARE(PdfProbe::pageSizePoints(pdf).toSize(), QSize(595, 842));
        const QString text = PdfProbe::text(pdf);
        // The extracted text carries one form feed for each page, so a count of 1 means a single
        // page.
        QCOMPARE(text.count('\f'), 1);
        // Collapses line breaks and runs of spaces, so the checks below do not depend on how the
        // text was laid out.
        const QString flat = text.simplified();
        QVERIFY2(flat.startsWith("Sales Report - Today 16 Dec 2026 Summary Total Sales ₹300"), qPrintable(flat));
        QVERIFY(flat.contains("UPI ₹300 (100%)"));
        QVERIFY(flat.contains("Udhar"));
        QVERIFY2(flat.contains("Generated by Quelmo Direvoridav"), qPrintable(flat));
    }

    void aFailedPreviewIsSaid()
    {
        m_store->dialog.failure = QStringLiteral("No printer dialog on this desktop");
        DashboardWebScreenModel page(m_store->context->services());
        QVERIFY(settled(page));
        // Created after the page has settled, so a message sent during loading would not be
        // counted as the export's.
        QSignalSpy said(&page, &ScreenModel::message);
        page.exportPdf();
        QTRY_COMPARE(said.size(), 1);
        QCOMPARE(said.first().first().toString(),
                 QStringLiteral("Failed to generate report: No printer dialog on this desktop"));
    }

    void exportingWhileLoadingSaysSo()
    {
        // Holds each query back for a minute and must be set before the page is built, since
        // loading begins with the page.
        m_store->cloud->queryDelay = [](const QString&) { return std::chrono::milliseconds(60000); };
        DashboardWebScreenModel page(m_store->context->services());
        QSignalSpy said(&page, &ScreenModel::message);
        page.exportPdf();
        // Compared without waiting: the message has to be sent inside exportPdf itself, not later
        // through the event loop.
        QCOMPARE(said.size(), 1);
        QCOMPARE(said.first().first().toString(), QStringLiteral("Report data is still loading..."));
        QVERIFY(m_store->dialog.documents.isEmpty());
        page.share();
        QVERIFY(m_store->sheet.texts.isEmpty());
    }

    // With no share sheet to open, the same text goes to the clipboard and the user is told so.
    void aSheetlessShareCopiesTheText()
    {
        m_store->sheet.sheetless = true;
        DashboardWebScreenModel page(m_store->context->services());
        QVERIFY(settled(page));
        QSignalSpy said(&page, &ScreenModel::message);
        page.share();
        QTRY_COMPARE(said.size(), 1);
        QCOMPARE(said.first().first().toString(), QStringLiteral("Copied to clipboard"));
        QCOMPARE(m_store->clipboard.copied.first(), page.shareText());
    }
};

// Creates a GUI application where Qt GUI is linked, which Qt's fonts and clipboard need; a guiless
// main would provide only the core one.
QTEST_MAIN(TestDashboard)
#include "tst_dashboard.moc"
