#pragma once
#include <QCoroTask>
#include <QString>

class AppDatabase;

// Where a mobile build registers its push-messaging token. The desktop has no push messaging:
// outside a demo both do nothing, during one they say they pause.
class FCMTokenService
{
public:
    explicit FCMTokenService(const AppDatabase& database);

    QCoro::Task<> initAndSaveToken(QString userId) const;
    QCoro::Task<> removeToken(QString userId) const;

private:
    const AppDatabase& m_database;
};
