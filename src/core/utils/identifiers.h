#pragma once
#include "core/utils/clock.h"

#include <QString>

// A document id: the prefix, "_", the milliseconds since the epoch, "_" and four lower-case
// hexadecimal digits (0000 to fffe) from the secure random source.
QString generateSafeId(const QString& prefix, const Clock& clock = Clock::system());

// 20 letters and digits from the secure random source: a document id that cannot be guessed.
QString randomDocumentId();

// A short number from 0 to 99999: the clock plus a random offset below 1000. Not unique; order
// numbers use it, and bill numbers only when no counter can be had.
qint64 generateBillNumber(const Clock& clock = Clock::system());
