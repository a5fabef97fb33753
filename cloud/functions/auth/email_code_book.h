#pragma once
#include "functions/auth/function_input.h"

#include <QHash>
#include <QString>
#include <optional>

// The six-digit e-mail codes and the proofs a matched code earns, held in the server's memory
// only (a restart voids them) and only as keyed digests. A code lives 10 minutes and dies at
// its fifth wrong try; a proof lives 30 minutes and is spent once.
class EmailCodeBook
{
public:
    static constexpr qint64 codeLifetimeMs = 10 * 60 * 1000;
    static constexpr int wrongTryLimit = 5;
    static constexpr qint64 proofLifetimeMs = 30 * 60 * 1000;

    enum class Check { Matched, Wrong, Expired, Missing };

    // A fresh code for the address, replacing any earlier one.
    QString issueCode(const QString& email, qint64 nowMs);
    Check check(const QString& email, const QString& code, qint64 nowMs);
    // A proof that the address's owner read a code sent to it.
    QString issueProof(const QString& email, qint64 nowMs);
    // The address a live proof is for.
    std::optional<QString> proofEmail(const QString& proof, qint64 nowMs) const;
    void spendProof(const QString& proof);

private:
    struct Code
    {
        QByteArray digest;
        qint64 expiresAtMs = 0;
        int wrongTries = 0;
    };
    struct Proof
    {
        QString email;
        qint64 expiresAtMs = 0;
    };

    void dropExpired(qint64 nowMs);

    SecretDigest m_digest;
    QHash<QString, Code> m_codes;
    QHash<QByteArray, Proof> m_proofs;
};
