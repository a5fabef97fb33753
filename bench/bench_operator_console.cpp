// The operator console's store-account search at scale: a query that 3 of 10,000 accounts match,
// read in pages of 25 to the end as the users list asks for them, through getAllUsers on the
// local cloud's function host (HTTP, the ID token, the operator gate) beside the same reads run
// on the store of record alone, one round of each in turn; and, for scale, one read of every
// account. Prints median and p99 in milliseconds.
#include "operator_client.h"
#include "round_figures.h"
#include "store_accounts.h"
#include "server/local_cloud.h"

#include "core/data/app_database.h"
#include "core/services/cloud_function_helper.h"
#include "core/utils/clock.h"
#include "domain/functions/function_contract.h"
#include "functions/operator/store_account_reads.h"
#include "store/document_store_thread.h"
#include "support/cloud_call_client.h"
#include "support/database_test_support.h"
#include "support/operator_fixture.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int accountCount = 10000;
constexpr int pageSize = 25;
const QString query = QStringLiteral("zafrani");

// The 3 that match sit at the start, middle and end.
void fillAccounts(LocalCloud& cloud)
{
    fillStoreAccounts(cloud, accountCount, [](int number) {
        const bool matching = number == 1 || number == accountCount / 2 || number == accountCount;
        return matching ? QStringLiteral("Zafrani Darbar %1").arg(number) : QStringLiteral("Annapurna %1").arg(number);
    });
}

// One search from the first page to the last; gives the matches found.
int throughFunctions(const CloudFunctionHelper& functions)
{
    int found = 0;
    QString cursor;
    for (bool more = true; more;) {
        QVariantMap data{{"limit", pageSize}, {"searchQuery", query}};
        if (!cursor.isEmpty())
            data.insert(QStringLiteral("startAfter"), cursor);
        const QVariantMap reply = awaitTask(functions.call(CloudFunctions::getAllUsers, data));
        found += reply.value(QStringLiteral("users")).toList().size();
        cursor = reply.value(QStringLiteral("cursor")).toString();
        more = reply.value(QStringLiteral("hasMore")).toBool();
    }
    return found;
}

int onStore(RemoteStore& store)
{
    int found = 0;
    QString cursor;
    for (bool more = true; more;) {
        const StoreAccountReads::Page page = awaitTask(StoreAccountReads::search(store, pageSize, cursor, query));
        found += int(page.users.size());
        cursor = page.cursor;
        more = page.hasMore;
    }
    return found;
}

}

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const int rounds = 60;

    QTemporaryDir folder;
    LocalCloud cloud(OperatorFixture::options(folder.path()), Clock::system());
    OperatorFixture::prepare(cloud);
    cloud.start();
    fillAccounts(cloud);

    const OperatorClient client(cloud, folder.filePath("session.json"));
    const CloudFunctionHelper& functions = client.functions;
    RemoteStore& store = *cloud.store();

    // Both paths must find the same 3; warm them first.
    for (int i = 0; i < 3; ++i) {
        if (throughFunctions(functions) != 3 || onStore(store) != 3) {
            std::fprintf(stderr, "the search did not find the 3 matching accounts\n");
            return EXIT_FAILURE;
        }
    }
    const auto [called, alone] = measureInTurn(rounds, [&] { throughFunctions(functions); }, [&] { onStore(store); });
    std::printf("search \"%s\": 3 of %d accounts, pages of %d to the end\n", qPrintable(query), accountCount, pageSize);
    printFigures("through getAllUsers (function host)", called);
    printFigures("store of record alone", alone);
    std::printf("function host over the store alone: x%.2f (median)\n", called.median / alone.median);
    // Where the time goes: the search reads 25 at a time; one read of every account, for scale.
    QuerySpec everyAccount;
    everyAccount.path = QStringLiteral("users");
    everyAccount.orderings = {FieldOrdering{FieldPath(QStringLiteral("createdAt")), true}};
    printFigures("one read of every account (store)", measureRounds(rounds, [&] { awaitTask(store.runQuery(everyAccount)); }));
    return 0;
}
