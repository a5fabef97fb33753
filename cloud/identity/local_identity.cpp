/*
 * Keeps the accounts of the local cloud: it checks passwords and one-time codes, signs ID tokens
 * and decides whether a presented token still counts. Sessions hang on the account's token
 * generation, which is written into each ID token and stored with each refresh token; raising it
 * on the account ends the older ones. Password hashing runs in the background, so the coroutines
 * suspend there and must read the account or code again before they write. Token issue and the
 * changes that belong with it share one store transaction. Refusals leave as IdentityRefusal
 * exceptions.
 */
#include "identity/local_identity.h"
#include "identity/identity_refusal.h"

#include "outbox/outbox.h"

#include "core/async/background.h"
#include "core/utils/clock.h"
#include "core/utils/pin_hash.h"

#include <QCoroFuture>
#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>
#include <QUrlQuery>
#include <sodium.h>

namespace {

// The audience of custom tokens. The same signer signs these and the ID tokens, and the audience
// is what tells them apart: checkedClaims wants the project id there, signInWithCustomToken wants
// this text, so neither kind passes for the other.
const QString customTokenAudience =
    QStringLiteral("https://identitytoolkit.googleapis.com/google.identity.identitytoolkit.v1.IdentityToolkit");

// Random bytes as URL-safe base64 without padding, so the text fits into a link or a header
// unescaped. Three bytes give four characters: 24 bytes become 32 characters and 32 bytes become
// 43.
QString randomText(int bytes)
{
    // Asked on each call because the constructor's initialiser list can get here, through
    // keptWebApiKey, before the constructor body runs. Repeated calls are harmless: libsodium
    // returns 1 when it is already set up, and only a negative result is a failure.
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium could not be initialised");
    QByteArray random(bytes, Qt::Uninitialized);
    randombytes_buf(random.data(), size_t(bytes));
    return QString::fromLatin1(random.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// The store sees only this digest of a refresh token, one-time code or custom-token id. Looking
// one up means hashing the presented text again, so the secret cannot be read back from the
// database file and has to be handed out when it is made.
QByteArray digest(const QString& secret)
{
    return QCryptographicHash::hash(secret.toUtf8(), QCryptographicHash::Sha256);
}

QString newUid()
{
    // 28 characters, as the hosted service's ids are.
    return randomText(21).left(28);
}

}

// Returns the key kept in the folder, or makes one and keeps it, so that apps set up with the key
// go on working after a restart. A file that cannot be read or holds nothing but white space
// counts as having no key, and a new one is written in its place.
QString LocalIdentity::keptWebApiKey(const QString& folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("web_api_key"));
    QFile kept(path);
    if (kept.open(QIODevice::ReadOnly)) {
        const QString key = QString::fromLatin1(kept.readAll().trimmed());
        if (!key.isEmpty())
            return key;
    }
    const QString key = QStringLiteral("local-") + randomText(24);
    // QSaveFile writes to a temporary file and puts it in place on commit, so an interrupted write
    // does not leave half a key behind. Failure is fatal, since a key that is not kept would
    // differ at the next start.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(key.toLatin1()) < 0 || !file.commit())
        throw std::runtime_error("The local cloud cannot keep its web API key");
    return key;
}

namespace {

QString hashPassword(const QString& password)
{
    return PinHash::hash(password);
}

// Checked against a hash of nothing when the e-mail is unknown, so both refusals take as long.
bool passwordMatches(const QString& hash, const QString& password)
{
    static const QString decoy = PinHash::hash(QStringLiteral("no account has this password"));
    // verify has to stand before the emptiness test: with the operands swapped, an empty hash
    // would skip the slow work and be answered sooner. The last test makes sure that an account
    // without a password, or an unknown one, never matches, not even with the decoy's own text.
    return PinHash::verify(hash.isEmpty() ? decoy : hash, password) && !hash.isEmpty();
}

}

// m_options must be declared ahead of the members that read its folder, because members are
// initialised in the order of declaration, and the parameter itself has been moved from by then. A
// web API key given in the options wins, and the key file is then neither read nor written.
LocalIdentity::LocalIdentity(Options options, Clock& clock, Outbox& outbox)
    : m_options(std::move(options)),
      m_clock(clock),
      m_outbox(outbox),
      m_accounts(QDir(m_options.folder).filePath(QStringLiteral("identity.sqlite"))),
      m_signer(QDir(m_options.folder).filePath(QStringLiteral("identity_signing.key"))),
      m_webApiKey(m_options.webApiKey.isEmpty() ? keptWebApiKey(m_options.folder) : m_options.webApiKey)
{
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium could not be initialised");
}

LocalIdentity::~LocalIdentity() = default;

QString LocalIdentity::normalisedEmail(const QString& email)
{
    return email.trimmed().toLower();
}

// The store's times are milliseconds, while the claims "iat", "exp" and "auth_time" are seconds.
// Code that passes a time from one to the other has to multiply by 1000.
qint64 LocalIdentity::nowMs() const
{
    return m_clock.now().millisecondsSinceEpoch();
}

void LocalIdentity::requireEmail(const QString& email)
{
    static const QRegularExpression shape(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    if (email.isEmpty())
        throw IdentityRefusal(QStringLiteral("MISSING_EMAIL"));
    if (email.size() > 254 || !shape.match(email).hasMatch())
        throw IdentityRefusal(QStringLiteral("INVALID_EMAIL"));
}

// Lengths count UTF-16 units, as QString does, so a character outside the basic plane counts as
// two. 6 and 4096 are both allowed. This guards passwords being set; sign-in refuses only an empty
// one.
void LocalIdentity::requirePassword(const QString& password)
{
    if (password.isEmpty())
        throw IdentityRefusal(QStringLiteral("MISSING_PASSWORD"));
    if (password.size() < 6)
        throw IdentityRefusal(QStringLiteral("WEAK_PASSWORD : Password should be at least 6 characters"));
    if (password.size() > 4096)
        throw IdentityRefusal(QStringLiteral("INVALID_PASSWORD"));
}

// Signs an ID token for the account as it is passed in and records a new refresh token with the
// same generation. A caller that raises the generation has to do so first, or the fresh tokens
// would already be out of date. Callers run this inside a transaction along with their own
// changes.
IssuedTokens LocalIdentity::issueTokens(const Account& account, const QString& provider)
{
    const qint64 now = m_clock.now().seconds();
    // The custom claims go in first, so the claims inserted after them win: a custom claim called
    // "sub", "aud" or "gen" is overwritten, not honoured.
    QJsonObject claims = account.customClaims;
    claims.insert("iss", QStringLiteral("https://securetoken.google.com/") + m_options.projectId);
    claims.insert("aud", m_options.projectId);
    claims.insert("auth_time", now);
    claims.insert("user_id", account.uid);
    claims.insert("sub", account.uid);
    claims.insert("iat", now);
    claims.insert("exp", now + idTokenSeconds);
    claims.insert("gen", account.tokenGeneration);
    if (!account.displayName.isEmpty())
        claims.insert("name", account.displayName);
    if (!account.email.isEmpty()) {
        claims.insert("email", account.email);
        claims.insert("email_verified", account.emailVerified);
    }
    QJsonObject identities;
    if (!account.email.isEmpty())
        identities.insert("email", QJsonArray{account.email});
    claims.insert("firebase", QJsonObject{{"identities", identities}, {"sign_in_provider", provider}});

    IssuedTokens tokens{m_signer.sign(claims), randomText(32), idTokenSeconds, account};
    m_accounts.addRefreshToken(digest(tokens.refreshToken), account.uid, account.tokenGeneration);
    return tokens;
}

// Tokens carry the generation they were issued in; an older one no longer passes.
void LocalIdentity::revokeTokens(Account& account)
{
    ++account.tokenGeneration;
}

// Verifies signature, audience and issuer once per token text and remembers the claims, since
// these cannot change for the same text. Expiry, disabling and revocation can change, so
// verifyIdToken checks them anew on each call. Failed tokens are not remembered.
std::optional<QJsonObject> LocalIdentity::checkedClaims(const QString& idToken) const
{
    {
        // The lock covers the lookup alone and is let go before the signature check, so a slow
        // check does not hold up others. Two callers may then verify the same new token at once,
        // and the second insert merely stores equal claims.
        const QMutexLocker lock(&m_checkedLock);
        const auto found = m_checked.constFind(idToken);
        if (found != m_checked.constEnd())
            return *found;
    }
    const std::optional<QJsonObject> claims = m_signer.verify(idToken);
    if (!claims || claims->value("aud").toString() != m_options.projectId ||
        claims->value("iss").toString() != QStringLiteral("https://securetoken.google.com/") + m_options.projectId)
        return std::nullopt;
    const qint64 now = m_clock.now().seconds();
    const QMutexLocker lock(&m_checkedLock);
    // Expired entries are dropped only when the limit is reached, so the cache may hold expired
    // tokens in between; that is one reason the expiry is tested outside it.
    if (m_checked.size() >= checkedTokenLimit) {
        m_checked.removeIf([now](const auto& entry) { return qint64(entry.value().value("exp").toDouble()) <= now; });
        // Still full of live tokens: start again rather than grow.
        if (m_checked.size() >= checkedTokenLimit)
            m_checked.clear();
    }
    m_checked.insert(idToken, *claims);
    return claims;
}

std::optional<VerifiedIdToken> LocalIdentity::verifyIdToken(const QString& idToken) const
{
    const std::optional<QJsonObject> claims = checkedClaims(idToken);
    if (!claims)
        return std::nullopt;
    const qint64 now = m_clock.now().seconds();
    // A token is refused from the very second of its expiry: with "exp" 1000 it passes at 999 and
    // fails at 1000.
    if (qint64(claims->value("exp").toDouble()) <= now)
        return std::nullopt;
    const QString uid = claims->value("sub").toString();
    const std::optional<Account> account = uid.isEmpty() ? std::nullopt : m_accounts.find(uid);
    // The generations must be equal. A token signed at generation 3 fails as soon as the account
    // stands at 4. A token without "gen" reads as -1, which matches no account, since the count
    // starts at 0 and only goes up.
    if (!account || account->disabled || qint64(claims->value("gen").toDouble(-1)) != account->tokenGeneration)
        return std::nullopt;
    return VerifiedIdToken{uid, *claims};
}

Account LocalIdentity::accountOf(const QString& idToken) const
{
    if (idToken.isEmpty())
        throw IdentityRefusal(QStringLiteral("MISSING_ID_TOKEN"));
    const std::optional<VerifiedIdToken> verified = verifyIdToken(idToken);
    if (!verified)
        throw IdentityRefusal(QStringLiteral("INVALID_ID_TOKEN"));
    // The account can be dereferenced without a test: verifyIdToken has just found it, and the
    // store is used from one thread, so nothing removes it between the two calls.
    return *m_accounts.find(verified->uid);
}

// The shared path of signUp and createAccount. The cheap checks come before the hash, which is
// costly. inserted runs in the same transaction as the insert, so signUp can store its refresh
// token together with the account; an empty function means there is nothing to add.
QCoro::Task<Account> LocalIdentity::addPasswordAccount(QString email, QString password, QString displayName,
                                                      std::function<void(const Account&)> inserted)
{
    email = normalisedEmail(email);
    requireEmail(email);
    requirePassword(password);
    if (m_accounts.findByEmail(email))
        throw IdentityRefusal(QStringLiteral("EMAIL_EXISTS"));
    // Named: g++ 12 destroys a temporary inside a co_await expression twice.
    const auto hashing = [password] { return hashPassword(password); };
    const QString hash = co_await runInBackground(hashing);
    Account account;
    account.uid = newUid();
    account.email = email;
    account.passwordHash = hash;
    account.displayName = displayName;
    account.createdAtMs = nowMs();
    account.passwordUpdatedAtMs = account.createdAtMs;
    m_accounts.transaction([&] {
        // Another sign-up may have taken the address while the hash was made.
        if (!m_accounts.insert(account))
            throw IdentityRefusal(QStringLiteral("EMAIL_EXISTS"));
        if (inserted)
            inserted(account);
    });
    co_return account;
}

QCoro::Task<IssuedTokens> LocalIdentity::signUp(QString email, QString password, QString displayName)
{
    IssuedTokens tokens;
    // The lambda writes into tokens by reference, which works because signUp's frame stays alive
    // while it awaits addPasswordAccount.
    const auto issue = [&](const Account& account) { tokens = issueTokens(account, QStringLiteral("password")); };
    co_await addPasswordAccount(std::move(email), std::move(password), std::move(displayName), issue);
    co_return tokens;
}

QCoro::Task<Account> LocalIdentity::createAccount(QString email, QString password, QString displayName)
{
    // Named first: a braced temporary inside co_await is destroyed twice by g++ 12.
    const std::function<void(const Account&)> nothingMore;
    co_return co_await addPasswordAccount(std::move(email), std::move(password), std::move(displayName), nothingMore);
}

// Checks a password under a growing wait that is counted per account and client address. The
// unknown address goes through the same hashing and gets the same refusal as a wrong password.
// Between the first read of the account and the last there is a suspension, so the outcome is
// decided on the second read.
QCoro::Task<IssuedTokens> LocalIdentity::signInWithPassword(QString email, QString password, QString client)
{
    email = normalisedEmail(email);
    requireEmail(email);
    if (password.isEmpty())
        throw IdentityRefusal(QStringLiteral("MISSING_PASSWORD"));
    const std::optional<Account> found = m_accounts.findByEmail(email);
    const QString tries = found ? found->uid + QLatin1Char('\n') + client : QString();
    if (found) {
        // Only failures inside the window count, so older ones stop mattering by themselves
        // without being deleted.
        AccountStore::Failures failures =
            m_accounts.failuresSince(found->uid, client, nowMs() - failureWindowSeconds * 1000LL);
        // Checks still running count as failures that happen right now. Otherwise many requests
        // sent at once would all see the old count and get past the limit together: with 2
        // recorded failures and 3 checks underway, the next request is judged as if there had been
        // 5.
        if (const int underway = m_triesUnderway.value(tries); underway > 0) {
            failures.count += underway;
            failures.lastAtMs = nowMs();
        }
        if (failures.count >= failureLimit) {
            // The wait doubles with each failure past the limit: 1 second at the limit, 2 at one
            // above, 4 at two above, until longestWaitDoublings stops the growth. That cap also
            // keeps the shift within range. The wait runs from the last failure, and a request
            // made during it is refused without being recorded as another one.
            const qint64 waitMs = 1000LL << qMin(failures.count - failureLimit, longestWaitDoublings);
            if (nowMs() < failures.lastAtMs + waitMs) {
                qInfo().noquote() << "🛡️ A password sign-in was held back after" << failures.count << "failures from"
                                  << client;
                throw IdentityRefusal(QStringLiteral("TOO_MANY_ATTEMPTS_TRY_LATER"));
            }
        }
        // Has to happen before the co_await, since other sign-ins run while this one is suspended
        // and must see it.
        ++m_triesUnderway[tries];
    }
    const QString hash = found ? found->passwordHash : QString();
    const auto checking = [hash, password] { return passwordMatches(hash, password); };
    const bool matches = co_await runInBackground(checking);
    // Comes ahead of the refusals below, so a failed check gives its place back too. Removing the
    // entry at zero keeps the table from growing with each client ever seen.
    if (found && --m_triesUnderway[tries] <= 0)
        m_triesUnderway.remove(tries);
    // Read again: the account may have changed while the hash was checked.
    std::optional<Account> account = found ? m_accounts.find(found->uid) : std::nullopt;
    // The stored hash must still be the one that was checked. If the password was changed during
    // the check, a match with the old one no longer signs in.
    if (!matches || !account || account->passwordHash != hash) {
        if (account)
            m_accounts.recordFailure(account->uid, client, nowMs());
        throw IdentityRefusal(QStringLiteral("INVALID_LOGIN_CREDENTIALS"));
    }
    // Tested after the password, so only someone who knows the password learns that the account is
    // disabled.
    if (account->disabled)
        throw IdentityRefusal(QStringLiteral("USER_DISABLED"));
    IssuedTokens tokens;
    // Success wipes the failures of this client address only; those from other addresses go on
    // counting until they age out or the password is reset.
    m_accounts.transaction([&] {
        m_accounts.clearFailures(account->uid, client);
        tokens = issueTokens(*account, QStringLiteral("password"));
    });
    co_return tokens;
}

// Exchanges a custom token from createCustomToken for a session. The account need not exist
// beforehand: the first sign-in creates one with the given uid and without e-mail or password.
IssuedTokens LocalIdentity::signInWithCustomToken(const QString& customToken)
{
    if (customToken.isEmpty())
        throw IdentityRefusal(QStringLiteral("MISSING_CUSTOM_TOKEN"));
    const std::optional<QJsonObject> claims = m_signer.verify(customToken);
    const qint64 now = m_clock.now().seconds();
    if (!claims || claims->value("aud").toString() != customTokenAudience ||
        qint64(claims->value("exp").toDouble()) <= now || claims->value("uid").toString().isEmpty() ||
        claims->value("jti").toString().isEmpty())
        throw IdentityRefusal(QStringLiteral("INVALID_CUSTOM_TOKEN"));
    const QString uid = claims->value("uid").toString();
    IssuedTokens tokens;
    m_accounts.transaction([&] {
        // Recording the id is what makes the token work once. It is kept with the token's own
        // expiry, turned from seconds into milliseconds; after that time the check of "exp" above
        // refuses the token anyway.
        if (!m_accounts.useCustomToken(digest(claims->value("jti").toString()),
                                       qint64(claims->value("exp").toDouble()) * 1000))
            throw IdentityRefusal(QStringLiteral("INVALID_CUSTOM_TOKEN"));
        std::optional<Account> account = m_accounts.find(uid);
        if (!account) {
            account = Account{};
            account->uid = uid;
            account->createdAtMs = nowMs();
            m_accounts.insert(*account);
        }
        if (account->disabled)
            throw IdentityRefusal(QStringLiteral("USER_DISABLED"));
        const QJsonObject developerClaims = claims->value("claims").toObject();
        if (!developerClaims.isEmpty()) {
            // Merged into this copy only, a developer claim replacing a stored one of the same
            // name. The copy is not written back, so a later refresh, which reads the stored
            // account, issues tokens without them.
            for (auto it = developerClaims.begin(); it != developerClaims.end(); ++it)
                account->customClaims.insert(it.key(), it.value());
        }
        tokens = issueTokens(*account, QStringLiteral("custom"));
        // The developer claims ride in this session's tokens only.
        tokens.account = *m_accounts.find(uid);
    });
    return tokens;
}

IssuedTokens LocalIdentity::refresh(const QString& refreshToken)
{
    if (refreshToken.isEmpty())
        throw IdentityRefusal(QStringLiteral("MISSING_REFRESH_TOKEN"));
    const std::optional<std::pair<QString, qint64>> owner = m_accounts.refreshTokenOwner(digest(refreshToken));
    if (!owner)
        throw IdentityRefusal(QStringLiteral("INVALID_REFRESH_TOKEN"));
    const std::optional<Account> account = m_accounts.find(owner->first);
    if (!account)
        throw IdentityRefusal(QStringLiteral("USER_NOT_FOUND"));
    if (account->disabled)
        throw IdentityRefusal(QStringLiteral("USER_DISABLED"));
    // A refresh token keeps the generation it was recorded with. One recorded at 3 stops working
    // once a password change, reset, change of address or disabling has moved the account to 4.
    if (owner->second != account->tokenGeneration)
        throw IdentityRefusal(QStringLiteral("TOKEN_EXPIRED"));
    IssuedTokens tokens;
    m_accounts.transaction([&] { tokens = issueTokens(*account, QStringLiteral("password")); });
    // The refresh token stays the same one.
    tokens.refreshToken = refreshToken;
    return tokens;
}

Account LocalIdentity::lookup(const QString& idToken) const
{
    return accountOf(idToken);
}

// Changes the signed-in user's own account and returns new tokens. A new address or password ends
// the existing sessions, and the returned tokens take their place; a change of name or photo alone
// leaves the old tokens valid.
QCoro::Task<IssuedTokens> LocalIdentity::update(QString idToken, Changes changes)
{
    Account account = accountOf(idToken);
    if (changes.email) {
        *changes.email = normalisedEmail(*changes.email);
        requireEmail(*changes.email);
        // An early answer that saves hashing for an address already taken. It is not the last
        // word, because another account may take the address during the hash; the result of
        // m_accounts.update below settles that.
        const std::optional<Account> holder = m_accounts.findByEmail(*changes.email);
        if (holder && holder->uid != account.uid)
            throw IdentityRefusal(QStringLiteral("EMAIL_EXISTS"));
    }
    QString hash;
    if (changes.password) {
        requirePassword(*changes.password);
        const QString password = *changes.password;
        const auto hashing = [password] { return hashPassword(password); };
        hash = co_await runInBackground(hashing);
        // The token may have been revoked while the hash was made.
        account = accountOf(idToken);
    }
    if (changes.displayName)
        account.displayName = *changes.displayName;
    if (changes.photoUrl)
        account.photoUrl = *changes.photoUrl;
    // Compared with the freshly read account. Sending the address the account already has is no
    // change: it keeps its verified mark and its sessions.
    const bool emailChanged = changes.email && *changes.email != account.email;
    if (emailChanged) {
        account.email = *changes.email;
        account.emailVerified = false;
    }
    IssuedTokens tokens;
    m_accounts.transaction([&] {
        // The old tokens name the old address as verified: the rules would go on trusting it.
        if (emailChanged)
            revokeTokens(account);
        // When address and password change together the generation rises twice, from 4 to 6 for
        // example. That does no harm, as only equality counts, and the tokens below are issued
        // after the last rise.
        if (changes.password) {
            account.passwordHash = hash;
            account.passwordUpdatedAtMs = nowMs();
            revokeTokens(account);
        }
        if (!m_accounts.update(account))
            throw IdentityRefusal(QStringLiteral("EMAIL_EXISTS"));
        tokens = issueTokens(account, QStringLiteral("password"));
    });
    co_return tokens;
}

void LocalIdentity::deleteSelf(const QString& idToken)
{
    m_accounts.remove(accountOf(idToken).uid);
}

// The query is fully encoded, so a key with reserved characters cannot break the link apart. mode
// and oobCode are the names that IdentityEndpoint::actionPage reads.
QString LocalIdentity::actionLink(const QString& mode, const QString& code) const
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("mode"), mode);
    query.addQueryItem(QStringLiteral("oobCode"), code);
    query.addQueryItem(QStringLiteral("apiKey"), m_webApiKey);
    return m_options.origin() + QStringLiteral("/__/auth/action?") + query.toString(QUrl::FullyEncoded);
}

// Stores the digest with the account's current address and returns the plain code, which exists
// nowhere in the store. The address lets applyEmailVerification notice that the account has moved
// to another one since.
QString LocalIdentity::newOobCode(const Account& account, const QString& kind)
{
    const QString code = randomText(32);
    m_accounts.addOobCode(digest(code), OobCode{account.uid, kind, account.email}, nowMs() + oobCodeSeconds * 1000LL);
    return code;
}

namespace {
// A link to the loopback address opens only on the machine the cloud runs on.
QString whereTheLinkOpens(const QString& link)
{
    // Only the numeric loopback address is recognised; a link with the host "localhost" gets no
    // such note.
    return QUrl(link).host() == QLatin1String("127.0.0.1") ? QStringLiteral(" The link opens on this machine only.")
                                                           : QString();
}
}

void LocalIdentity::sendEmailVerification(const QString& idToken)
{
    const Account account = accountOf(idToken);
    if (account.email.isEmpty())
        throw IdentityRefusal(QStringLiteral("MISSING_EMAIL"));
    m_accounts.transaction([&] {
        const QString link = actionLink(QStringLiteral("verifyEmail"), newOobCode(account, QStringLiteral("VERIFY_EMAIL")));
        // The link and the note go into one arg call, filled in a single pass. With chained calls
        // an escape such as "%2F" in the link could be mistaken for the second placeholder.
        m_outbox.sendEmail(account.email, QStringLiteral("Verify your email"),
                           QStringLiteral("Follow this link to verify your email address:\n\n%1\n\n"
                                          "The link works once, within an hour.%2").arg(link, whereTheLinkOpens(link)));
    });
}

void LocalIdentity::sendPasswordReset(const QString& email)
{
    const QString address = normalisedEmail(email);
    requireEmail(address);
    const std::optional<Account> account = m_accounts.findByEmail(address);
    if (!account)
        throw IdentityRefusal(QStringLiteral("EMAIL_NOT_FOUND"));
    m_accounts.transaction([&] {
        const QString link = actionLink(QStringLiteral("resetPassword"), newOobCode(*account, QStringLiteral("PASSWORD_RESET")));
        m_outbox.sendEmail(account->email, QStringLiteral("Reset your password"),
                           QStringLiteral("Follow this link to choose a new password:\n\n%1\n\n"
                                          "The link works once, within an hour.%2 If you did not ask for it, "
                                          "ignore this e-mail.").arg(link, whereTheLinkOpens(link)));
    });
}

// Spends the code and marks the address as verified. ID tokens issued before keep their old
// email_verified value, since no generation is raised; the next refresh brings the new one.
Account LocalIdentity::applyEmailVerification(const QString& oobCode)
{
    if (oobCode.isEmpty())
        throw IdentityRefusal(QStringLiteral("MISSING_OOB_CODE"));
    Account verified;
    m_accounts.transaction([&] {
        const std::optional<OobCode> code = m_accounts.takeOobCode(digest(oobCode), QStringLiteral("VERIFY_EMAIL"), nowMs());
        std::optional<Account> account = code ? m_accounts.find(code->uid) : std::nullopt;
        // A code sent to an earlier address is refused: it proves that address, not the one the
        // account has now.
        if (!account || account->email != code->email)
            throw IdentityRefusal(QStringLiteral("INVALID_OOB_CODE"));
        account->emailVerified = true;
        m_accounts.update(*account);
        verified = *account;
    });
    return verified;
}

// Looks at the code without spending it, so it can be called repeatedly, as the action page does
// when it is opened and again when its form is posted.
QString LocalIdentity::checkPasswordResetCode(const QString& oobCode) const
{
    if (oobCode.isEmpty())
        throw IdentityRefusal(QStringLiteral("MISSING_OOB_CODE"));
    const std::optional<OobCode> code = m_accounts.peekOobCode(digest(oobCode), QStringLiteral("PASSWORD_RESET"), nowMs());
    if (!code)
        throw IdentityRefusal(QStringLiteral("INVALID_OOB_CODE"));
    return code->email;
}

QCoro::Task<QString> LocalIdentity::resetPassword(QString oobCode, QString newPassword)
{
    // Called for its refusal alone, so that a bad code or password is turned down before the
    // costly hash and before the code is spent.
    checkPasswordResetCode(oobCode);
    requirePassword(newPassword);
    const auto hashing = [newPassword] { return hashPassword(newPassword); };
    const QString hash = co_await runInBackground(hashing);
    QString email;
    m_accounts.transaction([&] {
        // The code is taken only now, after the suspension. Of two resets running with the same
        // link, the first to get here wins and the other is refused.
        const std::optional<OobCode> code =
            m_accounts.takeOobCode(digest(oobCode), QStringLiteral("PASSWORD_RESET"), nowMs());
        std::optional<Account> account = code ? m_accounts.find(code->uid) : std::nullopt;
        if (!account)
            throw IdentityRefusal(QStringLiteral("INVALID_OOB_CODE"));
        account->passwordHash = hash;
        account->passwordUpdatedAtMs = nowMs();
        // Following the link proves the address.
        account->emailVerified = account->emailVerified || account->email == code->email;
        revokeTokens(*account);
        // No client address is named, so the failures from all of them go and the owner can sign
        // in at once with the new password.
        m_accounts.clearFailures(account->uid);
        m_accounts.update(*account);
        email = account->email;
    });
    co_return email;
}

// Signs a short-lived token that signInWithCustomToken accepts once. "uid" names the user, while
// "iss" and "sub" name the local service. The random "jti" makes two tokens for the same user
// distinct, so that using one does not use up the other.
QString LocalIdentity::createCustomToken(const QString& uid, const QJsonObject& developerClaims)
{
    const qint64 now = m_clock.now().seconds();
    QJsonObject claims{{"aud", customTokenAudience}, {"iss", QStringLiteral("local-cloud@") + m_options.projectId},
                       {"sub", QStringLiteral("local-cloud@") + m_options.projectId},
                       {"uid", uid}, {"iat", now}, {"exp", now + customTokenSeconds}, {"jti", randomText(16)}};
    // Kept nested under "claims", so a developer claim cannot collide with "uid", "exp" or the
    // other fields of the token itself.
    if (!developerClaims.isEmpty())
        claims.insert("claims", developerClaims);
    return m_signer.sign(claims);
}

std::optional<Account> LocalIdentity::account(const QString& uid) const
{
    return m_accounts.find(uid);
}

// Addresses are stored trimmed and lower-cased, so the one asked for has to be brought into the
// same form to be found.
std::optional<Account> LocalIdentity::accountByEmail(const QString& email) const
{
    return m_accounts.findByEmail(normalisedEmail(email));
}

// Replaces the whole set, so a caller who wants to add one claim must pass the existing ones
// along. Issued ID tokens keep the old claims until they expire; a refresh or a new sign-in picks
// up the new set.
bool LocalIdentity::setCustomClaims(const QString& uid, const QJsonObject& claims)
{
    std::optional<Account> account = m_accounts.find(uid);
    if (!account)
        return false;
    account->customClaims = claims;
    return m_accounts.update(*account);
}

// Changes the stored mark without raising the generation: sessions go on, and their ID tokens show
// the new value after the next refresh.
bool LocalIdentity::setEmailVerified(const QString& uid, bool verified)
{
    std::optional<Account> account = m_accounts.find(uid);
    if (!account)
        return false;
    account->emailVerified = verified;
    return m_accounts.update(*account);
}

// The number is stored as given, without a check of its form, and does not appear among the claims
// that issueTokens writes.
bool LocalIdentity::setPhoneNumber(const QString& uid, const QString& phoneNumber)
{
    std::optional<Account> account = m_accounts.find(uid);
    if (!account)
        return false;
    account->phoneNumber = phoneNumber;
    return m_accounts.update(*account);
}

bool LocalIdentity::setDisabled(const QString& uid, bool disabled)
{
    std::optional<Account> account = m_accounts.find(uid);
    if (!account)
        return false;
    m_accounts.transaction([&] {
        account->disabled = disabled;
        // Enabling the account again does not lower the generation, so tokens from before the
        // disabling stay revoked and the user has to sign in anew.
        if (disabled)
            revokeTokens(*account);
        m_accounts.update(*account);
    });
    return true;
}

bool LocalIdentity::deleteAccount(const QString& uid)
{
    if (!m_accounts.find(uid))
        return false;
    // Tokens whose claims are still cached stop passing as well, because verifyIdToken looks the
    // account up on each call and no longer finds it.
    m_accounts.remove(uid);
    return true;
}
