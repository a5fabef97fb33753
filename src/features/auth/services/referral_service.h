#pragma once
#include <QCoroTask>
#include <QString>
#include <functional>

class AppDatabase;
class Clipboard;
struct DeploymentSettings;
class IdentityService;
class ShareSheet;

// The signed-in owner's referral code for inviting other restaurants, kept on their own profile
// (users/{uid}) and claimed in referral_codes/{code}, so that no two owners hold one code; the
// invitation's share; and the count of their rewarded referrals. Reads and writes go to the
// database in use (the demo's during a demo); failures reach the caller.
class ReferralService
{
public:
    struct Sharing
    {
        ShareSheet* sheet = nullptr;
        Clipboard* clipboard = nullptr;
    };
    ReferralService(const AppDatabase& database, IdentityService* identity, const DeploymentSettings& deployment,
                    Sharing sharing);

    // "referralCode" of users/{uid}; the first time, a new code claimed in referral_codes and
    // merged into the profile in one transaction, another number drawn while a code is taken.
    // Empty when nobody is signed in, without a read.
    QCoro::Task<QString> getOrCreateCode() const;
    // The first four characters of the uid in capitals (what it has when shorter) and the
    // number, below 9999, in four digits.
    static QString newCode(const QString& uid, quint32 number);

    // "Try Quelmo Direvoridav for your shop! Use my referral code …" with the sign-up link,
    // through the share sheet, else the clipboard: true when it was copied there.
    QCoro::Task<bool> share(QString code) const;
    QString shareText(const QString& code) const;
    static QString shareSubject(const QString& code);

    // The rewarded referrals of the signed-in owner; 0 when nobody is signed in, without a read.
    QCoro::Task<qint64> getReferralCount() const;

    // Where new numbers come from; tests fix it to make codes collide.
    void setNumbers(std::function<quint32()> numbers) { m_numbers = std::move(numbers); }

private:
    const AppDatabase& m_database;
    IdentityService* m_identity;
    const DeploymentSettings& m_deployment;
    Sharing m_sharing;
    std::function<quint32()> m_numbers;
};
