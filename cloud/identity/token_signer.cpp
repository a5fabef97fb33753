/*
 * Makes and checks JSON web tokens signed with Ed25519. The constructor loads or creates the
 * secret key and derives the public key and the key id from it; signing and verifying then work
 * from that fixed set. Signing encodes header and claims, signs the joined text and appends the
 * signature. Verifying takes the same three parts asunder and hands out the claims once the
 * signature has passed.
 */
#include "identity/token_signer.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <sodium.h>
#include <stdexcept>

namespace {

constexpr auto base64Url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

QByteArray encodePart(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toBase64(base64Url);
}

std::optional<QJsonObject> decodePart(const QByteArray& part)
{
    // Without the abort flag Qt skips characters outside the alphabet, and differing texts would
    // decode to the same bytes.
    const auto decoded = QByteArray::fromBase64Encoding(part, base64Url | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    // Text that is not JSON gives a null document, which is no object either, so the next check
    // catches both.
    const QJsonDocument document = QJsonDocument::fromJson(*decoded);
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

void ensureSodium()
{
    // A repeated call returns 1, so a second signer passes. It has to come before the key pair is
    // drawn.
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium could not be initialised");
}

}

TokenSigner::TokenSigner(const QString& keyFilePath)
{
    ensureSodium();
    QFile file(keyFilePath);
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("The identity signing key cannot be read");
        m_secretKey = file.readAll();
        // The length is all that is checked. A file of another size is refused, not replaced:
        // tokens signed with the former key would fail under a new one.
        if (m_secretKey.size() != crypto_sign_SECRETKEYBYTES)
            throw std::runtime_error("The identity signing key file holds no key");
    } else {
        // The public half drawn here is dropped, as both branches derive it from the secret key
        // below. NewOnly makes the open fail if the file has appeared since the check above, so an
        // existing key is not overwritten.
        m_secretKey.resize(crypto_sign_SECRETKEYBYTES);
        QByteArray publicKey(crypto_sign_PUBLICKEYBYTES, Qt::Uninitialized);
        crypto_sign_keypair(reinterpret_cast<unsigned char*>(publicKey.data()),
                            reinterpret_cast<unsigned char*>(m_secretKey.data()));
        // Owner-only from the moment it exists: made empty with those rights, then written.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
            !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
            file.write(m_secretKey) != m_secretKey.size() || !file.flush())
            throw std::runtime_error("The identity signing key cannot be kept");
    }
    m_publicKey.resize(crypto_sign_PUBLICKEYBYTES);
    crypto_sign_ed25519_sk_to_pk(reinterpret_cast<unsigned char*>(m_publicKey.data()),
                                 reinterpret_cast<const unsigned char*>(m_secretKey.constData()));
    // The first 8 bytes of the digest as 16 hex digits: the same key file gives the same id at
    // each start.
    m_keyId = QString::fromLatin1(QCryptographicHash::hash(m_publicKey, QCryptographicHash::Sha256).left(8).toHex());
}

TokenSigner::~TokenSigner()
{
    sodium_memzero(m_secretKey.data(), size_t(m_secretKey.size()));
}

QString TokenSigner::sign(const QJsonObject& claims) const
{
    const QJsonObject header{{"alg", "EdDSA"}, {"typ", "JWT"}, {"kid", m_keyId}};
    const QByteArray signingInput = encodePart(header) + '.' + encodePart(claims);
    QByteArray signature(crypto_sign_BYTES, Qt::Uninitialized);
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(signingInput.constData()),
                         quint64(signingInput.size()), reinterpret_cast<const unsigned char*>(m_secretKey.constData()));
    return QString::fromLatin1(signingInput + '.' + signature.toBase64(base64Url));
}

std::optional<QJsonObject> TokenSigner::verify(const QString& token) const
{
    if (token.size() > 16384)
        return std::nullopt;
    const QByteArray bytes = token.toLatin1();
    const QList<QByteArray> parts = bytes.split('.');
    if (parts.size() != 3)
        return std::nullopt;
    const std::optional<QJsonObject> header = decodePart(parts[0]);
    if (!header || header->value("alg").toString() != QLatin1String("EdDSA"))
        return std::nullopt;
    const auto signature =
        QByteArray::fromBase64Encoding(parts[2], base64Url | QByteArray::AbortOnBase64DecodingErrors);
    // The check below reads crypto_sign_BYTES bytes whatever it is given, so a shorter signature
    // must not reach it.
    if (!signature || signature.decoded.size() != crypto_sign_BYTES)
        return std::nullopt;
    // The text as received, not encoded anew: other spacing or key order in the JSON would change
    // the signed bytes.
    const QByteArray signingInput = parts[0] + '.' + parts[1];
    if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.decoded.constData()),
                                    reinterpret_cast<const unsigned char*>(signingInput.constData()),
                                    quint64(signingInput.size()),
                                    reinterpret_cast<const unsigned char*>(m_publicKey.constData())) != 0)
        return std::nullopt;
    return decodePart(parts[1]);
}
