#pragma once
#include "identity/account_store.h"
#include "identity/identity_admin.h"
#include "identity/token_signer.h"

#include <QCoroTask>
#include <QHash>
#include <QJsonObject>
#include <QMutex>
#include <functional>
#include <optional>

class Clock;
class Outbox;

struct IssuedTokens
{
    QString idToken;
    QString refreshToken;
    int expiresIn = 0;    // seconds
    Account account;
};

// The identity service of the local cloud: accounts with argon2id passwords, ID tokens (JWT,
// Ed25519, 1 hour), refresh tokens kept as digests, single-use custom tokens (10 minutes) and
// one-time codes (1 hour) whose links go to the outbox. Every refusal is an IdentityRefusal with
// the service's message; nothing is changed by a refused request. Used from one thread.
class LocalIdentity final : public IdentityAdmin
{
public:
    struct Options
    {
        QString folder;       // the cloud's folder: accounts and key files live here
        QString projectId;
        QString webApiKey;    // empty: the one kept in the folder, made at the first start
        std::function<QString()> origin;   // the address the links it sends name, asked at each
    };

    static constexpr int idTokenSeconds = 3600;
    static constexpr int customTokenSeconds = 600;
    static constexpr int oobCodeSeconds = 3600;
    // Password failures are counted per account and client address: from the fifth within the
    // window, that address waits a second before its next try, twice as long after each further
    // failure, up to about a minute. Other addresses, the owner's among them, are not held up.
    static constexpr int failureLimit = 5;
    static constexpr int failureWindowSeconds = 15 * 60;
    static constexpr int longestWaitDoublings = 6;

    LocalIdentity(Options options, Clock& clock, Outbox& outbox);
    ~LocalIdentity() override;

    const QString& webApiKey() const { return m_webApiKey; }
    QString projectId() const { return m_options.projectId; }

    QCoro::Task<IssuedTokens> signUp(QString email, QString password, QString displayName);
    // `client`: the address the try came from.
    QCoro::Task<IssuedTokens> signInWithPassword(QString email, QString password, QString client = {});
    IssuedTokens signInWithCustomToken(const QString& customToken);
    IssuedTokens refresh(const QString& refreshToken);
    Account lookup(const QString& idToken) const;

    struct Changes
    {
        std::optional<QString> displayName;
        std::optional<QString> photoUrl;
        std::optional<QString> email;
        std::optional<QString> password;
    };
    // New tokens come back: a new password revokes the old ones.
    QCoro::Task<IssuedTokens> update(QString idToken, Changes changes);
    void deleteSelf(const QString& idToken);

    // Sends the link to the account's e-mail through the outbox.
    void sendEmailVerification(const QString& idToken);
    void sendPasswordReset(const QString& email);
    Account applyEmailVerification(const QString& oobCode);
    // The e-mail a reset code is for, without spending it.
    QString checkPasswordResetCode(const QString& oobCode) const;
    QCoro::Task<QString> resetPassword(QString oobCode, QString newPassword);

    std::optional<VerifiedIdToken> verifyIdToken(const QString& idToken) const override;
    QString createCustomToken(const QString& uid, const QJsonObject& developerClaims = {}) override;
    std::optional<Account> account(const QString& uid) const override;
    std::optional<Account> accountByEmail(const QString& email) const override;
    QCoro::Task<Account> createAccount(QString email, QString password, QString displayName) override;
    bool setCustomClaims(const QString& uid, const QJsonObject& claims) override;
    bool setEmailVerified(const QString& uid, bool verified) override;
    bool setPhoneNumber(const QString& uid, const QString& phoneNumber) override;
    bool setDisabled(const QString& uid, bool disabled) override;
    bool deleteAccount(const QString& uid) override;

    static QString normalisedEmail(const QString& email);
    // The folder's web API key, made and kept at the first call.
    static QString keptWebApiKey(const QString& folder);

private:
    qint64 nowMs() const;
    Account accountOf(const QString& idToken) const;
    IssuedTokens issueTokens(const Account& account, const QString& provider);
    void revokeTokens(Account& account);
    QString newOobCode(const Account& account, const QString& kind);
    QString actionLink(const QString& mode, const QString& code) const;
    static void requireEmail(const QString& email);
    static void requirePassword(const QString& password);
    // Checks, hashes and inserts a password account; `inserted` runs in the insert's transaction.
    QCoro::Task<Account> addPasswordAccount(QString email, QString password, QString displayName,
                                            std::function<void(const Account&)> inserted);

    // The claims of a token whose signature, audience and issuer were checked: a caller sends
    // the same token with every request and listen until it renews it, and the signature is
    // the dear part. Its expiry and its account (disabled, tokens revoked) are checked anew
    // every time.
    std::optional<QJsonObject> checkedClaims(const QString& idToken) const;

    Options m_options;
    Clock& m_clock;
    Outbox& m_outbox;
    AccountStore m_accounts;
    TokenSigner m_signer;
    QString m_webApiKey;
    static constexpr qsizetype checkedTokenLimit = 4096;
    mutable QMutex m_checkedLock;
    mutable QHash<QString, QJsonObject> m_checked;
    // Password tries being checked now, per account and client address: tries sent side by
    // side wait as tries in a row would.
    QHash<QString, int> m_triesUnderway;
};
