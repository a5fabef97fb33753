/*
 * Runs the demo menu page on a database of its own. Attaching creates that database from the
 * service set's clock and seeds it at once: the store document and the products go in as one list
 * of writes, and the status moves from Loading to Ready or Failed with the outcome. Retry repeats
 * only the seeding, on the same database, which the destructor closes.
 */
#include "features/menu/screens/demo_customer_menu_screen_model.h"

#include "core/data/db/database.h"
#include "core/data/db/write_batch.h"
#include "core/data/demo/local_demo_database.h"
#include "core/data/demo/seed/restaurant_demo_seed.h"
#include "core/modules/service_set.h"
#include "core/utils/clock.h"
#include "domain/guest/guest_menu.h"

namespace {

QString storePath()
{
    return QStringLiteral("users/") + GuestMenu::demoStoreId;
}

// The store document and every menu product in the menu's order, as one batch; a second seed
// overwrites the same documents.
QList<WriteOperation> seedWrites(const QString& templateKey, const QList<ProductModel>& products)
{
    QList<WriteOperation> writes;
    writes.append(WriteOperation::set(storePath(),
                                      {{QStringLiteral("shopName"), GuestMenu::demoStoreName},
                                       {QStringLiteral("shopLogoPath"), QStringLiteral("assets/images/demo_shop_profile.png")},
                                       {QStringLiteral("isDemo"), true},
                                       {QStringLiteral("qrMenuTemplate"), templateKey}},
                                      {}));
    for (const ProductModel& product : products)
        writes.append(WriteOperation::set(storePath() + QStringLiteral("/products/") + product.id,
                                          product.toFirestore(), {}));
    return writes;
}

}  // namespace

DemoCustomerMenuScreenModel::DemoCustomerMenuScreenModel(QObject* parent) : ScreenModel(parent) {}

DemoCustomerMenuScreenModel::DemoCustomerMenuScreenModel(const ServiceSet& services, const QString& templateName,
                                                         MenuSource menu, QObject* parent)
    : ScreenModel(parent), m_templateName(templateName), m_menu(std::move(menu))
{
    attachTo(&services);
}

DemoCustomerMenuScreenModel::~DemoCustomerMenuScreenModel()
{
    // Closing is immediate: the documents go and the page's streams end with it.
    if (m_database)
        m_database->close();
}

QString DemoCustomerMenuScreenModel::restaurantName()
{
    return GuestMenu::demoStoreName;
}

QString DemoCustomerMenuScreenModel::storeId()
{
    return GuestMenu::demoStoreId;
}

void DemoCustomerMenuScreenModel::attach(const ServiceSet* services)
{
    // Returning here leaves m_database null, which is why retry and the destructor test it: after
    // this failure a retry does nothing.
    if (!services) {
        setStatus(Status::Failed, failedPrefix + QStringLiteral("No services on this page"));
        return;
    }
    Clock& clock = services->get<Clock>();
    // A menu passed to the constructor is kept. The default holds the clock by reference and reads
    // the time at each call, so a retry builds its products for the later moment.
    if (!m_menu)
        m_menu = [&clock] { return RestaurantDemoSeed::menuProducts(clock.now()); };
    m_database = LocalDemoDatabase::create(clock);
    seed();
}

void DemoCustomerMenuScreenModel::retry()
{
    if (status() == Status::Failed && m_database)
        seed();
}

void DemoCustomerMenuScreenModel::seed()
{
    // Local copies let the write step run without touching this object. The template key is fixed
    // here, so a templateName changed afterwards reaches the store document only with another
    // seed.
    const Database database(m_database);
    const QString key = templateKey();
    const MenuSource menu = m_menu;
    // Set before run, so that the Ready or Failed from its callbacks comes last.
    setStatus(Status::Loading);
    run(
        seedAction,
        [database, key, menu]() -> QCoro::Task<> { return commitWrites(database, seedWrites(key, menu())); },
        [this] { setStatus(Status::Ready); },
        [this](const QString& error) { setStatus(Status::Failed, failedPrefix + error); });
}
