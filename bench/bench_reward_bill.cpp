// A "saveRewardBill" round trip on the local cloud as the till makes it (CloudFunctionHelper,
// checked ID token, the owner's store): one bill with an offer and an enrolled guest, each bill
// a new id, so every round reads the offer, the guest and the programme and commits the bill,
// the offer's use and the points. Beside it, a bare function round trip from the same run.
// Prints median and p99 in milliseconds.
#include "plugins/authentication/cloud_identity_client.h"
#include "network_http_client.h"
#include "ping_function.h"
#include "round_figures.h"
#include "server/local_cloud.h"
#include "store/document_store_thread.h"

#include "core/data/app_database.h"
#include "core/services/cloud_function_helper.h"
#include "core/utils/clock.h"
#include "domain/functions/function_contract.h"
#include "support/database_test_support.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

// Puts a figure and its floor from the same run on one line. The closing factor divides the
// medians alone, so one slow round that lifts a p99 leaves it as it was.
void print(const char* what, RoundFigures ours, const char* floorName, RoundFigures floor)
{
    std::printf("%-28s median %8.3f ms  p99 %8.3f ms | %-22s median %8.3f ms  p99 %8.3f ms | x%.2f\n", what,
                ours.median, ours.p99, floorName, floor.median, floor.p99, ours.median / floor.median);
}

// The amounts agree with the seeded offer: 3 × 200 = 600 subtotal, 10 percent off is 60, total
// 540, paid in full. Only the id and bill number vary, so 7 gives bench_bill_7 and 1007. Change a
// price, the quantity or the offer and the totals here must follow.
QVariantMap rewardBill(int number)
{
    return {{"id", QStringLiteral("bench_bill_%1").arg(number)},
            {"billNumber", 1000 + number},
            {"items", QVariantList{QVariantMap{{"productId", "p1"}, {"name", "Thali"}, {"price", 200.0}, {"quantity", 3}}}},
            {"total", 540.0},
            {"subtotal", 600.0},
            {"discount", 60.0},
            {"couponId", "offer_10"},
            {"couponCode", "TEN"},
            {"paymentMethod", "cash"},
            {"customerId", "guest_1"},
            {"customerName", "Asha"},
            {"receivedAmount", 540.0},
            {"createdAt", "2026-03-01T12:00:00.000"},
            {"date", "2026-03-01"}};
}

}

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const int rounds = 200;

    // Declared before the cloud, so it is destroyed after it: the folder holds the cloud's data
    // and the session file.
    QTemporaryDir folder;
    LocalCloud cloud({folder.path(), 0, QStringLiteral("asia-south1")}, Clock::system());
    addPing(cloud);
    cloud.start();
    NetworkHttpClient http;

    CloudIdentityClient identity({cloud.origin(), cloud.webApiKey(), folder.filePath("session.json")}, http,
                                 Clock::system());
    const QString store = awaitTask(identity.createUserWithEmailAndPassword("owner@example.com", "bench-pass-1")).uid;
    // Writes straight into the cloud's store under the owner's uid, with no function call between,
    // and waits for each commit, so the seeds are in place before the first bill.
    const auto put = [&](const QString& path, const QVariantMap& data) {
        CommitRequest request;
        request.writes = {WriteOperation::set(QStringLiteral("users/%1/%2").arg(store, path), data, {})};
        awaitTask(cloud.store()->commit(request));
    };
    // The ids guest_1 and offer_10 below are the ones rewardBill names, and the offer's minimum of
    // 500 lies under the bill's subtotal of 600.
    put("loyaltySettings/program", {{"enabled", true}, {"spendPerPoint", 100.0}, {"pointValue", 1.0},
                                    {"minimumRedeemPoints", qint64(10)}, {"maximumRedeemPercent", 20.0}});
    put("loyaltyCustomers/guest_1", {{"points", qint64(200)}, {"lifetimeSpend", 0.0}, {"visits", qint64(0)}});
    put("customers/guest_1", {{"name", "Asha"}, {"phone", "9876543210"}, {"balance", 0.0}});
    put("coupons/offer_10", {{"code", "TEN"}, {"type", "percentage"}, {"value", 10.0}, {"minOrderAmount", 500.0},
                             {"usedCount", qint64(0)}, {"isActive", true}});

    AppDatabase database(Clock::system(), nullptr);
    const CloudFunctionHelper functions(
        database, CloudFunctionHelper::overHttp(http, &identity, cloud.origin() + "/functions/asia-south1"),
        Clock::system());

    // Shared by the warm-up and the measured rounds and never reset: the warm-up takes bills 1 to
    // 20 and measuring goes on from 21, so no id comes twice.
    int bills = 0;
    const auto saveOnce = [&] {
        const QVariantMap reply = awaitTask(functions.call(
            CloudFunctions::saveRewardBill, {{"storeId", store}, {"bill", rewardBill(++bills)}, {"creditAmount", 0.0}}));
        // A refused bill would otherwise be timed as if it had been saved.
        if (!reply.value("success").toBool())
            std::abort();
    };
    // Warms both calls equally, outside the figures.
    for (int i = 0; i < 20; ++i) {
        saveOnce();
        awaitTask(functions.call({"ping", {}, {}}));
    }
    // Goes through the same helper, client and identity as the bill, so the gap between the two
    // figures is the work of saving.
    const RoundFigures bare = measureRounds(rounds, [&] { awaitTask(functions.call({"ping", {}, {}})); });
    const RoundFigures saved = measureRounds(rounds, saveOnce);
    print("saveRewardBill round trip", saved, "bare function", bare);
    return 0;
}
