/*
 * Hands out six-digit codes, checks guesses against stored digests and keeps the proofs that
 * callers ask for after a match. issueCode sweeps old entries, tests two hourly counters and then
 * stores the code's digest under its key, where check looks it up. Wrong guesses are counted apart
 * from the codes, so replacing a code leaves them standing. Time comes in as nowMs on the calls
 * that need it; no clock is read here.
 */
#include "functions/auth/email_code_book.h"

#include <QDebug>
#include <sodium.h>

int EmailCodeBook::countIn(const Hours& hours, const QString& key, qint64 nowMs)
{
    const auto found = hours.constFind(key);
    return found == hours.constEnd() || nowMs - found->startMs >= guardWindowMs ? 0 : found->count;
}

void EmailCodeBook::count(Hours& hours, const QString& key, qint64 nowMs)
{
    Hour& hour = hours[key];
    // A new key starts with startMs 0, so a present-day nowMs opens its window here. The window is
    // fixed, not sliding: after counts at 10:00 and 10:50, both lapse at 11:00.
    if (nowMs - hour.startMs >= guardWindowMs)
        hour = Hour{nowMs, 0};
    ++hour.count;
}

bool EmailCodeBook::locked(const QString& key, qint64 nowMs) const
{
    return countIn(m_wrongTries, key, nowMs) >= wrongTryLimit;
}

std::optional<QString> EmailCodeBook::issueCode(const QString& key, const QString& recipient, const QString& client,
                                                qint64 nowMs)
{
    dropExpired(nowMs);
    if (countIn(m_sends, recipient, nowMs) >= sendLimit || countIn(m_clientSends, client, nowMs) >= clientSendLimit) {
        qInfo().noquote() << "🛡️ A verification code was refused: too many were asked for this hour";
        return std::nullopt;
    }
    // Both limits are tested before either is counted, so a refused request uses up neither
    // allowance.
    count(m_sends, recipient, nowMs);
    count(m_clientSends, client, nowMs);
    // Zero-padding keeps the length: 42 becomes 000042.
    const QString code = QStringLiteral("%1").arg(randombytes_uniform(1000000), 6, 10, QLatin1Char('0'));
    // The key is part of the digested text, so check must join key, line feed and code in the same
    // way.
    m_codes.insert(key, Code{m_digest.of(key + QLatin1Char('\n') + code), nowMs + codeLifetimeMs});
    return code;
}

EmailCodeBook::Check EmailCodeBook::check(const QString& key, const QString& code, qint64 nowMs)
{
    const auto found = m_codes.find(key);
    if (found == m_codes.end())
        return locked(key, nowMs) ? Check::Locked : Check::Missing;
    if (nowMs > found->expiresAtMs) {
        m_codes.erase(found);
        return Check::Expired;
    }
    // Locked, not even the right code matches: a fresh code does not buy fresh guesses.
    if (locked(key, nowMs))
        return Check::Locked;
    if (!SecretDigest::same(found->digest, m_digest.of(key + QLatin1Char('\n') + code))) {
        count(m_wrongTries, key, nowMs);
        // The fifth wrong guess still answers Wrong and sets the lock; the sixth call answers
        // Locked.
        if (locked(key, nowMs))
            qInfo().noquote() << "🛡️ Verification codes locked for an hour after" << wrongTryLimit << "wrong tries";
        return Check::Wrong;
    }
    m_codes.erase(found);
    m_wrongTries.remove(key);
    return Check::Matched;
}

QString EmailCodeBook::issueProof(const QString& email, qint64 nowMs)
{
    QByteArray bytes(32, Qt::Uninitialized);
    randombytes_buf(bytes.data(), size_t(bytes.size()));
    const QString proof = QString::fromLatin1(bytes.toHex());
    m_proofs.insert(m_digest.of(proof), Proof{email, nowMs + proofLifetimeMs});
    return proof;
}

std::optional<QString> EmailCodeBook::proofEmail(const QString& proof, qint64 nowMs) const
{
    const auto found = m_proofs.constFind(m_digest.of(proof));
    if (found == m_proofs.constEnd() || nowMs > found->expiresAtMs)
        return std::nullopt;
    return found->email;
}

void EmailCodeBook::spendProof(const QString& proof)
{
    m_proofs.remove(m_digest.of(proof));
}

void EmailCodeBook::dropExpired(qint64 nowMs)
{
    for (auto it = m_codes.begin(); it != m_codes.end();)
        it = nowMs > it->expiresAtMs ? m_codes.erase(it) : std::next(it);
    for (auto it = m_proofs.begin(); it != m_proofs.end();)
        it = nowMs > it->expiresAtMs ? m_proofs.erase(it) : std::next(it);
    for (Hours* hours : {&m_wrongTries, &m_sends, &m_clientSends}) {
        for (auto it = hours->begin(); it != hours->end();)
            it = nowMs - it->startMs >= guardWindowMs ? hours->erase(it) : std::next(it);
    }
}
