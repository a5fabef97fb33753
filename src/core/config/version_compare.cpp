/*
 * Compares dotted version texts as numbers, so 1.10.0 counts as above 1.9.0.
 */
#include "core/config/version_compare.h"

#include <QList>
#include <QStringList>
#include <optional>

namespace {

std::optional<QList<qlonglong>> versionNumbers(const QString& version)
{
    QList<qlonglong> parts;
    for (const QString& part : version.split(QLatin1Char('.'))) {
        bool ok = false;
        const qlonglong value = part.toLongLong(&ok, 10);
        // An empty piece fails too, so "1..2" is as unreadable as "1.2-beta".
        if (!ok)
            return std::nullopt;
        parts.append(value);
    }
    return parts;
}

}

bool isVersionLower(const QString& current, const QString& other)
{
    if (other.isEmpty())
        return false;
    const auto a = versionNumbers(current);
    const auto b = versionNumbers(other);
    if (!a || !b)
        return false;
    // The first difference decides: 1.2 against 1.2.1 compares 0 with 1 at the third place and
    // gives true.
    for (int i = 0; i < 3; ++i) {
        const qlonglong left = i < a->size() ? a->at(i) : 0;
        const qlonglong right = i < b->size() ? b->at(i) : 0;
        if (left != right)
            return left < right;
    }
    return false;
}
