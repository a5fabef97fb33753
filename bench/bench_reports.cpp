// The dashboard's and the report hub's figures of a day and of a month through the app's
// services (the summary with its expenses, the tenders, the expenses, the best sellers and the
// daily revenue), on the cloud client over the local cloud's network link (the cloud on a
// thread of its own) and on the demo engine, over `--bills N` bills (default 100,000) spread over 120 days. Each figure's
// median and 95th percentile of 20 runs is printed beside its floor, measured in the same run:
// one aggregate query per figure on a plain SQLite table of the same bills indexed on
// createdAt. A figure that differs from its floor's is marked.
#include "bench_bill.h"
#include "raw_bill_store.h"
#include "round_figures.h"
#include "served_on_thread.h"

#include "app/app_context_parts.h"
#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "core/data/db/database.h"
#include "core/data/db/document_paths.h"
#include "core/data/offline_storage_service.h"
#include "core/modules/service_set.h"
#include "core/utils/clock.h"
#include "domain/records/payment_method.h"
#include "features/reports/providers/dashboard_providers.h"
#include "features/reports/services/advanced_reports_service.h"
#include "support/database_test_support.h"
#include "support/fake_signed_in_user.h"
#include "support/memory_key_value_store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <sqlite3.h>

namespace {

// Puts matching bills and expenses into the app's database and into a plain SQLite file, then
// times the same five figures on both and compares the results. The fields compared come from a
// record's number and the bill count, so seed and FloorStore::fill agree without passing data
// between them. The floor is filled once and serves both engines: main seeds and measures the
// cloud engine first, then switches the same context to the demo engine and does it again. For
// each figure, an app closure and a floor closure leave their answers in two Figures, which are
// compared after the timing.
constexpr int spanDays = 120;
constexpr int rounds = 20;
constexpr int expensesPerDay = 4;
constexpr qint64 dayMicros = Q_INT64_C(86400000000);
constexpr int products = 40;
// Bill n takes entry n % 3, both in reportBill and in FloorStore::fill. The names are also written
// out in the floor's summary query, so a change here must be made there too.
const char* const methods[] = {"cash", "upi", "udhar"};

// Spaces the bills evenly and in ascending order from the start of the span. With 100,000 bills
// the step is 10,368,000,000,000 / 100,000 = 103,680,000 microseconds, or 103.68 seconds. The
// division rounds down, so the last bill still falls inside the 120 days. The count must not be
// zero.
qint64 billMicros(int n, int count)
{
    return BenchBill::startMicros + qint64(n) * (spanDays * dayMicros / count);
}

// Gives the calendar day in the machine's time zone, the same zone in which main sets the periods'
// midnights. The floor groups its daily revenue by this text.
QString localDate(qint64 micros)
{
    return QDateTime::fromMSecsSinceEpoch(micros / 1000).date().toString(Qt::ISODate);
}

// The benchmarks' bill with its lines spread over the menu, its tender taken in turn and its
// moment spread over the span.
QVariantMap reportBill(int n, int count)
{
    QVariantMap bill = BenchBill::bill(n);
    QVariantList items;
    for (int i = 0; i < 3; ++i) {
        // The steps of 13 keep a bill's three products distinct, and the step of 7 carries
        // successive bills over the whole menu. Bill 1 gets products 7, 20 and 33, in quantities
        // 2, 3 and 1.
        const int product = (n * 7 + i * 13) % products;
        items.append(QVariantMap{{"productId", QStringLiteral("p%1").arg(product)},
                                 {"name", QStringLiteral("Dish %1").arg(product)},
                                 {"price", 100.0 + product * 5},
                                 {"quantity", qint64(1 + (n + i) % 3)}});
    }
    const qint64 micros = billMicros(n, count);
    bill.insert("items", items);
    // Set from the bill's number and not from its lines: bill 73 totals 523. The floor's revenue
    // figures read this value, while its best sellers read the lines.
    bill.insert("total", 500.0 + n % 50);
    bill.insert("paymentMethod", methods[n % 3]);
    bill.insert("createdAt", QVariant::fromValue(Timestamp::fromMicroseconds(micros)));
    bill.insert("date", localDate(micros));
    return bill;
}

// Expenses fall six hours apart, each one millisecond past its step, so expense 4 comes a day and
// a millisecond after the start. Their number does not depend on the bill count.
QVariantMap expense(int n)
{
    const qint64 micros = BenchBill::startMicros + qint64(n) * (dayMicros / expensesPerDay) + 1000;
    return {{"amount", 250.0 + n % 10},
            {"paymentMethod", "cash"},
            {"createdAt", QVariant::fromValue(Timestamp::fromMicroseconds(micros))},
            {"date", localDate(micros)}};
}

// The store's bills and expenses, written in batches of 500 as a till's sync would.
void seed(const Database& database, const QString& store, int count)
{
    // The last batch may be short: 1,200 bills go as 500, 500 and 200. The commits are not awaited
    // one by one; the wait at the end of the function covers them.
    for (int first = 0; first < count; first += 500) {
        WriteBatch batch = database.batch();
        for (int n = first; n < std::min(count, first + 500); ++n)
            batch.set(database.doc(store + QStringLiteral("/bills/b%1").arg(n, 6, 10, QLatin1Char('0'))),
                      reportBill(n, count));
        batch.commit();
    }
    // All 480 expenses (120 days of 4) go in a single batch, still below the 500 used for bills.
    WriteBatch batch = database.batch();
    for (int n = 0; n < spanDays * expensesPerDay; ++n)
        batch.set(database.doc(store + QStringLiteral("/expenses/e%1").arg(n)), expense(n));
    batch.commit();
    // Without this wait the measuring could start while writes are still pending, and the seeding
    // time printed by main would leave them out.
    awaitTask(database.waitForPendingWrites());
}

// The figures one report gives, for checking a side against its floor.
struct Figures
{
    double total = 0;
    qint64 bills = 0;
    // Written by both the summary and the expenses figure. Each is compared before the next one
    // runs, so the two do not get in each other's way.
    double expenses = 0;
    double tenders = 0;
    // The best seller's quantity: ties between names may fall either way.
    qint64 mostSold = 0;
    qint64 days = 0;
};

// The floor: the same bills as plain columns (their lines as JSON) and the expenses, each table
// indexed on createdAt, every figure one aggregate query.
class FloorStore
{
public:
    // The tables have to exist before the queries are prepared, since SQLite resolves table and
    // column names at that point. Each query takes the period as ?1 (included) and ?2 (excluded),
    // so a bill exactly at midnight counts for the day it begins.
    explicit FloorStore(const QString& path)
    {
        sqlite3_open(path.toUtf8().constData(), &m_db);
        exec("PRAGMA journal_mode=WAL");
        exec("CREATE TABLE bills (created INTEGER, day TEXT, total REAL, method TEXT, items TEXT)");
        exec("CREATE INDEX bills_by_created ON bills (created)");
        exec("CREATE TABLE expenses (created INTEGER, amount REAL)");
        exec("CREATE INDEX expenses_by_created ON expenses (created)");
        // One pass over the period's bills gives the revenue, the count and a sum for each tender;
        // the expenses come from a subquery over the same period. For a period without rows the
        // sums are NULL, which sqlite3_column_double reads as 0.
        m_summary = prepare("SELECT SUM(total), COUNT(*), SUM(CASE method WHEN 'cash' THEN total END),"
                            " SUM(CASE method WHEN 'upi' THEN total END), SUM(CASE method WHEN 'udhar' THEN total END),"
                            " (SELECT SUM(amount) FROM expenses WHERE created >= ?1 AND created < ?2)"
                            " FROM bills WHERE created >= ?1 AND created < ?2");
        m_tenders = prepare("SELECT method, SUM(total) FROM bills WHERE created >= ?1 AND created < ?2 GROUP BY method");
        m_expenses = prepare("SELECT SUM(amount) FROM expenses WHERE created >= ?1 AND created < ?2");
        // json_each turns each line of a bill into a row of its own, so quantities can be summed
        // by dish name across bills. The highest quantity comes first.
        m_bestSellers = prepare("SELECT json_extract(line.value, '$.name') AS name,"
                                " SUM(json_extract(line.value, '$.quantity')) AS sold,"
                                " SUM(json_extract(line.value, '$.quantity') * json_extract(line.value, '$.price'))"
                                " FROM bills, json_each(bills.items) AS line"
                                " WHERE created >= ?1 AND created < ?2 GROUP BY name ORDER BY sold DESC LIMIT 10");
        m_daily = prepare("SELECT day, SUM(total) FROM bills WHERE created >= ?1 AND created < ?2"
                          " GROUP BY day ORDER BY MIN(created)");
    }
    ~FloorStore()
    {
        // Statements go before the connection, because sqlite3_close refuses to close one that
        // still has unfinalized statements.
        for (sqlite3_stmt* statement : {m_summary, m_tenders, m_expenses, m_bestSellers, m_daily})
            sqlite3_finalize(statement);
        sqlite3_close(m_db);
    }

    void fill(int count)
    {
        // One transaction around all the inserts; otherwise SQLite would commit each row by
        // itself, which is far slower with 100,000 bills.
        exec("BEGIN");
        sqlite3_stmt* bill = prepare("INSERT INTO bills VALUES (?1, ?2, ?3, ?4, ?5)");
        for (int n = 0; n < count; ++n) {
            const QVariantMap data = reportBill(n, count);
            const QByteArray day = data.value("date").toString().toUtf8();
            const QByteArray items = QJsonDocument::fromVariant(data.value("items")).toJson(QJsonDocument::Compact);
            sqlite3_bind_int64(bill, 1, billMicros(n, count));
            // SQLITE_TRANSIENT makes SQLite take its own copy, as day and items are gone at the
            // end of the round. The method names are literals that live as long as the program, so
            // SQLITE_STATIC is enough for them.
            sqlite3_bind_text(bill, 2, day.constData(), int(day.size()), SQLITE_TRANSIENT);
            sqlite3_bind_double(bill, 3, data.value("total").toDouble());
            sqlite3_bind_text(bill, 4, methods[n % 3], -1, SQLITE_STATIC);
            sqlite3_bind_text(bill, 5, items.constData(), int(items.size()), SQLITE_TRANSIENT);
            sqlite3_step(bill);
            // A statement must be reset before it can be bound and stepped again. The reset keeps
            // the old bindings, and the next round replaces all five.
            sqlite3_reset(bill);
        }
        sqlite3_finalize(bill);
        sqlite3_stmt* spent = prepare("INSERT INTO expenses VALUES (?1, ?2)");
        for (int n = 0; n < spanDays * expensesPerDay; ++n) {
            const QVariantMap data = expense(n);
            sqlite3_bind_int64(spent, 1, data.value("createdAt").value<Timestamp>().microsecondsSinceEpoch());
            sqlite3_bind_double(spent, 2, data.value("amount").toDouble());
            sqlite3_step(spent);
            sqlite3_reset(spent);
        }
        sqlite3_finalize(spent);
        exec("COMMIT");
        // Run after the rows are in, so that the statistics it gathers for the query planner
        // describe the full tables.
        exec("ANALYZE");
    }

    // An aggregate without GROUP BY returns exactly one row, so the reader runs once even for an
    // empty period. Columns 2 to 4, the tender sums, are computed but not read.
    void summary(qint64 from, qint64 to, Figures& out) { row(m_summary, from, to, [&](sqlite3_stmt* s) {
        out.total = sqlite3_column_double(s, 0);
        out.bills = sqlite3_column_int64(s, 1);
        out.expenses = sqlite3_column_double(s, 5);
    }); }
    void tenders(qint64 from, qint64 to, Figures& out)
    {
        // The same Figures is passed in every round, so without this reset 20 rounds would add up
        // to 20 times the revenue.
        out.tenders = 0;
        row(m_tenders, from, to, [&](sqlite3_stmt* s) { out.tenders += sqlite3_column_double(s, 1); });
    }
    void expenses(qint64 from, qint64 to, Figures& out)
    {
        row(m_expenses, from, to, [&](sqlite3_stmt* s) { out.expenses = sqlite3_column_double(s, 0); });
    }
    // Keeps only the highest quantity, not the name, and leaves 0 when the period has no bills.
    void bestSellers(qint64 from, qint64 to, Figures& out)
    {
        out.mostSold = 0;
        row(m_bestSellers, from, to, [&](sqlite3_stmt* s) { out.mostSold = std::max(out.mostSold, qint64(sqlite3_column_int64(s, 1))); });
    }
    // Counts the rows, one for each local day that has at least one bill. The daily sums are
    // worked out by the query but not compared.
    void daily(qint64 from, qint64 to, Figures& out)
    {
        out.days = 0;
        row(m_daily, from, to, [&](sqlite3_stmt*) { ++out.days; });
    }

private:
    void exec(const char* sql) { sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr); }
    // A query that does not compile ends the program with SQLite's message, so callers never get a
    // null statement for bad SQL.
    sqlite3_stmt* prepare(const char* sql)
    {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) != SQLITE_OK)
            qFatal("floor query: %s", sqlite3_errmsg(m_db));
        return statement;
    }
    template <typename Read>
    void row(sqlite3_stmt* statement, qint64 from, qint64 to, Read read)
    {
        sqlite3_bind_int64(statement, 1, from);
        sqlite3_bind_int64(statement, 2, to);
        while (sqlite3_step(statement) == SQLITE_ROW)
            read(statement);
        sqlite3_reset(statement);
    }

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_summary = nullptr;
    sqlite3_stmt* m_tenders = nullptr;
    sqlite3_stmt* m_expenses = nullptr;
    sqlite3_stmt* m_bestSellers = nullptr;
    sqlite3_stmt* m_daily = nullptr;
};

// A span from start up to but not including end, both in local time.
struct Period
{
    const char* name;
    QDateTime start;
    QDateTime end;
};

// Compares only the fields the named figure fills. Sums may differ by less than 0.5 to allow for
// floating-point rounding; one missing bill would shift the revenue by at least 500, and one
// missing expense by at least 250. Counts must match exactly. A name not tested for, such as
// dailyRevenue, is compared by its number of days, so a new figure needs a branch of its own.
bool same(const Figures& ours, const Figures& floor, const char* figure)
{
    if (!std::strcmp(figure, "summary"))
        return ours.bills == floor.bills && std::abs(ours.total - floor.total) < 0.5
               && std::abs(ours.expenses - floor.expenses) < 0.5;
    if (!std::strcmp(figure, "tenders"))
        return std::abs(ours.tenders - floor.tenders) < 0.5;
    if (!std::strcmp(figure, "expenses"))
        return std::abs(ours.expenses - floor.expenses) < 0.5;
    if (!std::strcmp(figure, "best sellers"))
        return ours.mostSold == floor.mostSold;
    return ours.days == floor.days;
}

// The figure after the x is the app's median over the floor's: 12 ms against 4 ms prints x3.0.
void printPair(const char* engine, const Period& period, const char* figure, const RoundFigures& ours,
               const RoundFigures& floor, bool agrees)
{
    std::printf("%-6s %-5s %-13s median %9.2f ms  p95 %9.2f ms | floor median %7.3f ms  p95 %7.3f ms | x%.1f%s\n",
                engine, period.name, figure, ours.median, ours.p95, floor.median, floor.p95, ours.median / floor.median,
                agrees ? "" : "  DIFFERS FROM THE FLOOR");
}

// Each figure of each period through the app's services, then its floor.
void benchReports(const char* engine, AppContext& context, FloorStore& floor, const QList<Period>& periods)
{
    const AdvancedReportsService& reports = context.services().get<AdvancedReportsService>();
    OfflineStorageService& storage = context.offlineStorage();
    for (const Period& period : periods) {
        // The range ends at its last millisecond, so a day that ends at the next midnight is given
        // as ending at 23:59:59.999.
        const DateRange range{period.start, period.end.addMSecs(-1)};
        const auto [start, end] = DashboardData::readSpan(range);
        // The floor gets the bounds that readSpan returned, the same ones the app's bill and
        // expense reads use.
        const qint64 from = start.microsecondsSinceEpoch();
        const qint64 to = end.microsecondsSinceEpoch();
        Figures ours;
        Figures lowest;
        struct Step
        {
            const char* figure;
            std::function<void()> app;
            std::function<void()> floor;
        };
        // The closures capture this period's locals by reference, so the steps must not outlive
        // the loop's round. The figure names have to match the ones tested in same.
        const QList<Step> steps{
            {"summary",
             [&] {
                 // The two reads are awaited one after the other, so the measured time holds both,
                 // plus the summing up in summaryOf.
                 const QList<BillModel> bills = awaitTask(storage.bills().getAllBillsBetween(start, end, false));
                 const QList<ExpenseModel> spent = awaitTask(storage.expenses().getAllExpensesBetween(start, end, false));
                 const SalesSummary summary = DashboardData::summaryOf(bills, spent, range);
                 ours.total = summary.totalSales;
                 ours.bills = summary.billCount;
                 ours.expenses = summary.expenses;
             },
             [&] { floor.summary(from, to, lowest); }},
            {"tenders",
             [&] {
                 ours.tenders = 0;
                 for (const ReportAmount& method : awaitTask(reports.revenueByPaymentMethod(period.start, period.end)))
                     ours.tenders += method.amount;
             },
             [&] { floor.tenders(from, to, lowest); }},
            {"expenses",
             [&] {
                 ours.expenses = 0;
                 for (const ExpenseModel& spent : awaitTask(storage.expenses().getAllExpensesBetween(start, end, false)))
                     ours.expenses += spent.amount;
             },
             [&] { floor.expenses(from, to, lowest); }},
            {"best sellers",
             [&] {
                 const QList<ProductSales> sold = awaitTask(reports.topProducts(period.start, period.end));
                 // first() needs a list that is not empty; a period without sales gives 0, as the
                 // floor does.
                 ours.mostSold = sold.isEmpty() ? 0 : sold.first().quantity;
             },
             [&] { floor.bestSellers(from, to, lowest); }},
            {"dailyRevenue",
             [&] { ours.days = awaitTask(reports.dailyRevenue(period.start, period.end)).size(); },
             [&] { floor.daily(from, to, lowest); }},
        };
        for (const Step& step : steps) {
            const RoundFigures app = measureRounds(rounds, step.app);
            const RoundFigures plain = measureRounds(rounds, step.floor);
            // Compares what the runs left in ours and lowest, after both have been timed, so the
            // check adds nothing to either time.
            printPair(engine, period, step.figure, app, plain, same(ours, lowest, step.figure));
            std::fflush(stdout);
        }
    }
}

// The first --bills followed by another argument wins; a --bills at the very end is ignored and
// the default holds. Text that is not a number reads as 0 and is raised to 1, which keeps
// billMicros from dividing by zero.
int billsAsked(int argc, char** argv)
{
    for (int i = 1; i + 1 < argc; ++i)
        if (!std::strcmp(argv[i], "--bills"))
            return std::max(1, std::atoi(argv[i + 1]));
    return 100000;
}

double seconds(const QElapsedTimer& timer)
{
    return timer.nsecsElapsed() / 1e9;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int count = billsAsked(argc, argv);
    // Declared ahead of everything that keeps files in it, so it is destroyed after them: the
    // floor has closed its database by the time the folder is removed.
    QTemporaryDir folder;
    Clock& clock = Clock::system();

    ServedOnThread served;
    const NetworkClient client(served.served().origin(), folder.path(), served.idTokenFor("u1", "u1@quelmo.test"));
    MemoryKeyValueStore device;
    FakeSignedInUser user;
    AppContext::Parts parts{clock, device, DeploymentSettings::load({})};
    parts.cloudDatabase = client.engine;
    AppContext context(std::move(parts));
    // The context is given a pointer to user, which is declared earlier and therefore outlives it.
    // The uid is filled in only after the storage has been initialized.
    context.activeStore().setSignedInUserSource(&user);
    awaitTask(context.offlineStorage().initialize());
    user.uid = QStringLiteral("u1");
    // Two levels up from a bill's path, past its collection, lies the store's own document.
    const QString owner = DocumentPaths::parentOf(DocumentPaths::parentOf(benchBillPath(0)));
    awaitTask(client.database.doc(owner).set({{"shopName", "Spice"}, {"ownerUid", "u1"}}));
    context.activeStore().setChosenStoreId(QStringLiteral("u1"));

    // A day in the middle of the span and the thirty days around it, in local time.
    const QDate first = QDateTime::fromMSecsSinceEpoch(BenchBill::startMicros / 1000).date();
    const QDateTime day(first.addDays(spanDays / 2), QTime(0, 0));
    // The month runs from day 45 to day 75 of the 120 and the day is day 60, so both lie well
    // inside the seeded span.
    const QList<Period> periods{{"day", day, day.addDays(1)}, {"month", day.addDays(-15), day.addDays(15)}};

    QElapsedTimer timer;
    timer.start();
    FloorStore floor(folder.path() + "/floor.sqlite");
    floor.fill(count);
    // Rounded down: 100,000 bills give about 833 a day and 25,000 in the month.
    std::printf("%d bills over %d days, %d expenses; a day holds about %d bills, the month about %d\n", count,
                spanDays, spanDays * expensesPerDay, count / spanDays, count * 30 / spanDays);
    std::printf("floor table filled in %.1f s\n", seconds(timer));

    timer.restart();
    seed(client.database, context.activeStore().basePath(), count);
    std::printf("cloud client seeded in %.1f s over the local cloud (batches of 500, acknowledged by the store of record)\n", seconds(timer));
    std::fflush(stdout);
    benchReports("cloud", context, floor, periods);

    context.database().beginDemo();
    timer.restart();
    // Database and store path are asked of the context again after beginDemo, not taken from
    // client, so the bills go where the context now points. The floor needs no refilling, as the
    // count is the same.
    seed(context.database().database(), context.activeStore().basePath(), count);
    std::printf("demo engine seeded in %.1f s\n", seconds(timer));
    std::fflush(stdout);
    benchReports("demo", context, floor, periods);
    return 0;
}
