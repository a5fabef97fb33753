#pragma once
#include <QCoroTask>
#include <QObject>
#include <QString>

class ActiveStoreManager;
class AppDatabase;
class ErrorLoggingService;
class IdentityService;

// Stamps the signed-in user's own document with the last activity: at start, every 300
// seconds while the shell shows, and after bills made from orders or imports. Nothing is
// stamped during a demo.
class UserMetricsService : public QObject
{
    Q_OBJECT
public:
    UserMetricsService(const AppDatabase& database, const ActiveStoreManager& activeStore, ErrorLoggingService& errorLog,
                       QObject* parent = nullptr);

    void setIdentity(IdentityService* identity) { m_identity = identity; }
    // Reads the installed version and build number into the version text.
    QCoro::Task<> initialize();
    QCoro::Task<> trackActivity();
    // "version+build"; the build's own until initialize reads it again.
    QString versionText() const { return m_versionText; }

private:
    const AppDatabase& m_database;
    const ActiveStoreManager& m_activeStore;
    ErrorLoggingService& m_errorLog;
    IdentityService* m_identity = nullptr;
    QString m_versionText;
};
