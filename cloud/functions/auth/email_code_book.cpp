#include "functions/auth/email_code_book.h"

#include <sodium.h>

QString EmailCodeBook::issueCode(const QString& email, qint64 nowMs)
{
    dropExpired(nowMs);
    const QString code = QStringLiteral("%1").arg(randombytes_uniform(1000000), 6, 10, QLatin1Char('0'));
    m_codes.insert(email, Code{m_digest.of(email + QLatin1Char('\n') + code), nowMs + codeLifetimeMs, 0});
    return code;
}

EmailCodeBook::Check EmailCodeBook::check(const QString& email, const QString& code, qint64 nowMs)
{
    const auto found = m_codes.find(email);
    if (found == m_codes.end())
        return Check::Missing;
    if (nowMs > found->expiresAtMs) {
        m_codes.erase(found);
        return Check::Expired;
    }
    if (!SecretDigest::same(found->digest, m_digest.of(email + QLatin1Char('\n') + code))) {
        if (++found->wrongTries >= wrongTryLimit)
            m_codes.erase(found);
        return Check::Wrong;
    }
    m_codes.erase(found);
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
}
