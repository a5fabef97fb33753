// The error page's three reads over 20,000 error entries in 30 days: the newest 100 in groups,
// the daily counts (one count per day) and the health summary, each through its operator
// function on the local cloud's function host (HTTP, the ID token, the operator gate) beside
// the same queries on the store of record alone, one round of each in turn. Prints median and
// p99 in milliseconds.
#include "round_figures.h"
#include "operator_client.h"

#include "core/services/diagnostics/error_fingerprint.h"
#include "domain/functions/function_contract.h"
#include "functions/operator/monitoring_functions.h"
#include "store/document_store_thread.h"

#include <QCoreApplication>

#include <cstdlib>

namespace {

constexpr int entryCount = 20000;
constexpr int distinctErrors = 40;

// Entries spread evenly over the last 30 days, of 40 messages across three platforms.
void fillEntries(LocalCloud& cloud)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const qint64 span = 30LL * 24 * 3600 * 1000 - 60000;
    const QStringList platforms{"android", "web", "windows"};
    CommitRequest request;
    for (int i = 0; i < entryCount; ++i) {
        const QString message = QStringLiteral("Failure kind %1 at step %2").arg(i % distinctErrors).arg(i);
        const QVariantMap entry{{"message", message},
                                {"errorHash", errorFingerprint(QStringLiteral("Failure kind %1").arg(i % distinctErrors))},
                                {"timestamp", QVariant::fromValue(Timestamp::fromMilliseconds(now - span * i / entryCount))},
                                {"platform", platforms.at(i % 3)},
                                {"severity", i % 7 == 0 ? QStringLiteral("critical") : QStringLiteral("error")},
                                {"userId", QStringLiteral("user_%1").arg(i % 300)},
                                {"resolved", false}};
        request.writes.append(WriteOperation::set(QStringLiteral("error_logs/e%1").arg(i, 5, 10, QLatin1Char('0')), entry, {}));
        if (request.writes.size() == 500 || i == entryCount - 1) {
            awaitTask(cloud.store()->commit(request));
            request = {};
        }
    }
}

}

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);

    QTemporaryDir folder;
    LocalCloud cloud(OperatorFixture::options(folder.path()), Clock::system());
    OperatorFixture::prepare(cloud);
    cloud.start();
    fillEntries(cloud);
    const OperatorClient client(cloud, folder.filePath("session.json"));
    RemoteStore& store = *cloud.store();
    const Clock& clock = Clock::system();

    // Both paths count every entry; warm them first.
    qint64 counted = 0;
    for (const QVariant& day : awaitTask(client.functions.call(CloudFunctions::getDailyErrorCounts)).value("days").toList())
        counted += day.toMap().value("count").toLongLong();
    if (counted != entryCount) {
        std::fprintf(stderr, "the daily counts found %lld of %d entries\n", qlonglong(counted), entryCount);
        return EXIT_FAILURE;
    }
    std::printf("error monitor: %d entries in 30 days, %d distinct errors\n", entryCount, distinctErrors);
    // The daily counts are 31 queries a round, so they get fewer rounds (their p99 is their slowest).
    const std::tuple<const char*, int, CallableFunction, QCoro::Task<QJsonValue> (*)(RemoteStore&, const Clock&)> reads[] = {
        {"grouped errors (newest 100)", 30, CloudFunctions::getGroupedErrors, &MonitoringFunctions::readGroups},
        {"daily counts (31 counts)", 10, CloudFunctions::getDailyErrorCounts, &MonitoringFunctions::readDays},
        {"health summary (24 h)", 30, CloudFunctions::getHealthSummary, &MonitoringFunctions::readHealth}};
    for (const auto& [what, rounds, function, onStore] : reads) {
        const auto [called, alone] = measureInTurn(
            rounds, [&] { awaitTask(client.functions.call(function)); }, [&] { awaitTask(onStore(store, clock)); });
        std::printf("%s\n", what);
        printFigures("  through its function (function host)", called);
        printFigures("  the same queries on the store alone", alone);
        std::printf("  function host over the store alone: x%.2f (median)\n", called.median / alone.median);
    }
    return 0;
}
