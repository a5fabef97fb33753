#pragma once
#include <QCoroTask>
#include <QString>

class AppDatabase;
class IdentityService;

// The signed-in user's referral code, kept on their own profile. Only the part the sign-in
// needs: the code made once, the first time it is asked for.
class ReferralService
{
public:
    ReferralService(const AppDatabase& database, IdentityService* identity);

    // "referralCode" of users/{uid}; when there is none, the first four characters of the uid in
    // capitals and a random number below 9999 in four digits, merged into the profile. Empty
    // when nobody is signed in; a failure reaches the caller.
    QCoro::Task<QString> getOrCreateCode() const;
    static QString newCode(const QString& uid, quint32 number);

private:
    const AppDatabase& m_database;
    IdentityService* m_identity;
};
