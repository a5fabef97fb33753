#pragma once
#include "core/data/db/database.h"

#include <QVariant>
#include <QVariantList>

// Special values placed in a write: the server's time, an atomic increment, an array union or
// remove, a field delete. Each is built in the form the target database takes, at the moment
// it is built, so a write map is built and written within one operation.
class AppFieldValue
{
public:
    static QVariant serverTimestamp(const Database& target);
    // An integer or a real; a negative amount decrements.
    static QVariant increment(const Database& target, const QVariant& amount);
    static QVariant arrayUnion(const Database& target, const QVariantList& elements);
    static QVariant arrayRemove(const Database& target, const QVariantList& elements);
    static QVariant deleteField(const Database& target);
};
