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
// <folder>, it adds three customers, then books PlainBookings' seeded mix through the ledger's
// service and says on stdout when each is done ("done <note> <customer> <paise>", paise
// negative for a payment; "done correct <customer>"; "deleting <customer>" before the deletion
// and "done delete <customer>" after it), until it is killed. "write <folder> <seed> <round>
// <origin> <token>": the same owner on the local cloud at <origin> with the ID token <token>,
// the cache in <folder>, booking ServedBookings' mix of credit, payments and loyalty sales.
// "drain <folder> [<origin> <token>]": as a till started again, waits until the writes queued
// in the cache reached the store of record, finishes the deletions the writer was stopped in
// and says each customer's balance ("balance <id> <paise>") and each enrolled customer's points
// ("points <id> <n>") as the cache holds them once the store confirmed them; then "drained",
// and it ends.
namespace {

void say(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

QVariantMap storeRecord()
{
    return {{"shopName", "Spice Route"}, {"ownerUid", "owner1"}};
}

// The plain writer's seeded mix on the round's three customers: credit, payments and balance
// corrections, three started every 2 ms without waiting for one before the next, 300 in all;
// after a seeded few steps the third customer takes no more and, once nothing is on its way
// for it, is deleted.
class PlainBookings
{
public:
    PlainBookings(const KhataService& khata, QList<CustomerModel> customers, quint32 seed, QString round)
        : m_khata(khata), m_customers(std::move(customers)), m_busy(m_customers.size(), 0), m_random(seed),
          m_round(std::move(round)), m_leaveAt(10 + int(seed % 30))
    {
    }

    void start()
    {
        auto* timer = new QTimer(qApp);
        QObject::connect(timer, &QTimer::timeout, [this] { tick(); });
        timer->start(2);
    }

private:
    void tick()
    {
        const qsizetype leaving = m_customers.size() - 1;
        if (m_step >= m_leaveAt && !m_deleting && m_busy[leaving] == 0) {
            m_deleting = true;
            const QString id = m_customers.at(leaving).id;
            say(QStringLiteral("deleting ") + id);
            run(leaving, QStringLiteral("done delete ") + id, m_khata.deleteCustomer(id));
        }
        for (int i = 0; i < 3 && m_step < 300; ++i)
            bookOne(m_step++);
    }

    void bookOne(int step)
    {
        const qsizetype choices = m_step > m_leaveAt ? m_customers.size() - 1 : m_customers.size();
        const qsizetype chosen = m_random.bounded(int(choices));
        const QString id = m_customers.at(chosen).id;
        const QString note = QStringLiteral("r%1s%2").arg(m_round).arg(step);
        const int kind = m_random.bounded(10);
        if (kind == 9) {
            // The sheet opened on some balance and saved another: the difference is booked.
            CustomerModel edited = m_customers.at(chosen);
            edited.address = note;
            edited.balance = double(m_random.bounded(0, 300000)) / 100;
            const double opened = double(m_random.bounded(0, 300000)) / 100;
            run(chosen, QStringLiteral("done correct %1").arg(id), m_khata.updateCustomer(edited, opened));
            return;
        }
        const qint64 paise = m_random.bounded(1, 200000) * (kind < 3 ? -1 : 1);
        const QString done = QStringLiteral("done %1 %2 %3").arg(note, id).arg(paise);
        if (paise > 0)
            run(chosen, done, m_khata.addCredit(id, note, double(paise) / 100));
        else
            run(chosen, done,
                m_khata.recordPaymentAtomic(std::nullopt, std::nullopt, id, note, QStringLiteral("cash"), double(-paise) / 100));
    }

    // Counts the write on its way for the customer and says `done` once it is.
    QCoro::Task<> run(qsizetype customer, QString done, QCoro::Task<> write)
    {
        ++m_busy[customer];
        co_await std::move(write);
        --m_busy[customer];
        say(done);
    }

    const KhataService& m_khata;
    QList<CustomerModel> m_customers;
    QList<int> m_busy;
    QRandomGenerator m_random;
    QString m_round;
    int m_leaveAt;
    int m_step = 0;
    bool m_deleting = false;
};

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
    QList<CustomerModel> customers;
    for (int i = 0; i < 3; ++i) {
        CustomerModel customer;
        customer.name = QStringLiteral("Guest %1-%2").arg(round).arg(i);
        customer.phone = QStringLiteral("9%1%2").arg(round).arg(i, 8, 10, QLatin1Char('0'));
        customer.id = co_await khata.addCustomer(customer);
        customers.append(customer);
    }
    (new PlainBookings(khata, customers, seed, round))->start();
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
QCoro::Task<> drain(AppContext& context, FakeSignedInUser& user, const Database database,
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
    MemoryKeyValueStore device;
    FakeSignedInUser user;
    AppContext::Parts parts{Clock::system(), device, DeploymentSettings::load({})};
    parts.cloudDatabase = client;
    if (!origin.isEmpty())
        parts.cloudFunctions = servedFunctions(http, origin, token);
    AppContext context(std::move(parts));
    if (draining) {
        std::array<StreamSubscription, 2> confirmations;
        drain(context, user, Database(client), confirmations);
        return app.exec();
    }
    write(context, user, Database(client), arguments.value(3).toUInt(), arguments.value(4), !origin.isEmpty());
    return app.exec();
}
