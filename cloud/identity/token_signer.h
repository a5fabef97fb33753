#pragma once
#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <optional>

// Signs and checks the identity service's JSON web tokens with an Ed25519 key made at the first
// start and kept in an owner-only file. The key is never logged and never leaves the file.
class TokenSigner
{
public:
    // Reads the key file, or makes it when it is missing; throws std::runtime_error when the
    // file cannot be read, written or holds something else.
    explicit TokenSigner(const QString& keyFilePath);
    ~TokenSigner();
    TokenSigner(const TokenSigner&) = delete;
    TokenSigner& operator=(const TokenSigner&) = delete;

    // "<header>.<claims>.<signature>", each base64url without padding; alg "EdDSA".
    QString sign(const QJsonObject& claims) const;
    // The claims of a token this key signed; none for anything else (malformed, foreign key,
    // another algorithm). Times are the caller's to check.
    std::optional<QJsonObject> verify(const QString& token) const;

private:
    QByteArray m_secretKey;   // crypto_sign_SECRETKEYBYTES, wiped on destruction
    QByteArray m_publicKey;
    QString m_keyId;
};
