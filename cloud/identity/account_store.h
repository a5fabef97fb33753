#pragma once
#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class SqliteConnection;
class SqliteStatement;

struct Account
{
    QString uid;
    QString email;            // lower-cased; empty when the account has none
    QString passwordHash;     // argon2id text form; empty: no password
    QString displayName;
    QString photoUrl;
    QString phoneNumber;
    bool emailVerified = false;
    bool disabled = false;
    QJsonObject customClaims;
    // Raised by a password change, reset or disable: tokens of an older generation are revoked.
    qint64 tokenGeneration = 0;
    qint64 createdAtMs = 0;
    qint64 passwordUpdatedAtMs = 0;
};

struct OobCode
{
    QString uid;
    QString kind;     // "VERIFY_EMAIL", "PASSWORD_RESET"
    QString email;
};

// The identity service's accounts and the secrets it hands out, in one SQLite file. Refresh
// tokens, one-time codes and custom-token ids are stored as SHA-256 digests only. Used from one
// thread.
class AccountStore
{
public:
    explicit AccountStore(const QString& filePath);
    ~AccountStore();

    std::optional<Account> find(const QString& uid) const;
    std::optional<Account> findByEmail(const QString& email) const;
    // False when the e-mail is taken.
    bool insert(const Account& account);
    // False when the new e-mail is taken by another account.
    bool update(const Account& account);
    // Removes the account and every token and code of it.
    void remove(const QString& uid);

    void addRefreshToken(const QByteArray& digest, const QString& uid, qint64 generation);
    // The owner and generation of a refresh token; none when unknown.
    std::optional<std::pair<QString, qint64>> refreshTokenOwner(const QByteArray& digest) const;

    // Records a custom token's id as used; false when it was used before.
    bool useCustomToken(const QByteArray& digest, qint64 expiresAtMs);

    void addOobCode(const QByteArray& digest, const OobCode& code, qint64 expiresAtMs);
    // The code when it is of that kind and not expired, without spending it.
    std::optional<OobCode> peekOobCode(const QByteArray& digest, const QString& kind, qint64 nowMs) const;
    // The same, spending it: a second take finds nothing.
    std::optional<OobCode> takeOobCode(const QByteArray& digest, const QString& kind, qint64 nowMs);

    // Failed password sign-ins of an account, by the client address they came from.
    struct Failures
    {
        int count = 0;
        qint64 lastAtMs = 0;
    };
    void recordFailure(const QString& uid, const QString& client, qint64 atMs);
    Failures failuresSince(const QString& uid, const QString& client, qint64 sinceMs) const;
    // Those of one client address; of every address when none is named.
    void clearFailures(const QString& uid, const std::optional<QString>& client = std::nullopt);

    void transaction(const std::function<void()>& work);

private:
    std::unique_ptr<SqliteConnection> m_db;
    // Every verified token looks its account up: prepared once.
    std::unique_ptr<SqliteStatement> m_findByUid;
};
