#include "core/data/app_database.h"

#include "core/data/db/database_error.h"
#include "core/data/demo/local_demo_database.h"

AppDatabase::AppDatabase(Clock& clock, std::shared_ptr<DatabaseEngine> cloud)
    : m_clock(clock), m_cloud(std::move(cloud))
{
}

AppDatabase::~AppDatabase()
{
    // A write still queued may hold the demo database past its owner, and the clock it stamps
    // with goes with the owner: once closed, the write fails instead of reading it.
    if (m_demo)
        m_demo->close();
}

Database AppDatabase::database() const
{
    if (m_demo)
        return Database(m_demo);
    return Database(m_cloud);
}

std::shared_ptr<LocalDemoDatabase> AppDatabase::beginDemo()
{
    if (m_demo)
        throw DatabaseError::state(QStringLiteral("A demo session is already active."));
    m_demo = LocalDemoDatabase::create(m_clock);
    return m_demo;
}

void AppDatabase::endDemo()
{
    std::shared_ptr<LocalDemoDatabase> ending = std::move(m_demo);
    if (!ending)
        return;
    // The close finishes on its own; the task keeps the database alive until then.
    [](std::shared_ptr<LocalDemoDatabase> database) -> QCoro::Task<> {
        co_await database->close();
    }(std::move(ending));
}

void AppDatabase::requireLive(const QString& action) const
{
    if (m_demo)
        throw DatabaseError::state(action + QStringLiteral(" is unavailable in the local demo. No external request was sent."));
}
