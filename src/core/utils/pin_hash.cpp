#include "core/utils/pin_hash.h"

#include <QByteArray>
#include <new>
#include <sodium.h>
#include <stdexcept>

namespace {

void ensureSodium()
{
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium could not be initialised");
}

// Wipes the UTF-8 copy of the PIN when it goes out of scope.
struct SecretBytes
{
    explicit SecretBytes(const QString& text) : bytes(text.toUtf8()) {}
    ~SecretBytes() { sodium_memzero(bytes.data(), size_t(bytes.size())); }
    QByteArray bytes;
};

}

namespace PinHash {

QString hash(const QString& pin)
{
    ensureSodium();
    const SecretBytes secret(pin);
    char out[crypto_pwhash_STRBYTES];
    // The only failure is the memory the interactive limits ask for.
    if (crypto_pwhash_str(out, secret.bytes.constData(), quint64(secret.bytes.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::bad_alloc();
    return QString::fromLatin1(out);
}

bool verify(const QString& hash, const QString& pin)
{
    if (!hash.startsWith(QLatin1String("$argon2id$")))
        return false;
    ensureSodium();
    const QByteArray stored = hash.toLatin1();
    if (stored.size() >= crypto_pwhash_STRBYTES)
        return false;
    const SecretBytes secret(pin);
    return crypto_pwhash_str_verify(stored.constData(), secret.bytes.constData(),
                                    quint64(secret.bytes.size())) == 0;
}

bool matchesLegacyPin(const QString& storedPin, const QString& pin)
{
    // Compared where the texts stand: no copy to wipe, and nothing allocated, so a search through
    // thousands of records for a free PIN stays cheap.
    if (storedPin.isEmpty() || storedPin.size() != pin.size())
        return false;
    ensureSodium();
    return sodium_memcmp(storedPin.constData(), pin.constData(), size_t(storedPin.size()) * sizeof(QChar)) == 0;
}

}
