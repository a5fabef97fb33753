#pragma once
#include <QCoroTask>
#include <QObject>
#include <QVariantMap>
#include <optional>

#include "core/data/db/timestamp.h"

class AppDatabase;
class Clock;
class IdentityService;

// How long each start took, one `app_health` record per start with a user signed in.
class AppHealthService : public QObject
{
    Q_OBJECT
public:
    AppHealthService(const AppDatabase& database, Clock& clock, QObject* parent = nullptr);

    void setIdentity(IdentityService* identity) { m_identity = identity; }
    void setAppVersion(const QString& version) { m_appVersion = version; }

    // Notes now as the process start.
    void markAppStart();
    // Once per run: writes the start record when a user is signed in; failures are ignored.
    QCoro::Task<> initialize();

private:
    QCoro::Task<> logStartupMetrics(qint64 startupMs);

    const AppDatabase& m_database;
    Clock& m_clock;
    IdentityService* m_identity = nullptr;
    QString m_appVersion;
    std::optional<Timestamp> m_processStart;
    bool m_started = false;
};
