/*
 * Signs and checks files that carry a 64-byte signature behind their content. Both directions feed
 * the content through hashPrefix into a libsodium multi-part state and differ in the last step:
 * signFile appends the result, verifyFile tests the file's tail against it. libsodium must be
 * initialised first, so each public function starts with sodium_init.
 */
#include "core/services/update/update_signature.h"

#include <QFile>
#include <sodium.h>

namespace {

constexpr qint64 chunkSize = 1 << 20;

// Feeds the file's first `length` bytes into the multi-part state, through one buffer.
bool hashPrefix(QFile& file, qint64 length, crypto_sign_state& state)
{
    QByteArray buffer(int(chunkSize), Qt::Uninitialized);
    qint64 left = length;
    while (left > 0) {
        // The cap keeps the last read out of the signature: 2.5 MiB of content takes full reads of
        // 1, 1 and 0.5 MiB. The file then stands at byte `length`, where verifyFile reads on
        // without a seek.
        const qint64 read = file.read(buffer.data(), qMin(left, chunkSize));
        // Zero means the file ended before `length`; going on would loop forever.
        if (read <= 0)
            return false;
        crypto_sign_update(&state, reinterpret_cast<const unsigned char*>(buffer.constData()), size_t(read));
        left -= read;
    }
    return true;
}

}

namespace UpdateSignature {

bool verifyFile(const QString& path, const QString& publicKeyBase64)
{
    if (sodium_init() < 0)
        return false;
    // A character outside the alphabet gives an empty array, which the size check refuses.
    const QByteArray key = QByteArray::fromBase64(publicKeyBase64.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (key.size() != qsizetype(crypto_sign_PUBLICKEYBYTES))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() <= signatureSize)
        return false;
    const qint64 contentSize = file.size() - signatureSize;
    crypto_sign_state state;
    crypto_sign_init(&state);
    if (!hashPrefix(file, contentSize, state))
        return false;
    QByteArray signature = file.read(signatureSize);
    if (signature.size() != signatureSize)
        return false;
    return crypto_sign_final_verify(&state, reinterpret_cast<unsigned char*>(signature.data()),
                                    reinterpret_cast<const unsigned char*>(key.constData())) == 0;
}

bool signFile(const QString& path, const QByteArray& secretKey)
{
    if (sodium_init() < 0 || secretKey.size() != qsizetype(crypto_sign_SECRETKEYBYTES))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    crypto_sign_state state;
    crypto_sign_init(&state);
    // A second call on the same file would sign the first signature as content.
    if (!hashPrefix(file, file.size(), state))
        return false;
    unsigned char signature[crypto_sign_BYTES];
    crypto_sign_final_create(&state, signature, nullptr, reinterpret_cast<const unsigned char*>(secretKey.constData()));
    return file.seek(file.size()) && file.write(reinterpret_cast<const char*>(signature), signatureSize) == signatureSize;
}

KeyPair newKeyPair()
{
    if (sodium_init() < 0)
        return {};
    KeyPair pair{QByteArray(crypto_sign_PUBLICKEYBYTES, '\0'), QByteArray(crypto_sign_SECRETKEYBYTES, '\0')};
    crypto_sign_keypair(reinterpret_cast<unsigned char*>(pair.publicKey.data()),
                        reinterpret_cast<unsigned char*>(pair.secretKey.data()));
    return pair;
}

}
