/*
 * Reads fields out of call data, names the caller and makes keyed digests of secrets. The lenient
 * readers turn absent or mistyped fields into an empty text or false, while requireCaller and
 * documentId throw FunctionError. Each SecretDigest draws its own key when constructed, so digests
 * can be compared only with others from the same key.
 */
#include "functions/auth/function_input.h"
#include "functions/function_error.h"

#include <QJsonObject>
#include <sodium.h>

QString FunctionInput::text(const QJsonValue& data, const char* key)
{
    // toObject gives an empty object when the data is not an object, so that case also ends as an
    // empty text.
    const QJsonValue value = data.toObject().value(QLatin1String(key));
    return value.isString() ? value.toString() : QString();
}

bool FunctionInput::flag(const QJsonValue& data, const char* key)
{
    return data.toObject().value(QLatin1String(key)).toBool(false);
}

QString FunctionInput::requireCaller(const FunctionCaller& caller)
{
    if (caller.isAnonymous())
        throw FunctionError(QStringLiteral("UNAUTHENTICATED"), QStringLiteral("The caller must be authenticated."));
    return caller.uid;
}

bool FunctionInput::isDocumentId(const QString& id)
{
    return !id.isEmpty() && !id.contains(QLatin1Char('/'));
}

QString FunctionInput::documentId(const QJsonObject& data, const char* key)
{
    const QJsonValue value = data.value(QLatin1String(key));
    if (!value.isString() || !isDocumentId(value.toString()))
        throw FunctionError(QStringLiteral("INVALID_ARGUMENT"),
                            QStringLiteral("\"%1\" must name one document.").arg(QLatin1String(key)));
    return value.toString();
}

SecretDigest::SecretDigest() : m_key(crypto_generichash_KEYBYTES, Qt::Uninitialized)
{
    // sodium_init returns 1 when the library is already set up, so only a negative result is a
    // failure; it must run before randombytes_buf fills the key.
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium could not be initialised");
    randombytes_buf(m_key.data(), size_t(m_key.size()));
}

QByteArray SecretDigest::of(const QString& secret) const
{
    const QByteArray bytes = secret.toUtf8();
    QByteArray digest(crypto_generichash_BYTES, Qt::Uninitialized);
    crypto_generichash(reinterpret_cast<unsigned char*>(digest.data()), size_t(digest.size()),
                       reinterpret_cast<const unsigned char*>(bytes.constData()), size_t(bytes.size()),
                       reinterpret_cast<const unsigned char*>(m_key.constData()), size_t(m_key.size()));
    return digest;
}

bool SecretDigest::same(const QByteArray& a, const QByteArray& b)
{
    // The lengths are compared first because sodium_memcmp reads the same number of bytes from
    // both.
    return a.size() == b.size() && sodium_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}
