#pragma once
#include "functions/auth/function_input.h"

#include <QHash>
#include <QString>
#include <optional>

// The six-digit codes (e-mail or text message) and the proofs a matched code earns, held in
// the server's memory only (a restart voids them) and only as keyed digests. A code lives 10
// minutes. Guesses are counted per key (the address, or a phone hand-off) across resends:
// after 5 wrong tries in an hour no code of that key matches until the hour is over. Codes go
// to one recipient at most 5 times an hour, and on the asking of one client address at most 10
// times. A proof lives 30 minutes and is spent once.
class EmailCodeBook
{
public:
    static constexpr qint64 codeLifetimeMs = 10 * 60 * 1000;
    static constexpr int wrongTryLimit = 5;
    static constexpr qint64 guardWindowMs = 60 * 60 * 1000;
    static constexpr int sendLimit = 5;
    static constexpr int clientSendLimit = 10;
    static constexpr qint64 proofLifetimeMs = 30 * 60 * 1000;

    enum class Check { Matched, Wrong, Expired, Missing, Locked };

    // A fresh code under `key` for `recipient`, asked from `client`, replacing any earlier one;
    // none when the recipient or the client has had its codes for the hour.
    std::optional<QString> issueCode(const QString& key, const QString& recipient, const QString& client, qint64 nowMs);
    Check check(const QString& key, const QString& code, qint64 nowMs);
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
    };
    struct Proof
    {
        QString email;
        qint64 expiresAtMs = 0;
    };
    // How many times something happened in the hour that began with its first time.
    struct Hour
    {
        qint64 startMs = 0;
        int count = 0;
    };
    using Hours = QHash<QString, Hour>;

    static int countIn(const Hours& hours, const QString& key, qint64 nowMs);
    static void count(Hours& hours, const QString& key, qint64 nowMs);
    bool locked(const QString& key, qint64 nowMs) const;
    void dropExpired(qint64 nowMs);

    SecretDigest m_digest;
    QHash<QString, Code> m_codes;
    QHash<QByteArray, Proof> m_proofs;
    Hours m_wrongTries;
    Hours m_sends;
    Hours m_clientSends;
};
