#pragma once
#include <QByteArray>
#include <QString>

// An update package is a tar archive followed by the Ed25519ph signature (64 bytes) of every
// byte before it, so one file carries both. Files are read in chunks, never whole.
namespace UpdateSignature {

inline constexpr qint64 signatureSize = 64;

// Whether `path` ends in a valid signature of its content under `publicKeyBase64` (32 bytes).
// An empty or unreadable key verifies nothing.
bool verifyFile(const QString& path, const QString& publicKeyBase64);

// Appends the signature of the file's content made with `secretKey` (libsodium's 64-byte
// Ed25519 secret key). False when the file cannot be read or written.
bool signFile(const QString& path, const QByteArray& secretKey);

struct KeyPair
{
    QByteArray publicKey;   // 32 bytes
    QByteArray secretKey;   // 64 bytes
};
KeyPair newKeyPair();

}
