/*
 * Gives the storage code one place to reach the device store, clock, database and active store,
 * and forwards its counts and sync reports to services that may be unset. Path, demo state and
 * database are asked for on each call and not kept, so code that awaits must take its own copy if
 * it needs one store throughout.
 */
#include "core/data/storage/storage_context.h"

#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "core/data/write_wait.h"
#include "core/platform/key_value_store.h"

#include <QDebug>
#include <stdexcept>

using namespace std::chrono_literals;

namespace {
constexpr auto saleWriteLimit = 8s;
}

StorageContext::StorageContext(KeyValueStore& device, Clock& clock, const AppDatabase& database,
                               const ActiveStoreManager& activeStore, QObject* parent)
    : QObject(parent),
      m_device(device),
      m_clock(clock),
      m_database(database),
      m_activeStore(activeStore)
{}

QString StorageContext::basePath() const
{
    return m_activeStore.basePath();
}

bool StorageContext::demoActive() const
{
    return m_database.isDemo();
}

Database StorageContext::database() const
{
    return m_database.database();
}

QCoro::Task<> StorageContext::openDevice()
{
    if (m_device.isOpen())
        co_return;
    co_await m_device.open();
    qDebug().noquote() << "✅ OfflineStorageService initialized (Firestore-based)";
}

QString StorageContext::storeForWrite(const QString& notDone) const
{
    const QString path = basePath();
    if (path.isEmpty())
        throw noStore(notDone);
    return path;
}

std::runtime_error StorageContext::noStore(const QString& notDone)
{
    return std::runtime_error(QStringLiteral("No store is open, so %1.").arg(notDone).toStdString());
}

void StorageContext::count(const std::function<void()>& counter)
{
    // A counter that was not set is an empty function, and calling it would throw.
    if (counter)
        counter();
}

bool StorageContext::isOffline() const
{
    // With no connectivity service, or one already destroyed, the answer is online, so sale writes
    // wait up to their limit.
    return m_collaborators.connectivity && m_collaborators.connectivity->isOffline();
}

void StorageContext::reportSync(const QString& collection, const QuerySnapshot& snapshot) const
{
    if (m_collaborators.syncStatus)
        m_collaborators.syncStatus->reportSnapshot(collection, snapshot);
}

QCoro::Task<> StorageContext::awaitSaleWrite(QCoro::Task<> write, QStringList paths, const QString& timeoutLine,
                                             std::function<void()> afterRefusal)
{
    WriteWait wait;
    wait.offline = isOffline();
    wait.limit = saleWriteLimit;
    wait.clock = &m_clock;
    wait.timeoutLine = timeoutLine;
    // This handler may run long after the caller has gone on, so it owns copies of the paths and
    // of afterRefusal and checks that the context still exists.
    wait.onLateFailure = [self = QPointer<StorageContext>(this), paths,
                          afterRefusal = std::move(afterRefusal)](const QString& error) {
        if (!self)
            return;
        if (afterRefusal)
            afterRefusal();
        // An engine with sync events reports its refusals to the sync status itself.
        const Database db = self->database();
        // Skipping the report for a database with sync events keeps one refusal from being
        // reported twice; afterRefusal has run in either case.
        if (self->m_collaborators.syncStatus && !(db.isValid() && db.syncEvents()))
            self->m_collaborators.syncStatus->reportRejectedWrite(paths, error);
    };
    co_await awaitWrite(std::move(write), std::move(wait));
}
