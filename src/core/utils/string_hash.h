#pragma once
#include <QString>

// The one-at-a-time hash over the text's UTF-16 code units, kept to its low 30 bits; 0 becomes
// 1. Entries and keys written by other installations are matched by it, so it never changes.
quint32 stringHash30(const QString& text);
