#pragma once
#include <QString>

// The fingerprint entries are grouped by: hex colours become "#XXX", numbers "N", white space
// one space, then the 30-bit string hash in base 36. Other installations group by the same
// value, so it is computed exactly so.
QString errorFingerprint(const QString& message);
