#pragma once
#include "core/services/diagnostics/user_usage.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QVariantMap>
#include <memory>
#include <optional>

#include "core/data/db/timestamp.h"

class AppDatabase;
class Clock;
class ClockAlarm;
class IdentityService;
struct DeploymentSettings;

// The signed-in user's database reads, writes and deletes and uploaded bytes, counted in memory
// and added to `user_usage/{uid}` as increments: 10 seconds after the first counted operation,
// then at the first operation 30 seconds after the last flush or once reads, writes and deletes
// reach 50. Nothing is counted during a demo.
class UserUsageService : public QObject
{
    Q_OBJECT
public:
    static constexpr int operationsPerFlush = 50;

    UserUsageService(const AppDatabase& database, Clock& clock, const DeploymentSettings& deployment,
                     QObject* parent = nullptr);
    ~UserUsageService() override;

    void setIdentity(IdentityService* identity) { m_identity = identity; }

    void trackRead(int count = 1);
    void trackWrite(int count = 1);
    void trackDelete();
    void trackStorageUpload(qint64 bytes);

private:
    void maybeFlush();
    QCoro::Task<> flushUsage();

    const AppDatabase& m_database;
    Clock& m_clock;
    const DeploymentSettings& m_deployment;
    IdentityService* m_identity = nullptr;
    qint64 m_reads = 0;
    qint64 m_writes = 0;
    qint64 m_deletes = 0;
    qint64 m_uploadBytes = 0;
    std::optional<Timestamp> m_flushStamp;
    std::unique_ptr<ClockAlarm> m_firstFlush;
};
