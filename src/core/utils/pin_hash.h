#pragma once
#include <QString>

// PINs are kept only as salted argon2id hashes in libsodium's self-describing text form
// ("$argon2id$v=19$m=...,t=...,p=...$salt$hash"), so the cost can rise later and old hashes
// still verify.
namespace PinHash {

// A fresh salt every call: hashing the same PIN twice gives two different texts.
QString hash(const QString& pin);

// False for a wrong PIN and for anything that is not a hash of ours (an empty text, a clear PIN).
bool verify(const QString& hash, const QString& pin);

// Documents from before hashing still hold the PIN itself; compared without an early exit.
// An empty stored PIN matches nothing.
bool matchesLegacyPin(const QString& storedPin, const QString& pin);

}
