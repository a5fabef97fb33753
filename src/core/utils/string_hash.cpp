#include "core/utils/string_hash.h"

quint32 stringHash30(const QString& text)
{
    quint32 hash = 0;
    for (const QChar unit : text) {
        hash += unit.unicode();
        hash += hash << 10;
        hash ^= hash >> 6;
    }
    hash += hash << 3;
    hash ^= hash >> 11;
    hash += hash << 15;
    hash &= 0x3fffffff;
    return hash == 0 ? 1 : hash;
}
