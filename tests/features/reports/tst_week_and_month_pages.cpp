/*
 * Seeds bills, orders and feedback into a ReportStore, runs the report page models over its
 * services and compares the texts and rows they expose. A test calls start() to build the store
 * for a chosen "now", writes documents through the helpers, then constructs a page, calls load()
 * and waits in settled() before it reads results. The hub model gets no load() call here; its
 * tests wait after construction or after setRange(). Failures are injected through the cloud's
 * failQuery hook and the share sheet's fields, so bad paths run over the same store as good ones.
 */
#include "features/reports/screens/advanced_reports_screen_model.h"
#include "features/reports/screens/comparative_screen_model.h"
#include "features/reports/screens/feedback_report_screen_model.h"
#include "features/reports/screens/menu_performance_screen_model.h"
#include "features/reports/screens/pnl_report_screen_model.h"
#include "features/reports/screens/weekly_report_screen_model.h"

#include "report_store.h"
#include "support/pdf_probe.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <memory>

namespace {

// Wednesday 16 December 2026, 15:00 local time; its week began on Monday the 14th.
const QDateTime wednesday(QDate(2026, 12, 16), QTime(15, 0));

}  // namespace

// The report pages of fixed periods, the menu performance page and the feedback report, driven
// without QML: weeks from Monday, weekday rows, the month switch, the slow movers, the
// low-rated feedback, and every page's failed load kept as its error until a retry.
class TestWeekAndMonthPages : public QObject
{
    Q_OBJECT

    std::unique_ptr<ReportStore> m_store;
    // One counter serves all three collections, so a bill followed by an order gives bills/b1 and
    // orders/o2. Keys stay unique, but the numbers within one collection can have gaps.
    int m_made = 0;

    // Must run before bill(), order() or feedback(), which write through m_store unchecked. Pages
    // are locals of a test function, so they are destroyed before cleanup() drops the store whose
    // services they were built on.
    void start(const QDateTime& now) { m_store = std::make_unique<ReportStore>(now); }

    // Takes both the timestamp and the ISO "date" text from the same moment, so a page gets the
    // same day whichever of the two it reads. The total is stored as given and is not derived from
    // the items.
    void bill(const QDateTime& at, double total, const QString& method = QStringLiteral("cash"),
              const QVariantList& items = {})
    {
        const QVariantMap fields{{"createdAt", QVariant::fromValue(Timestamp::fromDateTime(at))},
                                 {"date", at.date().toString(Qt::ISODate)},
                                 {"billNumber", qint64(++m_made)},
                                 {"total", total},
                                 {"paymentMethod", method},
                                 {"items", items}};
        // The counter was already raised while the fields were built, so it is used here as it
        // stands: the first bill has billNumber 1 and the key bills/b1. Raising it again would
        // part the two.
        m_store->put(QStringLiteral("bills/b%1").arg(m_made), fields);
    }

    // Table and status are fixed because the tests here only count orders by their time.
    void order(const QDateTime& at)
    {
        const QVariantMap fields{{"createdAt", QVariant::fromValue(Timestamp::fromDateTime(at))},
                                 {"tableId", "t1"},
                                 {"status", "billed"}};
        m_store->put(QStringLiteral("orders/o%1").arg(++m_made), fields);
    }

    // Counts minutes back from the fixed Wednesday and not from the store's own clock, so callers
    // use start(wednesday). Ratings left out of the map stay absent from the document, which some
    // tests rely on.
    void feedback(const QVariantMap& ratings, int minutesAgo)
    {
        QVariantMap fields = ratings;
        fields.insert("createdAt", QVariant::fromValue(Timestamp::fromDateTime(wednesday.addSecs(-60 * minutesAgo))));
        m_store->put(QStringLiteral("feedback/f%1").arg(++m_made), fields);
    }

    // Spins the event loop for up to five seconds and gives false on a timeout. True says only
    // that no load is running: a failed load settles too, so callers still check the status or the
    // values.
    static bool settled(const ReportPageModel& page)
    {
        return QTest::qWaitFor([&] { return !page.loading(); }, 5000);
    }

    // A row beyond the end becomes an empty map, so its texts read as empty and a text comparison
    // fails with a message instead of an index assertion ending the run.
    static QVariantMap at(const QVariantList& rows, int i) { return rows.value(i).toMap(); }

private slots:
    void init() { m_made = 0; }
    // Runs after every data row as well, also when a check has left the test function early, so no
    // row sees the documents of another.
    void cleanup() { m_store.reset(); }

    // All three moments lie in the week of 14 to 20 December and expect the same start. The Sunday
    // row would catch a week counted from Sunday, which would begin on the 20th.
    void theWeekStartsOnMonday_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("weekStart");
        QTest::newRow("a Monday") << QDateTime(QDate(2026, 12, 14), QTime(9, 0)) << QDateTime(QDate(2026, 12, 14), QTime(0, 0));
        QTest::newRow("a Wednesday") << wednesday << QDateTime(QDate(2026, 12, 14), QTime(0, 0));
        QTest::newRow("a Sunday") << QDateTime(QDate(2026, 12, 20), QTime(23, 0)) << QDateTime(QDate(2026, 12, 14), QTime(0, 0));
    }

    void theWeekStartsOnMonday()
    {
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, weekStart);
        start(now);
        // One second before the week, 13 December 23:59:59, must stay out, while the next bill at
        // exactly midnight counts: the lower bound is inclusive. Were this bill let in, the total
        // would be near 1199.
        bill(weekStart.addSecs(-1), 999.0);
        bill(weekStart, 120.0, "cash");
        // In the Monday row "now" is the 14th at 09:00, so this bill lies in the future and is
        // still expected: the week's figures are not cut off at the present moment.
        bill(weekStart.addDays(1), 80.4, "upi");
        WeeklyReportScreenModel page(m_store->context->services());
        QVERIFY(!page.loaded());
        page.load();
        QVERIFY(settled(page));
        QCOMPARE(page.weekStart(), weekStart);
        // 120 + 80.4 makes 200.4, which is shown in whole rupees.
        QCOMPARE(page.weekTotalText(), QStringLiteral("₹200"));
        // Only days that have bills get a row, so two are expected and not seven.
        QCOMPARE(page.days().size(), 2);
        QCOMPARE(at(page.days(), 0).value("day").toString(), weekStart.date().toString(Qt::ISODate));
        QCOMPARE(at(page.methods(), 1).value("label").toString(), QStringLiteral("UPI"));
        QCOMPARE(at(page.methods(), 1).value("icon").toString(), QStringLiteral("qr_code"));
    }

    // An empty week is a successful load: the total is a formatted zero, and the day and method
    // lists are empty rather than filled with zero rows.
    void aWeekWithoutBillsShowsNoPaymentModes()
    {
        start(wednesday);
        WeeklyReportScreenModel page(m_store->context->services());
        page.load();
        QVERIFY(settled(page));
        QVERIFY(page.loaded());
        QCOMPARE(page.weekTotalText(), QStringLiteral("₹0"));
        QVERIFY(page.days().isEmpty());
        QVERIFY(page.methods().isEmpty());
    }

    // The change is measured against last week: 1000 to 800 is -200 / 1000 = -20.0%, while 800 to
    // 1000 is 200 / 800 = +25.0%. A level result carries a plus sign.
    void theChangeAgainstLastWeek_data()
    {
        QTest::addColumn<double>("last");
        QTest::addColumn<double>("current");
        QTest::addColumn<QString>("change");
        // With nothing to divide by, the change is given as zero even though 500 came in.
        QTest::newRow("nothing last week") << 0.0 << 500.0 << "+0.0%";
        QTest::newRow("a fall") << 1000.0 << 800.0 << "-20.0%";
        QTest::newRow("a rise") << 800.0 << 1000.0 << "+25.0%";
        QTest::newRow("level") << 300.0 << 300.0 << "+0.0%";
    }

    void theChangeAgainstLastWeek()
    {
        QFETCH(double, last);
        QFETCH(double, current);
        QFETCH(QString, change);
        QCOMPARE(ComparativeScreenModel::changeText(last, current), change);
    }

    // Last week takes 100 on each of its seven days, 700 in all, against a single 150 this week,
    // so the whole week and one weekday move in opposite directions.
    void weekdayRowsPairTheSameWeekday()
    {
        start(wednesday);
        const QDateTime lastMonday(QDate(2026, 12, 7), QTime(10, 0));
        for (int day = 0; day < 7; ++day)
            bill(lastMonday.addDays(day), 100.0);
        // This week sold only on Wednesday, and 150 against last Wednesday's 100.
        bill(wednesday.addSecs(-3600), 150.0);
        // Two orders last week and one this week give (1 - 2) / 2 = -50.0%.
        order(lastMonday);
        order(lastMonday.addDays(1));
        order(wednesday.addSecs(-60));
        ComparativeScreenModel page(m_store->context->services());
        page.load();
        QVERIFY(settled(page));
        QCOMPARE(page.revenue().value("lastText").toString(), QStringLiteral("₹700"));
        QCOMPARE(page.revenue().value("thisText").toString(), QStringLiteral("₹150"));
        // Down for the week, 150 against 700, while the Wednesday row below is up, 150 against
        // 100. The flag must therefore be worked out for each pair on its own.
        QCOMPARE(page.revenue().value("up").toBool(), false);
        QCOMPARE(page.orders().value("lastText").toString(), QStringLiteral("2"));
        QCOMPARE(page.orders().value("changeText").toString(), QStringLiteral("-50.0%"));
        const QVariantList rows = page.dayRows();
        // All seven weekdays have a row, Monday at index 0, including days without sales and days
        // of this week still to come.
        QCOMPARE(rows.size(), 7);
        QCOMPARE(at(rows, 0).value("weekday").toString(), QStringLiteral("Mon"));
        QCOMPARE(at(rows, 0).value("thisText").toString(), QStringLiteral("₹0"));
        QCOMPARE(at(rows, 0).value("up").toBool(), false);
        QCOMPARE(at(rows, 2).value("weekday").toString(), QStringLiteral("Wed"));
        QCOMPARE(at(rows, 2).value("lastText").toString(), QStringLiteral("₹100"));
        QCOMPARE(at(rows, 2).value("thisText").toString(), QStringLiteral("₹150"));
        QCOMPARE(at(rows, 2).value("up").toBool(), true);
        QCOMPARE(at(rows, 6).value("weekday").toString(), QStringLiteral("Sun"));
    }

    void theMonthSwitchCrossesTheYearEnd()
    {
        start(QDateTime(QDate(2027, 1, 20), QTime(12, 0)));
        // Half a second before midnight checks that December reaches beyond its last whole second.
        // The next bill, at midnight itself, belongs to January alone; a month that took both
        // would show 65.
        bill(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59, 500)), 40.0);
        bill(QDateTime(QDate(2027, 1, 1), QTime(0, 0)), 25.0);
        int queries = 0;
        // The failure hook doubles as a counter: it is asked about each query and answers false,
        // so none of them fails.
        m_store->cloud->failQuery = [&](const QString&) {
            ++queries;
            return false;
        };
        PnlReportScreenModel page(m_store->context->services());
        QCOMPARE(page.monthText(), QStringLiteral("Jan 2027"));
        // Gives the event loop a turn, so that a load queued by the constructor would show up in
        // the count.
        QTest::qWait(20);
        QCOMPARE(queries, 0);
        page.load();
        QVERIFY(settled(page));
        QCOMPARE(page.totalText(), QStringLiteral("₹25"));
        page.previousMonth();
        QCOMPARE(page.monthText(), QStringLiteral("Dec 2026"));
        // Switching the month drops the loaded state but asks nothing of the cloud: the count
        // stays at the one query of the January load until load() is called again.
        QVERIFY(!page.loaded());
        QCOMPARE(queries, 1);
        page.load();
        QVERIFY(settled(page));
        QCOMPARE(page.totalText(), QStringLiteral("₹40"));
        QCOMPARE(at(page.days(), 0).value("label").toString(), QStringLiteral("2026-12-31"));
        // Two steps forward cross the year end the other way, December to January to February, and
        // go past the month of the store's "now".
        page.nextMonth();
        page.nextMonth();
        QCOMPARE(page.monthText(), QStringLiteral("Feb 2027"));
        QVERIFY(!page.loaded());
    }

    // The slow list is the last ten products, slowest first, and it appears only when there are
    // more than ten. With fifteen it runs from P15 to P06, so P06 to P10 are among the ten top
    // sellers too; with twenty the two lists no longer overlap.
    void slowMoversAreTheTailOfTheTopTwenty_data()
    {
        QTest::addColumn<int>("products");
        QTest::addColumn<int>("slow");
        QTest::addColumn<QString>("slowest");
        QTest::addColumn<QString>("lastSlow");
        // The two names are placeholders: with no slow movers they are not compared.
        QTest::newRow("ten") << 10 << 0 << "" << "";
        QTest::newRow("fifteen") << 15 << 10 << "P15" << "P06";
        QTest::newRow("twenty") << 20 << 10 << "P20" << "P11";
    }

    void slowMoversAreTheTailOfTheTopTwenty()
    {
        QFETCH(int, products);
        QFETCH(int, slow);
        QFETCH(QString, slowest);
        QFETCH(QString, lastSlow);
        start(wednesday);
        QVariantList items;
        // P01 sells most, each next one less.
        for (int i = 1; i <= products; ++i)
            items.append(QVariantMap{{"name", QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0'))},
                                     {"quantity", qint64(100 - i)},
                                     {"price", 10.0}});
        // The bill's total of 1 has nothing to do with its items, so the expected revenue can only
        // come from them: P01 sold 99 at 10 each, which is ₹990.
        bill(wednesday.addSecs(-600), 1.0, "cash", items);
        MenuPerformanceScreenModel page(m_store->context->services());
        page.load();
        QVERIFY(settled(page));
        QCOMPARE(page.topSellers().size(), 10);
        QCOMPARE(at(page.topSellers(), 0).value("line").toString(), QStringLiteral("Qty: 99 · Revenue: ₹990"));
        QCOMPARE(page.slowMovers().size(), slow);
        // Without slow movers there is no last one to look up, and slow - 1 would be -1.
        if (slow) {
            QCOMPARE(at(page.slowMovers(), 0).value("name").toString(), slowest);
            QCOMPARE(at(page.slowMovers(), slow - 1).value("name").toString(), lastSlow);
        }
    }

    void lowRatedFeedbackHasAMeanBelowThree()
    {
        start(wednesday);
        // The mean is (3 + 3 + 2) / 3 = 2.67, below three and shown as 2.7.
        feedback({{"foodRating", 3.0}, {"serviceRating", 3.0}, {"ambianceRating", 2.0}, {"customerName", "Asha"}}, 1);
        // A mean of exactly 3.0 is not low, so the limit is strict and this entry stays off the
        // list.
        feedback({{"foodRating", 3.0}, {"serviceRating", 3.0}, {"ambianceRating", 3.0}}, 2);
        // Missing ratings count as zero. This entry is therefore low-rated with a mean of 0.0, and
        // it pulls the food average down to (3 + 3 + 0) / 3 = 2.0.
        feedback({{"comments", "Cold food"}}, 3);
        FeedbackReportScreenModel page(m_store->context->services());
        page.load();
        QVERIFY(settled(page));
        QCOMPARE(at(page.ratings(), 0).value("label").toString(), QStringLiteral("Food"));
        QCOMPARE(at(page.ratings(), 0).value("ratingText").toString(), QStringLiteral("2.0"));
        QCOMPARE(at(page.ratings(), 3).value("emphasised").toBool(), true);
        // The low-rated list has a loading state of its own, which settled() does not cover, so it
        // is awaited separately.
        QTRY_VERIFY(!page.lowRatedLoading());
        const QVariantList low = page.lowRated();
        QCOMPARE(low.size(), 2);
        QCOMPARE(at(low, 0).value("meanText").toString(), QStringLiteral("2.7"));
        QCOMPARE(at(low, 0).value("name").toString(), QStringLiteral("Asha"));
        QCOMPARE(at(low, 0).value("comments").toString(), QStringLiteral("No comments"));
        QCOMPARE(at(low, 1).value("meanText").toString(), QStringLiteral("0.0"));
        QCOMPARE(at(low, 1).value("name").toString(), QStringLiteral("Anonymous"));
        // The list follows new feedback; the averages stay as loaded.
        feedback({{"foodRating", 1.0}, {"serviceRating", 1.0}, {"ambianceRating", 1.0}}, 0);
        QTRY_COMPARE(page.lowRated().size(), 3);
        // Had the averages followed the new entry, food would be (3 + 3 + 0 + 1) / 4 = 1.75.
        QCOMPARE(at(page.ratings(), 0).value("ratingText").toString(), QStringLiteral("2.0"));
    }

    // An average over no entries must come out as zero and not as the result of 0 / 0. The empty
    // list comes with an empty error, which tells "nothing low-rated" apart from a list that could
    // not be read.
    void withoutFeedbackEveryAverageIsZero()
    {
        start(wednesday);
        FeedbackReportScreenModel page(m_store->context->services());
        page.load();
        QVERIFY(settled(page));
        for (const QVariant& rating : page.ratings())
            QCOMPARE(rating.toMap().value("rating").toDouble(), 0.0);
        QTRY_VERIFY(!page.lowRatedLoading());
        QVERIFY(page.lowRated().isEmpty());
        QVERIFY(page.lowRatedError().isEmpty());
    }

    void aFailedLowRatedListIsAnErrorWithRetry()
    {
        start(wednesday);
        feedback({{"foodRating", 1.0}}, 5);
        FeedbackReportScreenModel page(m_store->context->services());
        page.load();
        QVERIFY(settled(page));
        // The list must hold its good entry before the bad one is written; otherwise the empty
        // list checked later would not show that rows were taken away.
        QTRY_COMPARE(page.lowRated().size(), 1);
        // An entry the page cannot read breaks the live list: an error, not "great!".
        m_store->put("feedback/bad", {{"createdAt", QVariant::fromValue(Timestamp::fromDateTime(wednesday))},
                                      {"foodRating", "five"}});
        QTRY_VERIFY(!page.lowRatedError().isEmpty());
        QVERIFY(page.lowRated().isEmpty());
        // The list's error is its own: the averages were loaded before, and the page as a whole
        // stays ready.
        QCOMPARE(page.status(), ScreenModel::Status::Ready);
        // Removes the entry straight from the inner database under its full path, whereas put()
        // takes a path below the owner. The removal is awaited so that the retry cannot read the
        // bad entry again.
        awaitTask(Database(m_store->cloud->inner()).doc("users/owner1/feedback/bad").remove());
        page.retryLowRated();
        QTRY_COMPARE(page.lowRated().size(), 1);
        QVERIFY(page.lowRatedError().isEmpty());
    }

    // Names for each page a collection whose query is made to fail. The comparative page shows
    // revenue and orders, and losing the orders alone must already fail the whole page.
    void aFailedLoadShowsRetry_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("collection");
        QTest::newRow("weekly") << "weekly" << "/bills";
        QTest::newRow("comparative") << "comparative" << "/orders";
        QTest::newRow("profit and loss") << "pnl" << "/bills";
        QTest::newRow("menu performance") << "menu" << "/bills";
        QTest::newRow("feedback") << "feedback" << "/feedback";
    }

    void aFailedLoadShowsRetry()
    {
        QFETCH(QString, page);
        QFETCH(QString, collection);
        start(wednesday);
        const ServiceSet& services = m_store->context->services();
        // Held by the shared base class, so that the same steps of failure and retry run against
        // all five pages.
        std::unique_ptr<ReportPageModel> model;
        if (page == "weekly")
            model = std::make_unique<WeeklyReportScreenModel>(services);
        else if (page == "comparative")
            model = std::make_unique<ComparativeScreenModel>(services);
        else if (page == "pnl")
            model = std::make_unique<PnlReportScreenModel>(services);
        else if (page == "menu")
            model = std::make_unique<MenuPerformanceScreenModel>(services);
        else
            model = std::make_unique<FeedbackReportScreenModel>(services);
        // Full paths begin with the owner's part, so the match is on the ending, slash included.
        // The collection is captured by value because the hook is kept in the store.
        m_store->cloud->failQuery = [collection](const QString& path) { return path.endsWith(collection); };
        model->load();
        QVERIFY(settled(*model));
        QCOMPARE(model->status(), ScreenModel::Status::Failed);
        QVERIFY(!model->errorText().isEmpty());
        QVERIFY(!model->loaded());
        // The same model is loaded again once queries pass, so a failure must not stick to it.
        m_store->cloud->failQuery = nullptr;
        model->load();
        QVERIFY(settled(*model));
        QCOMPARE(model->status(), ScreenModel::Status::Ready);
        QVERIFY(model->loaded());
    }

    // Tests both sides of each limit: tiles below 600, chips from 600 up to 1023, the toolbar from
    // 1024.
    void theHubsTabsAndTheirForms_data()
    {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<AdvancedReportsScreenModel::TabForm>("form");
        QTest::newRow("599") << qreal(599) << AdvancedReportsScreenModel::TabForm::tiles;
        QTest::newRow("600") << qreal(600) << AdvancedReportsScreenModel::TabForm::chips;
        QTest::newRow("1023") << qreal(1023) << AdvancedReportsScreenModel::TabForm::chips;
        QTest::newRow("1024") << qreal(1024) << AdvancedReportsScreenModel::TabForm::toolbar;
    }

    void theHubsTabsAndTheirForms()
    {
        QFETCH(qreal, width);
        QFETCH(AdvancedReportsScreenModel::TabForm, form);
        QCOMPARE(AdvancedReportsScreenModel::tabFormAt(width), form);
        start(wednesday);
        AdvancedReportsScreenModel hub(m_store->context->services());
        QTRY_COMPARE(hub.tabs().size(), 9);
        QStringList labels;
        for (const QVariant& tab : hub.tabs())
            labels.append(tab.toMap().value("label").toString());
        // The order matters beyond the display: exportPdf() takes a tab's index, and the tests
        // below use 0 for Overview, 2 for Weekly Report and 3 for P&L Report.
        QCOMPARE(labels, (QStringList{"Overview", "Menu Performance", "Weekly Report", "P&L Report", "Peak Hours",
                                      "Item Sales", "Comparative", "Feedback Report", "GST Report"}));
        QCOMPARE(hub.tabs().last().toMap().value("page").toString(),
                 QStringLiteral("qrc:/qt/qml/features/billing/screens/GstExportScreen.qml"));
    }

    void theHubsPdfHasItsHeaderOnEveryPage()
    {
        start(wednesday);
        const QDate first(2026, 10, 1);
        // Sixty days from 1 October end on 29 November. One bill a day gives a table long enough
        // to run over a single page.
        for (int day = 0; day < 60; ++day)
            bill(QDateTime(first.addDays(day), QTime(12, 0)), 100.0 + day);
        AdvancedReportsScreenModel hub(m_store->context->services());
        QSignalSpy said(&hub, &ScreenModel::message);
        // The end passed is the start of 29 November, yet the bill at noon that day is expected
        // among the sixty days: the range takes in its whole last day.
        hub.setRange(QDateTime(first, QTime(0, 0)), QDateTime(first.addDays(59), QTime(0, 0)));
        QVERIFY(settled(hub));
        QCOMPARE(hub.dailyRevenue().size(), 60);
        hub.exportPdf(0);
        QTRY_COMPARE(m_store->sheet.files.size(), 1);
        // A successful share says nothing; messages are kept for the cases where the user must be
        // told something.
        QCOMPARE(said.size(), 0);
        const SharedFile shared = m_store->sheet.files.first().first();
        QCOMPARE(m_store->sheet.texts.first(), QStringLiteral("Overview Report"));
        QVERIFY(shared.name.startsWith("overview_"));
        QVERIFY(shared.name.endsWith(".pdf"));
        const QString folder = QDir(m_store->documents.path()).filePath("Quelmo Direvoridav_Exports");
        QVERIFY(QFile::exists(QDir(folder).filePath(shared.name)));
        QCOMPARE(PdfProbe::pageSizePoints(shared.bytes).toSize(), QSize(595, 842));
        // The probe's text is cut at form feeds, one piece a page. Blank pieces are dropped, so
        // that the count and the header check cover only pages with text.
        QStringList pages = PdfProbe::text(shared.bytes).split('\f', Qt::SkipEmptyParts);
        pages.removeIf([](const QString& page) { return page.trimmed().isEmpty(); });
        QVERIFY2(pages.size() >= 2, qPrintable(QString::number(pages.size())));
        for (const QString& page : pages) {
            // simplified() folds line breaks and runs of spaces into single spaces, so the title
            // and the range compare as one string however they are laid out. Day and month have no
            // leading zeros.
            QVERIFY(page.simplified().startsWith("Quelmo Direvoridav - Overview Report Date Range: 1/10/2026 - 29/11/2026"));
        }
        QVERIFY(PdfProbe::text(shared.bytes).contains("Revenue (₹)"));
    }

    void aReportTabsPdfCarriesTheHint()
    {
        start(wednesday);
        AdvancedReportsScreenModel hub(m_store->context->services());
        QVERIFY(settled(hub));
        // A system without a share sheet: the file is saved and the page says where.
        m_store->sheet.sheetless = true;
        QSignalSpy said(&hub, &ScreenModel::message);
        hub.exportPdf(3);
        QTRY_COMPARE(said.size(), 1);
        const QString text = said.first().first().toString();
        QVERIFY2(text.startsWith("Saved to "), qPrintable(text));
        // Nine is the length of "Saved to ", so what is left is the bare path.
        const QString path = text.mid(9);
        QVERIFY(QFileInfo(path).fileName().startsWith("p&l_report_"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString pdf = PdfProbe::text(file.readAll()).simplified();
        // No range was set, so this is the hub's default: from seven days before "now" up to the
        // day itself.
        QVERIFY(pdf.startsWith("Quelmo Direvoridav - P&L Report Report Date Range: 9/12/2026 - 16/12/2026"));
        QVERIFY(pdf.contains("Report: P&L Report For detailed sub-report data, use the CSV export option."));
        // A refused share says the same.
        m_store->sheet.sheetless = false;
        m_store->sheet.refusal = QStringLiteral("Sharing is not available on this desktop");
        hub.exportPdf(2);
        QTRY_COMPARE(said.size(), 2);
        QVERIFY(said.last().first().toString().startsWith("Saved to "));
    }

    void theOverviewsPdfNeedsALoad()
    {
        start(wednesday);
        // Set before the hub is built, so that no query of its first load can succeed.
        m_store->cloud->failQuery = [](const QString&) { return true; };
        AdvancedReportsScreenModel hub(m_store->context->services());
        QVERIFY(settled(hub));
        QSignalSpy said(&hub, &ScreenModel::message);
        hub.exportPdf(0);
        // Compared without waiting: the refusal must come within the call itself. The missing
        // folder checked below shows that nothing was written on the way.
        QCOMPARE(said.size(), 1);
        QCOMPARE(said.first().first().toString(), QStringLiteral("No data loaded. Please load reports first."));
        QVERIFY(!QDir(QDir(m_store->documents.path()).filePath("Quelmo Direvoridav_Exports")).exists());
    }

    // Hours 0 and 12 are the special cases, both shown as 12; otherwise an afternoon hour loses
    // twelve, so 23 becomes 11PM. Single digits are not padded.
    void hoursOnATwelveHourClock_data()
    {
        QTest::addColumn<int>("hour");
        QTest::addColumn<QString>("label");
        QTest::newRow("midnight") << 0 << "12AM";
        QTest::newRow("morning") << 9 << "9AM";
        QTest::newRow("noon") << 12 << "12PM";
        QTest::newRow("evening") << 23 << "11PM";
    }

    void hoursOnATwelveHourClock()
    {
        QFETCH(int, hour);
        QFETCH(QString, label);
        QCOMPARE(AdvancedReportsScreenModel::hourLabel(hour), label);
    }
};

QTEST_MAIN(TestWeekAndMonthPages)
#include "tst_week_and_month_pages.moc"
