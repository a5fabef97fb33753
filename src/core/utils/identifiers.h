#pragma once
#include "core/utils/clock.h"

#include <QSet>
#include <QString>

// A document id: the prefix, "_", the milliseconds since the epoch, "_" and four lower-case
// hexadecimal digits (0000 to fffe) from the secure random source.
QString generateSafeId(const QString& prefix, const Clock& clock = Clock::system());

// Safe ids for the documents of one batch, each unlike the others: ids made in one millisecond
// differ only in their four random digits, so a batch of hundreds would otherwise put some of
// its documents in one.
class SafeIdBatch
{
public:
    SafeIdBatch(QString prefix, const Clock& clock) : m_prefix(std::move(prefix)), m_clock(clock) {}
    QString next();

private:
    QString m_prefix;
    const Clock& m_clock;
    QSet<QString> m_used;
};

// 20 letters and digits from the secure random source: a document id that cannot be guessed.
QString randomDocumentId();

// A short number from 0 to 99999: the clock plus a random offset below 1000. Not unique; order
// numbers use it, and bill numbers only when no counter can be had.
qint64 generateBillNumber(const Clock& clock = Clock::system());
