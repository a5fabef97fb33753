/*
 * Keeps accounts and their sign-in data in an SQLite file: refresh tokens, used custom tokens,
 * one-time codes and failed sign-ins. The constructor creates or upgrades the tables, and the
 * other methods rely on that. Tokens and codes are looked up by digest, and callers pass in the
 * current time and time limits. Several methods read first and then write in separate statements;
 * transaction() joins such steps into one unit.
 */
#include "identity/account_store.h"

#include "store/sqlite_connection.h"

#include <QJsonDocument>

namespace {

// The order is a contract: readAccount takes these columns by position from 0, and bindAccount
// binds the same order from 1. A new column must be added in all three places and in the insert
// and update statements.
constexpr auto accountColumns = "uid, email, password_hash, display_name, photo_url, phone_number, email_verified, "
                                "disabled, custom_claims, token_generation, created_at, password_updated_at";

Account readAccount(const SqliteStatement& row)
{
    Account account;
    account.uid = row.text(0);
    account.email = row.text(1);
    account.passwordHash = row.text(2);
    account.displayName = row.text(3);
    account.photoUrl = row.text(4);
    account.phoneNumber = row.text(5);
    account.emailVerified = row.integer(6) != 0;
    account.disabled = row.integer(7) != 0;
    // Text that is not a JSON object yields empty claims instead of an error.
    account.customClaims = QJsonDocument::fromJson(row.text(8).toUtf8()).object();
    account.tokenGeneration = row.integer(9);
    account.createdAtMs = row.integer(10);
    account.passwordUpdatedAtMs = row.integer(11);
    return account;
}

// The e-mail column is unique; an account without one stores NULL, which never collides.
void bindAccount(SqliteStatement& statement, const Account& account)
{
    // Insert and update share these positions, which is why the update names uid as ?1 although it
    // stands last in its SQL.
    statement.bind(1, account.uid);
    if (account.email.isEmpty())
        statement.bindNull(2);
    else
        statement.bind(2, account.email);
    statement.bind(3, account.passwordHash)
        .bind(4, account.displayName)
        .bind(5, account.photoUrl)
        .bind(6, account.phoneNumber)
        .bind(7, qint64(account.emailVerified))
        .bind(8, qint64(account.disabled))
        .bind(9, QString::fromUtf8(QJsonDocument(account.customClaims).toJson(QJsonDocument::Compact)))
        .bind(10, account.tokenGeneration)
        .bind(11, account.createdAtMs)
        .bind(12, account.passwordUpdatedAtMs);
}

// The SQL must select accountColumns and take the key as its only parameter. Only the first row is
// read, so the key should be a unique column.
std::optional<Account> findOne(SqliteConnection& db, const QString& sql, const QString& key)
{
    const QByteArray text = sql.toUtf8();
    auto statement = db.prepare(text.constData());
    statement->bind(1, key);
    if (!statement->step())
        return std::nullopt;
    return readAccount(*statement);
}

}

AccountStore::AccountStore(const QString& filePath) : m_db(std::make_unique<SqliteConnection>(filePath))
{
    // The accounts table comes first because others refer to it. Its email column may be NULL,
    // unlike the rest of the account's data.
    m_db->run("CREATE TABLE IF NOT EXISTS accounts ("
              " uid TEXT PRIMARY KEY, email TEXT UNIQUE, password_hash TEXT NOT NULL, display_name TEXT NOT NULL,"
              " photo_url TEXT NOT NULL, phone_number TEXT NOT NULL, email_verified INTEGER NOT NULL,"
              " disabled INTEGER NOT NULL, custom_claims TEXT NOT NULL, token_generation INTEGER NOT NULL,"
              " created_at INTEGER NOT NULL, password_updated_at INTEGER NOT NULL)");
    // ON DELETE CASCADE ties tokens, codes and failures to their account. SQLite acts on it only
    // while foreign key enforcement is on for the connection.
    m_db->run("CREATE TABLE IF NOT EXISTS refresh_tokens ("
              " digest BLOB PRIMARY KEY,"
              " uid TEXT NOT NULL REFERENCES accounts(uid) ON DELETE CASCADE, generation INTEGER NOT NULL)");
    // Has no uid, so these entries stay when an account is removed and the token remains used.
    m_db->run("CREATE TABLE IF NOT EXISTS used_custom_tokens (digest BLOB PRIMARY KEY, expires_at INTEGER NOT NULL)");
    m_db->run("CREATE TABLE IF NOT EXISTS oob_codes ("
              " digest BLOB PRIMARY KEY, uid TEXT NOT NULL REFERENCES accounts(uid) ON DELETE CASCADE,"
              " kind TEXT NOT NULL, email TEXT NOT NULL, expires_at INTEGER NOT NULL)");
    m_db->run("CREATE TABLE IF NOT EXISTS sign_in_failures ("
              " uid TEXT NOT NULL REFERENCES accounts(uid) ON DELETE CASCADE, at INTEGER NOT NULL,"
              " client TEXT NOT NULL DEFAULT '')");
    // Failures were once counted per account alone, which let anyone lock its owner out.
    auto hasClient = m_db->prepare("SELECT COUNT(*) FROM pragma_table_info('sign_in_failures') WHERE name = 'client'");
    hasClient->step();
    // CREATE TABLE IF NOT EXISTS leaves an existing table as it is, so an older file gets the
    // column here. SQLite requires a default for a NOT NULL column added this way, and the old
    // rows take it.
    if (hasClient->integer(0) == 0)
        m_db->run("ALTER TABLE sign_in_failures ADD COLUMN client TEXT NOT NULL DEFAULT ''");
    m_db->run("DROP INDEX IF EXISTS sign_in_failures_by_uid");
    // Must follow the ALTER, since it names the new column. The order suits failuresSince, which
    // fixes uid and client and takes a range of at; deleting by uid alone can use its first
    // column.
    m_db->run("CREATE INDEX IF NOT EXISTS sign_in_failures_by_client ON sign_in_failures(uid, client, at)");
    // Prepared last, because the accounts table must exist by then. It is kept for reuse by find,
    // while the other queries are prepared on each call.
    m_findByUid = m_db->prepare(QStringLiteral("SELECT %1 FROM accounts WHERE uid = ?1").arg(accountColumns).toUtf8().constData());
}

// Defined here, where SqliteConnection is a complete type, as unique_ptr needs in order to destroy
// it.
AccountStore::~AccountStore() = default;

// Reuses the one prepared statement. The account is read out before the reset, which frees the
// statement for the next call and ends its read.
std::optional<Account> AccountStore::find(const QString& uid) const
{
    SqliteStatement& statement = *m_findByUid;
    statement.bind(1, uid);
    std::optional<Account> found;
    if (statement.step())
        found = readAccount(statement);
    statement.reset();
    return found;
}

// The comparison is exact, including upper and lower case, so callers must pass the address in the
// form it was stored in.
std::optional<Account> AccountStore::findByEmail(const QString& email) const
{
    return findOne(*m_db, QStringLiteral("SELECT %1 FROM accounts WHERE email = ?1").arg(accountColumns), email);
}

bool AccountStore::insert(const Account& account)
{
    // Reports a taken e-mail as false instead of running into the UNIQUE constraint. A taken uid
    // is not checked here and is left to the primary key. Accounts without an e-mail skip the
    // test, as any number of them may exist.
    if (!account.email.isEmpty() && findByEmail(account.email))
        return false;
    auto statement = m_db->prepare("INSERT INTO accounts (uid, email, password_hash, display_name, photo_url,"
                                   " phone_number, email_verified, disabled, custom_claims, token_generation,"
                                   " created_at, password_updated_at)"
                                   " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)");
    bindAccount(*statement, account);
    statement->run();
    return true;
}

bool AccountStore::update(const Account& account)
{
    if (!account.email.isEmpty()) {
        const std::optional<Account> holder = findByEmail(account.email);
        // Finding the account itself is no conflict: saving other changes with the same e-mail
        // must pass.
        if (holder && holder->uid != account.uid)
            return false;
    }
    auto statement = m_db->prepare("UPDATE accounts SET email = ?2, password_hash = ?3, display_name = ?4,"
                                   " photo_url = ?5, phone_number = ?6, email_verified = ?7, disabled = ?8,"
                                   " custom_claims = ?9, token_generation = ?10, created_at = ?11,"
                                   " password_updated_at = ?12 WHERE uid = ?1");
    bindAccount(*statement, account);
    statement->run();
    // False means only that the e-mail belongs to another account; an unknown uid changes no row
    // and still gives true.
    return true;
}

void AccountStore::remove(const QString& uid)
{
    auto statement = m_db->prepare("DELETE FROM accounts WHERE uid = ?1");
    statement->bind(1, uid).run();
}

// The generation is stored as given and handed back by refreshTokenOwner. Neither method compares
// it with the account's current one; that is up to the caller.
void AccountStore::addRefreshToken(const QByteArray& digest, const QString& uid, qint64 generation)
{
    auto statement = m_db->prepare("INSERT INTO refresh_tokens (digest, uid, generation) VALUES (?1, ?2, ?3)");
    statement->bind(1, digest).bind(2, uid).bind(3, generation).run();
}

std::optional<std::pair<QString, qint64>> AccountStore::refreshTokenOwner(const QByteArray& digest) const
{
    auto statement = m_db->prepare("SELECT uid, generation FROM refresh_tokens WHERE digest = ?1");
    statement->bind(1, digest);
    if (!statement->step())
        return std::nullopt;
    return std::pair{statement->text(0), statement->integer(1)};
}

// True on the first use of a digest and false on every later one while its row is kept. The expiry
// is only recorded, not checked, so the caller must judge it.
bool AccountStore::useCustomToken(const QByteArray& digest, qint64 expiresAtMs)
{
    auto used = m_db->prepare("SELECT 1 FROM used_custom_tokens WHERE digest = ?1");
    used->bind(1, digest);
    if (used->step())
        return false;
    auto statement = m_db->prepare("INSERT INTO used_custom_tokens (digest, expires_at) VALUES (?1, ?2)");
    statement->bind(1, digest).bind(2, expiresAtMs).run();
    return true;
}

void AccountStore::addOobCode(const QByteArray& digest, const OobCode& code, qint64 expiresAtMs)
{
    auto statement = m_db->prepare("INSERT INTO oob_codes (digest, uid, kind, email, expires_at)"
                                   " VALUES (?1, ?2, ?3, ?4, ?5)");
    statement->bind(1, digest).bind(2, code.uid).bind(3, code.kind).bind(4, code.email).bind(5, expiresAtMs).run();
}

// Looks without using the code up. An unknown digest, another kind and an expired code all give
// the same empty result. A code is out of time at its very expiry: with expires_at 1000 it is
// found at 999 but not at 1000.
std::optional<OobCode> AccountStore::peekOobCode(const QByteArray& digest, const QString& kind, qint64 nowMs) const
{
    auto statement = m_db->prepare("SELECT uid, kind, email FROM oob_codes"
                                   " WHERE digest = ?1 AND kind = ?2 AND expires_at > ?3");
    statement->bind(1, digest).bind(2, kind).bind(3, nowMs);
    if (!statement->step())
        return std::nullopt;
    return OobCode{statement->text(0), statement->text(1), statement->text(2)};
}

// Deletes the code only after peekOobCode has accepted it, so asking with the wrong kind does not
// use it up. Two callers could both peek before either deletes; run inside transaction(), the two
// steps are one.
std::optional<OobCode> AccountStore::takeOobCode(const QByteArray& digest, const QString& kind, qint64 nowMs)
{
    std::optional<OobCode> code = peekOobCode(digest, kind, nowMs);
    if (code) {
        auto statement = m_db->prepare("DELETE FROM oob_codes WHERE digest = ?1");
        statement->bind(1, digest).run();
    }
    return code;
}

void AccountStore::recordFailure(const QString& uid, const QString& client, qint64 atMs)
{
    auto statement = m_db->prepare("INSERT INTO sign_in_failures (uid, client, at) VALUES (?1, ?2, ?3)");
    statement->bind(1, uid).bind(2, client).bind(3, atMs).run();
}

// The limit itself is excluded: failures at 1000, 2000 and 3000 with sinceMs 1000 give a count of
// 2 and a latest time of 3000.
AccountStore::Failures AccountStore::failuresSince(const QString& uid, const QString& client, qint64 sinceMs) const
{
    auto statement = m_db->prepare(
        "SELECT COUNT(*), COALESCE(MAX(at), 0) FROM sign_in_failures WHERE uid = ?1 AND client = ?2 AND at > ?3");
    statement->bind(1, uid).bind(2, client).bind(3, sinceMs);
    // An aggregate without GROUP BY yields one row even when nothing matches, so the result needs
    // no test. COALESCE turns the missing maximum into 0.
    statement->step();
    return {int(statement->integer(0)), statement->integer(1)};
}

// Without a client, the account's failures from all clients are cleared; with one, those of other
// clients keep counting.
void AccountStore::clearFailures(const QString& uid, const std::optional<QString>& client)
{
    if (!client) {
        auto statement = m_db->prepare("DELETE FROM sign_in_failures WHERE uid = ?1");
        statement->bind(1, uid).run();
        return;
    }
    auto statement = m_db->prepare("DELETE FROM sign_in_failures WHERE uid = ?1 AND client = ?2");
    statement->bind(1, uid).bind(2, *client).run();
}

// BEGIN IMMEDIATE takes the write lock before work runs, so what work reads cannot be changed by
// another connection before it writes. SQLite does not nest BEGIN, so work must not call
// transaction() again. An exception from work undoes its changes and is passed on.
void AccountStore::transaction(const std::function<void()>& work)
{
    m_db->run("BEGIN IMMEDIATE");
    try {
        work();
    } catch (...) {
        m_db->run("ROLLBACK");
        throw;
    }
    m_db->run("COMMIT");
}
