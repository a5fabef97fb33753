#pragma once
#include <QCoroTask>
#include <QJsonObject>
#include <QString>
#include <optional>

struct Account;

// The caller an ID token names, once its signature, audience, expiry and revocation passed.
struct VerifiedIdToken
{
    QString uid;
    QJsonObject claims;
};

// What function handlers may do with the identity service, with server authority.
class IdentityAdmin
{
public:
    virtual ~IdentityAdmin() = default;

    virtual std::optional<VerifiedIdToken> verifyIdToken(const QString& idToken) const = 0;
    // A token the app signs in with once, within 10 minutes; the claims go into its ID tokens.
    virtual QString createCustomToken(const QString& uid, const QJsonObject& developerClaims = {}) = 0;
    virtual std::optional<Account> account(const QString& uid) const = 0;
    virtual std::optional<Account> accountByEmail(const QString& email) const = 0;
    // A password account made for someone else: nobody is signed in to it. Refuses as sign-up
    // does (IdentityRefusal "EMAIL_EXISTS", "WEAK_PASSWORD ...", "INVALID_EMAIL").
    virtual QCoro::Task<Account> createAccount(QString email, QString password, QString displayName) = 0;
    // Replaces the account's custom claims; false when there is no such account.
    virtual bool setCustomClaims(const QString& uid, const QJsonObject& claims) = 0;
    virtual bool setEmailVerified(const QString& uid, bool verified) = 0;
    // The mobile number a code sent to it proved; false when there is no such account.
    virtual bool setPhoneNumber(const QString& uid, const QString& phoneNumber) = 0;
    // Disabling revokes every token of the account.
    virtual bool setDisabled(const QString& uid, bool disabled) = 0;
    virtual bool deleteAccount(const QString& uid) = 0;
};
