// The demo engine against the plain full scan it replaces: one map of every document, read
// whole for each query and each stream a commit touches, deep-copying every document of the
// collection before filtering. Both sides give identical results; each figure is printed beside
// its peer's, measured in the same run, and the medians are printed last beside their targets.
#include "core/data/db/database.h"
#include "core/data/db/values.h"
#include "core/data/db/document_paths.h"
#include "core/data/db/query_reader.h"
#include "core/data/demo/local_demo_database.h"
#include "core/data/demo/seed/restaurant_demo_seed.h"
#include "core/utils/clock.h"
#include "features/permissions/services/demo_staff_link_service.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMap>
#include <cstdio>
#include <unistd.h>
#include <map>
#include <benchmark/benchmark.h>

namespace {

// Runs three workloads twice, once on LocalDemoDatabase and once on FullScanStore, with both
// filled from the one cached seed. Queries and commits on the engine are coroutines, which
// resultOf and runToEnd drive to their end with a local event loop, so the application object must
// exist first. The full-scan side still makes an engine, for building queries and the references
// inside snapshots, but reads its documents from its own map. MedianReporter collects the medians
// by function name while the benchmarks run, and printSummary looks them up by those same names.
const QString billsPath = QStringLiteral("users/demo_restaurant/bills");

const SeedDocuments& seed()
{
    // Built on the first call and kept, so both sides load identical documents. The dates in it
    // come from the clock at that moment.
    static const SeedDocuments documents = [] {
        QStringList pins;
        for (int i = 0; i < 30; ++i)
            pins.append(QStringLiteral("bench-pin-%1").arg(i));
        return RestaurantDemoSeed::documents(Clock::system().now(), QTimeZone::systemTimeZone(), pins,
                                             &DemoStaffLinkService::seededMember);
    }();
    return documents;
}

// The bills of the last 105 days, newest first, 50 of them.
Query billsQuery(const Database& db)
{
    // Read once, so both bounds are measured from the same instant. The range takes in a bill
    // exactly 105 days old and leaves out one stamped at this very moment.
    const qint64 now = Clock::system().now().microsecondsSinceEpoch();
    const qint64 day = Q_INT64_C(86400000000);
    return db.collection(billsPath)
        .where("createdAt", FilterOperator::IsGreaterThanOrEqualTo,
               QVariant::fromValue(Timestamp::fromMicroseconds(now - 105 * day)))
        .where("createdAt", FilterOperator::IsLessThan, QVariant::fromValue(Timestamp::fromMicroseconds(now)))
        .orderBy("createdAt", true)
        .limit(50);
}

void runToEnd(QCoro::Task<> task)
{
    QEventLoop loop;
    bool done = false;
    // The task and references are parameters, not captures: the coroutine's frame keeps its
    // parameters, while the lambda object is gone after this statement. The references stay valid
    // because the function doesn't return before the task is finished.
    [](QCoro::Task<> t, bool& finished, QEventLoop& l) -> QCoro::Task<> {
        co_await t;
        finished = true;
        l.quit();
    }(std::move(task), done, loop);
    // A task may finish without ever suspending. quit() has then been called on a loop that isn't
    // running, which has no effect, and exec() would wait forever.
    if (!done)
        loop.exec();
}

template <typename T>
T resultOf(QCoro::Task<T> task)
{
    // Holds the value and also tells whether it has arrived, so T needs no default constructor.
    // The check before exec() is there for the same reason as in runToEnd.
    std::optional<T> result;
    QEventLoop loop;
    [](QCoro::Task<T> t, std::optional<T>& out, QEventLoop& l) -> QCoro::Task<> {
        out.emplace(co_await t);
        l.quit();
    }(std::move(task), result, loop);
    if (!result)
        loop.exec();
    return std::move(*result);
}

// The store as one map of every document path, read by a scan of all of it.
class FullScanStore
{
public:
    explicit FullScanStore(const SeedDocuments& documents)
    {
        // Paths and documents are parallel lists, matched by index.
        for (qsizetype i = 0; i < documents.size(); ++i)
            m_documents.insert(documents.paths().at(i), documents.documents().at(i));
    }

    // Stores a deep copy, and replaces the document if the path is already there.
    void put(const QString& path, const QVariantMap& data) { m_documents.insert(path, Values::copyMap(data)); }

    QuerySnapshot read(const QuerySpec& spec, const std::shared_ptr<DatabaseEngine>& engine) const
    {
        const QueryReader reader(spec);
        // A document directly in the collection has one slash more than the collection's path:
        // users/demo_restaurant/bills has 2, so its bills have 3. Deeper paths belong to
        // subcollections and are passed over.
        const qsizetype depth = spec.path.count(QLatin1Char('/')) + 1;
        QList<QueryCandidate> candidates;
        // The map is sorted by path, but the walk deliberately covers it whole, as that is the
        // cost being compared.
        for (auto it = m_documents.constBegin(); it != m_documents.constEnd(); ++it) {
            const QString& path = it.key();
            // The slash added to the prefix keeps out a collection whose name merely begins with
            // this one's.
            if (!path.startsWith(spec.path + QLatin1Char('/')) || path.count(QLatin1Char('/')) != depth)
                continue;
            candidates.append({path, Values::copyMap(it.value())});
        }
        QList<DocumentSnapshot> docs;
        for (const QueryCandidate& document : reader.read(std::move(candidates)))
            docs.append(DocumentSnapshot(DocumentReference(engine, document.path), document.data));
        return QuerySnapshot(engine, std::move(docs));
    }

private:
    QMap<QString, QVariantMap> m_documents;
};

struct Loaded
{
    // Declared before db, which is initialized from it. Members are set up in this order, and the
    // seed is loaded after both.
    std::shared_ptr<LocalDemoDatabase> engine = LocalDemoDatabase::create(Clock::system());
    Database db{engine};
    Loaded() { engine->loadSeedData(seed()); }
};

QVariantMap newBill(qint64 n)
{
    // The total fits the items: 2 at 120 and 3 at 60 make 420.
    return {{"billNumber", n}, {"total", 420.0}, {"paymentMode", "cash"},
            {"createdAt", QVariant::fromValue(Clock::system().now())},
            {"items", QVariantList{QVariantMap{{"name", "Masala Dosa"}, {"quantity", 2}, {"price", 120.0}},
                                   QVariantMap{{"name", "Filter Coffee"}, {"quantity", 3}, {"price", 60.0}}}}};
}

// (a) The bills query.
void BM_BillsQuery_Indexed(benchmark::State& state)
{
    // Loading the store and building the query come before the loop and are not timed.
    Loaded store;
    const Query query = billsQuery(store.db);
    for (auto _ : state)
        benchmark::DoNotOptimize(resultOf(query.get()));
}

void BM_BillsQuery_FullScan(benchmark::State& state)
{
    Loaded reference;
    const FullScanStore store(seed());
    const Query query = billsQuery(reference.db);
    for (auto _ : state)
        benchmark::DoNotOptimize(store.read(query.spec(), reference.engine));
}

// (b) One bill committed with five streams open on other collections and one on bills.
QList<Query> openStreamQueries(const Database& db)
{
    // The bills query comes first, followed by up to five other collections.
    QList<Query> queries{billsQuery(db)};
    QStringList others;
    for (const QString& path : seed().paths()) {
        const QString parent = DocumentPaths::parentOf(path);
        // Two slashes in the parent mean a collection one level below a document, such as
        // users/demo_restaurant/bills. Many documents share a parent, so one already taken is
        // skipped.
        if (parent != billsPath && parent.count(QLatin1Char('/')) == 2 && !others.contains(parent))
            others.append(parent);
        if (others.size() == 5)
            break;
    }
    for (const QString& path : others)
        queries.append(db.collection(path));
    return queries;
}

void BM_CommitWithStreams_Indexed(benchmark::State& state)
{
    Loaded store;
    QList<StreamSubscription> subscriptions;
    qint64 emissions = 0;
    for (const Query& query : openStreamQueries(store.db))
        subscriptions.append(query.snapshots().listen(nullptr, [&emissions](const QuerySnapshot&) { ++emissions; }));
    // Lets whatever the new subscriptions have queued be delivered before timing starts.
    QCoreApplication::processEvents();
    qint64 n = 0;
    for (auto _ : state) {
        ++n;
        // A new number makes a new path, so each pass adds a document and the store grows as the
        // benchmark runs.
        runToEnd(store.db.doc(billsPath + QStringLiteral("/bench_%1").arg(n)).set(newBill(n)));
        // Inside the timed loop, so stream work that the commit leaves on the event queue counts
        // towards its time.
        QCoreApplication::processEvents();
    }
    state.counters["emissions"] = double(emissions);
    // The callbacks hold a reference to emissions, so they are cancelled while it still exists.
    for (StreamSubscription& subscription : subscriptions)
        subscription.cancel();
}

void BM_CommitWithStreams_FullScan(benchmark::State& state)
{
    Loaded reference;
    FullScanStore store(seed());
    const QList<Query> streams = openStreamQueries(reference.db);
    qint64 n = 0;
    for (auto _ : state) {
        ++n;
        const QString path = billsPath + QStringLiteral("/bench_%1").arg(n);
        store.put(path, newBill(n));
        for (const Query& stream : streams) {
            // No stream is really open here. Reading again each query that the written path
            // concerns stands in for what its listener would be given.
            if (QueryReader(stream.spec()).contains(path))
                benchmark::DoNotOptimize(store.read(stream.spec(), reference.engine));
        }
    }
}

// (c) The whole seed loaded.
void BM_LoadSeed_Indexed(benchmark::State& state)
{
    const SeedDocuments& documents = seed();
    for (auto _ : state) {
        // The engine lives for one pass, so letting go of it is timed along with the load, as it
        // is for the temporary store on the other side.
        auto engine = LocalDemoDatabase::create(Clock::system());
        engine->loadSeedData(documents);
        benchmark::DoNotOptimize(engine);
    }
    state.counters["documents"] = double(documents.size());
}

void BM_LoadSeed_FullScan(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(FullScanStore(seed()));
}

// The repetitions are what make the library report a median, which MedianReporter depends on. The
// names must stay as printSummary spells them.
BENCHMARK(BM_BillsQuery_Indexed)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_BillsQuery_FullScan)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_CommitWithStreams_Indexed)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_CommitWithStreams_FullScan)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_LoadSeed_Indexed)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_LoadSeed_FullScan)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Keeps each benchmark's median, so the figures can be printed beside their targets.
class MedianReporter : public benchmark::ConsoleReporter
{
public:
    // Colours only on a terminal.
    MedianReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            // The function name carries no suffix for repetitions or aggregate, so a plain lookup
            // works. The time is brought from the benchmark's own unit to seconds and then to
            // microseconds: 2.5 ms becomes 0.0025 s and then 2500.
            if (run.aggregate_name == "median")
                m_microseconds[run.run_name.function_name] =
                    run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e6;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The median of the benchmark in microseconds; 0 when it did not run.
    double median(const std::string& name) const
    {
        // A lookup with find leaves the map unchanged. Benchmarks can be filtered out on the
        // command line, so a missing name is a normal case.
        const auto it = m_microseconds.find(name);
        return it == m_microseconds.end() ? 0 : it->second;
    }

private:
    std::map<std::string, double> m_microseconds;
};

void printSummary(const MedianReporter& medians)
{
    const double query = medians.median("BM_BillsQuery_Indexed");
    const double queryScan = medians.median("BM_BillsQuery_FullScan");
    const double commit = medians.median("BM_CommitWithStreams_Indexed");
    const double commitScan = medians.median("BM_CommitWithStreams_FullScan");
    const double load = medians.median("BM_LoadSeed_Indexed");
    const double loadScan = medians.median("BM_LoadSeed_FullScan");
    std::printf("\nMedians beside their targets:\n");
    // Both medians are needed, as one divides the other. With 50 us against 2000 us the line shows
    // 1/40, and 50 times 20 is below 2000, so the target is met.
    if (query > 0 && queryScan > 0)
        std::printf("(a) bills query: %.1f us, full scan %.1f us: 1/%.0f of the scan (target: under 1/20) %s\n", query,
                    queryScan, queryScan / query, query * 20 < queryScan ? "met" : "MISSED");
    if (commit > 0)
        std::printf("(b) commit with 6 open streams: %.1f us (target: under 1000 us) %s; full scan %.1f us\n", commit,
                    commit < 1000 ? "met" : "MISSED", commitScan);
    if (load > 0)
        std::printf("(c) seed load: %.1f ms, full-scan store %.1f ms\n", load / 1000, loadScan / 1000);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The first use of the seed, so it is built here and not within a benchmark.
    qInfo().noquote() << "Demo seed:" << seed().size() << "documents";
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    printSummary(reporter);
    return 0;
}
