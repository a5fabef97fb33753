// A composed notification to all of 10,000 store accounts: sendNotificationToAll through the
// local cloud's function host (HTTP, the ID token, the operator gate, the read of every
// account, the global record and 23 commits of at most 450 copies) beside the same copies
// committed straight to the store of record by the same fan-out, one round of each in turn.
// The function host should take at most twice as long. Prints median and p99 in milliseconds.
#include "operator_client.h"
#include "round_figures.h"
#include "store_accounts.h"

#include "core/data/app_database.h"
#include "core/data/messaging/notification_writes.h"
#include "core/services/cloud_function_helper.h"
#include "core/utils/clock.h"
#include "core/utils/identifiers.h"
#include "domain/functions/function_contract.h"
#include "store/document_store_thread.h"
#include "support/cloud_call_client.h"
#include "support/operator_fixture.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int accountCount = 10000;

QStringList accountIds()
{
    QStringList ids;
    for (int number = 1; number <= accountCount; ++number)
        ids.append(QStringLiteral("store_%1").arg(number, 5, 10, QLatin1Char('0')));
    return ids;
}

int straightToStore(RemoteStore& store)
{
    const NotificationWrites::Commit commit = [&store](QList<WriteOperation> writes) -> QCoro::Task<> {
        CommitRequest request;
        request.writes = std::move(writes);
        co_await store.commit(std::move(request));
    };
    const NotificationContent content{"Scheduled Maintenance", "Tonight from 11", "alert", "all", "owner@quelmo.example"};
    const std::function<QString()> newId = randomDocumentId;
    return awaitTask(NotificationWrites::fanOut(commit, content, randomDocumentId(), accountIds(), newId,
                                                FieldTransform::Form::Cloud));
}

void print(const char* what, RoundFigures figures)
{
    std::printf("%-44s median %9.1f ms  p99 %9.1f ms\n", what, figures.median, figures.p99);
}

}

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const int rounds = 5;

    QTemporaryDir folder;
    LocalCloud cloud(OperatorFixture::options(folder.path()), Clock::system());
    OperatorFixture::prepare(cloud);
    cloud.start();
    fillStoreAccounts(cloud, accountCount, [](int number) { return QStringLiteral("Annapurna %1").arg(number); });

    const OperatorClient client(cloud, folder.filePath("session.json"));
    const CloudFunctionHelper& functions = client.functions;
    RemoteStore& store = *cloud.store();
    const QVariantMap send{{"title", "Scheduled Maintenance"}, {"body", "Tonight from 11"}, {"type", "alert"}};

    // The operator's own profile is an account too: the function reaches one more.
    const int reached = int(awaitTask(functions.call(CloudFunctions::sendNotificationToAll, send))
                                .value(QStringLiteral("recipientCount"))
                                .toDouble());
    if (reached < accountCount || straightToStore(store) != accountCount) {
        std::fprintf(stderr, "a send did not reach the %d accounts\n", accountCount);
        return EXIT_FAILURE;
    }
    const auto [called, alone] = measureInTurn(
        rounds, [&] { awaitTask(functions.call(CloudFunctions::sendNotificationToAll, send)); },
        [&] { straightToStore(store); });
    std::printf("a send to all of %d accounts, commits of %d\n", accountCount, NotificationWrites::commitSize);
    print("sendNotificationToAll (function host)", called);
    print("the same copies straight to the store", alone);
    std::printf("function host over the store alone: x%.2f (median; floor x2.00)\n", called.median / alone.median);
    return called.median <= 2 * alone.median ? 0 : EXIT_FAILURE;
}
