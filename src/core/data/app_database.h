#pragma once
#include "core/data/db/database.h"

#include <QString>
#include <memory>

class Clock;
class LocalDemoDatabase;

// Which database the data layer uses: the cloud database, or the in-memory demo database
// while a demo runs. Nothing is cached: every operation asks again, so the start and end of a
// demo take effect at the next operation.
class AppDatabase
{
public:
    // `cloud` may be empty while no cloud client is set up; the database in use is then
    // invalid outside a demo.
    AppDatabase(Clock& clock, std::shared_ptr<DatabaseEngine> cloud);
    ~AppDatabase();

    // The demo database while a demo runs, else nothing.
    const std::shared_ptr<LocalDemoDatabase>& demoDatabase() const { return m_demo; }
    bool isDemo() const { return m_demo != nullptr; }
    // The database in use now.
    Database database() const;
    // The cloud client, in a demo too (its settings are the device's); invalid while none is set up.
    Database cloudDatabase() const { return Database(m_cloud); }
    // The cloud client the start has opened.
    void setCloud(std::shared_ptr<DatabaseEngine> cloud) { m_cloud = std::move(cloud); }
    Clock& clock() const { return m_clock; }

    // Throws a state error when a demo is already open; otherwise opens a new, empty one.
    std::shared_ptr<LocalDemoDatabase> beginDemo();
    // Leaves demo mode first, then starts closing the demo database without waiting.
    void endDemo();
    // Throws a state error in demo mode, so nothing reaches an outside service.
    void requireLive(const QString& action) const;

private:
    Clock& m_clock;
    std::shared_ptr<DatabaseEngine> m_cloud;
    std::shared_ptr<LocalDemoDatabase> m_demo;
};
