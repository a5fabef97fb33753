#include "cloud_database.h"
#include "network_http_client.h"
#include "network_store_link.h"
#include "served_bookings.h"

#include "store/document_store_thread.h"

#include "app/app_context_parts.h"
#include "core/data/active_store_manager.h"
#include "core/data/db/database.h"
#include "core/data/offline_storage_service.h"
#include "core/modules/service_set.h"
#include "core/providers/provider_scope.h"
#include "core/utils/clock.h"
#include "features/khata/services/khata_service.h"
#include "support/fake_signed_in_user.h"
#include "support/memory_key_value_store.h"
#include "support/served_functions.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QRandomGenerator>
#include <QTimer>
#include <array>
#include <cstdio>

// The child of the ledger's crash tests. "write <folder> <seed> <round>": signed in as the owner
// of "users/store1" over a cloud database client whose store of record and cache are files in
// <folder>, it adds two customers, then books seeded random credits and payments on them
// through the ledger's service, three every 2 ms without waiting for one before the next (300 in all), and
// says on stdout when each is done ("done <note> <customer> <paise>", paise negative for a
// payment), until it is killed. "write <folder> <seed> <round> <origin> <token>": the same
// owner on the local cloud at <origin> with the ID token <token>, the cache in <folder>, booking
// ServedBookings' mix of credit, payments and loyalty sales. "drain <folder> [<origin> <token>]":
// waits until the writes queued in the cache reached the store of record; served, it then
// finishes the deletions the writer was stopped in and says each customer's balance ("balance <id> <paise>") and each enrolled customer's points ("points
// <id> <n>") as the cache holds them once the store confirmed them; then "drained", and it ends.
namespace {

void say(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

QCoro::Task<> book(const KhataService& khata, QString customerId, QString note, qint64 paise)
{
    if (paise > 0)
        co_await khata.addCredit(customerId, note, double(paise) / 100);
    else
        co_await khata.recordPaymentAtomic(std::nullopt, std::nullopt, customerId, note, "cash", double(-paise) / 100);
    say(QStringLiteral("done %1 %2 %3").arg(note, customerId).arg(paise));
}

QVariantMap storeRecord()
{
    return {{"shopName", "Spice Route"}, {"ownerUid", "owner1"}};
}

void startBooking(const KhataService& khata, const QStringList& customers, quint32 seed, const QString& round)
{
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [&khata, customers, random = QRandomGenerator(seed), round, step = 0]() mutable {
        for (int i = 0; i < 3 && step < 300; ++i) {
            const qint64 paise = random.bounded(1, 200000) * (random.bounded(3) == 0 ? -1 : 1);
            book(khata, customers.at(random.bounded(int(customers.size()))),
                 QStringLiteral("r%1s%2").arg(round).arg(step++), paise);
        }
    });
    timer->start(2);
}

QCoro::Task<> write(AppContext& context, FakeSignedInUser& user, const Database database, quint32 seed, QString round,
                    bool served)
{
    context.activeStore().setSignedInUserSource(&user);
    co_await context.offlineStorage().initialize();
    if (!served)
        co_await database.doc(QStringLiteral("users/store1")).set(storeRecord(), SetOptions::merged());
    user.uid = QStringLiteral("owner1");
    context.activeStore().setChosenStoreId(QStringLiteral("store1"));
    context.syncScopeKeys();
    context.providers().setKeys({QStringLiteral("store1"), QStringLiteral("owner1"), 0});
    if (served) {
        (new ServedBookings(context, seed, round, 300))->start();
        co_return;
    }
    const KhataService& khata = context.services().get<const KhataService>();
    QStringList customers;
    for (int i = 0; i < 2; ++i) {
        CustomerModel customer;
        customer.name = QStringLiteral("Guest %1-%2").arg(round).arg(i);
        customer.phone = QStringLiteral("9%1%2").arg(round).arg(i, 8, 10, QLatin1Char('0'));
        customers.append(co_await khata.addCustomer(customer));
    }
    startBooking(khata, customers, seed, round);
}

QCoro::Task<> drain(const Database database)
{
    co_await database.waitForPendingWrites();
    say("drained");
    qApp->quit();
}

// Says what `field` holds in each document of `collection` once a snapshot of it is the store's.
// The caller holds the subscription past the run: its listener refers to it.
void sayConfirmed(const Database& database, const QString& collection, const QString& field, int* left,
                  StreamSubscription& subscription)
{
    subscription = database.collection(QStringLiteral("users/store1/") + collection)
                        .snapshots(true)
                        .listen(nullptr, [=, &subscription](const QuerySnapshot& snapshot) {
                            if (snapshot.metadata().isFromCache || snapshot.metadata().hasPendingWrites
                                || !subscription.isActive())
                                return;
                            subscription.cancel();
                            for (const DocumentSnapshot& document : snapshot.docs()) {
                                const QVariant value = document.get(field);
                                const qint64 whole =
                                    field == QLatin1String("balance") ? qRound64(value.toDouble() * 100) : value.toLongLong();
                                say(QStringLiteral("%1 %2 %3").arg(field, document.id()).arg(whole));
                            }
                            if (--*left == 0) {
                                say("drained");
                                qApp->quit();
                            }
                        });
}

// As a till started again on the cache would: the writes left queued go first, then the
// deletions the writer was stopped in are finished.
QCoro::Task<> drainServed(AppContext& context, FakeSignedInUser& user, const Database database,
                          std::array<StreamSubscription, 2>& confirmations)
{
    co_await database.waitForPendingWrites();
    context.activeStore().setSignedInUserSource(&user);
    co_await context.offlineStorage().initialize();
    user.uid = QStringLiteral("owner1");
    context.activeStore().setChosenStoreId(QStringLiteral("store1"));
    co_await context.offlineStorage().finishCustomerDeletions();
    co_await database.waitForPendingWrites();
    static int left = 2;
    sayConfirmed(database, QStringLiteral("customers"), QStringLiteral("balance"), &left, confirmations[0]);
    sayConfirmed(database, QStringLiteral("loyaltyCustomers"), QStringLiteral("points"), &left, confirmations[1]);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const bool draining = arguments.value(1) == QLatin1String("drain");
    const QString folder = arguments.value(2);
    const QUrl origin(arguments.value(draining ? 3 : 5));
    const QString token = arguments.value(draining ? 4 : 6);
    NetworkHttpClient http;
    std::shared_ptr<RemoteStore> store;
    if (origin.isEmpty())
        store = std::make_shared<DocumentStoreThread>(folder + "/store.sqlite", Clock::system());
    else
        store = std::make_shared<NetworkStoreLink>(
            origin, http, [token]() -> QCoro::Task<std::optional<QString>> { co_return token; }, Clock::system());
    const auto client = CloudDatabase::open(folder + "/cache.sqlite", store, Clock::system());
    if (draining && origin.isEmpty()) {
        drain(Database(client));
        return app.exec();
    }
    MemoryKeyValueStore device;
    FakeSignedInUser user;
    AppContext::Parts parts{Clock::system(), device, DeploymentSettings::load({})};
    parts.cloudDatabase = client;
    if (!origin.isEmpty())
        parts.cloudFunctions = servedFunctions(http, origin, token);
    AppContext context(std::move(parts));
    if (draining) {
        std::array<StreamSubscription, 2> confirmations;
        drainServed(context, user, Database(client), confirmations);
        return app.exec();
    }
    write(context, user, Database(client), arguments.value(3).toUInt(), arguments.value(4), !origin.isEmpty());
    return app.exec();
}
