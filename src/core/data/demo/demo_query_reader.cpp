#include "core/data/demo/demo_query_reader.h"

#include "core/data/db/database_error.h"
#include "core/data/db/snapshots.h"
#include "core/data/db/values.h"
#include "core/data/demo/demo_paths.h"

#include <algorithm>
#include <vector>

namespace {

QVariant fieldOf(const DemoCandidate& candidate, const FieldPath& field)
{
    if (field.isDocumentId())
        return DemoPaths::idOf(candidate.path);
    return Values::lookup(candidate.data, field.components());
}

std::weak_ordering compareOrThrow(const QVariant& a, const QVariant& b)
{
    if (const auto order = Values::compare(a, b))
        return *order;
    throw DatabaseError::argument(QStringLiteral("Cannot compare local field values ") + Values::toText(a) +
                                  QStringLiteral(" and ") + Values::toText(b) + QLatin1Char('.'));
}

bool holds(const FieldFilter& filter, const QVariant& value)
{
    switch (filter.op) {
    case FilterOperator::IsEqualTo:
        return Values::equal(value, filter.operand);
    case FilterOperator::IsNotEqualTo:
        return !Values::isNull(value) && !Values::equal(value, filter.operand);
    case FilterOperator::WhereIn: {
        const QVariantList options = filter.operand.toList();
        return std::any_of(options.begin(), options.end(),
                           [&value](const QVariant& option) { return Values::equal(option, value); });
    }
    default:
        break;
    }
    if (Values::isNull(value))
        return false;
    const auto order = compareOrThrow(value, filter.operand);
    switch (filter.op) {
    case FilterOperator::IsLessThan:
        return order < 0;
    case FilterOperator::IsLessThanOrEqualTo:
        return order <= 0;
    case FilterOperator::IsGreaterThan:
        return order > 0;
    default:
        return order >= 0;
    }
}

// A candidate with the values of its ordered fields looked up once.
struct Keyed
{
    QList<QVariant> keys;
    QString id;
    const DemoCandidate* candidate;
};

}  // namespace

bool DemoQueryReader::contains(const QString& documentPath) const
{
    if (m_spec.group)
        return DemoPaths::collectionIdOf(documentPath) == m_spec.path;
    return DemoPaths::parentOf(documentPath) == m_spec.path;
}

bool DemoQueryReader::matches(const DemoCandidate& candidate) const
{
    for (const FieldFilter& filter : m_spec.filters) {
        if (!holds(filter, fieldOf(candidate, filter.field)))
            return false;
    }
    return true;
}

QList<DemoCandidate> DemoQueryReader::read(QList<DemoCandidate> candidates) const
{
    std::vector<Keyed> kept;
    kept.reserve(candidates.size());
    for (const DemoCandidate& candidate : candidates) {
        if (!matches(candidate))
            continue;
        Keyed keyed{{}, DemoPaths::idOf(candidate.path), &candidate};
        bool complete = true;
        for (const FieldOrdering& ordering : m_spec.orderings) {
            QVariant key = fieldOf(candidate, ordering.field);
            if (Values::isNull(key)) {
                complete = false;
                break;
            }
            keyed.keys.append(std::move(key));
        }
        if (complete)
            kept.push_back(std::move(keyed));
    }

    const auto& orderings = m_spec.orderings;
    const auto order = [&orderings](const QList<QVariant>& aKeys, const QString& aId, const QString& aPath,
                                    const Keyed& b) {
        for (qsizetype i = 0; i < orderings.size(); ++i) {
            const auto result = compareOrThrow(aKeys.at(i), b.keys.at(i));
            if (result != 0)
                return orderings.at(i).descending ? 0 <=> result : result;
        }
        const int byId = QString::compare(aId, b.id);
        if (byId != 0)
            return byId < 0 ? std::weak_ordering::less : std::weak_ordering::greater;
        // Documents of different collections of a group can share an id.
        const int byPath = QString::compare(aPath, b.candidate->path);
        return byPath < 0 ? std::weak_ordering::less
                          : (byPath > 0 ? std::weak_ordering::greater : std::weak_ordering::equivalent);
    };
    const auto before = [&order](const Keyed& a, const Keyed& b) {
        return order(a.keys, a.id, a.candidate->path, b) < 0;
    };

    if (m_spec.startAfter) {
        const DocumentSnapshot& cursor = *m_spec.startAfter;
        const DemoCandidate cursorDocument{cursor.reference().path(), cursor.data().value_or(QVariantMap{})};
        QList<QVariant> cursorKeys;
        for (const FieldOrdering& ordering : orderings)
            cursorKeys.append(fieldOf(cursorDocument, ordering.field));
        const QString cursorId = DemoPaths::idOf(cursorDocument.path);
        std::erase_if(kept, [&](const Keyed& keyed) {
            return order(cursorKeys, cursorId, cursorDocument.path, keyed) >= 0;
        });
    }

    if (m_spec.limit && qsizetype(*m_spec.limit) < qsizetype(kept.size())) {
        const auto middle = kept.begin() + *m_spec.limit;
        std::partial_sort(kept.begin(), middle, kept.end(), before);
        kept.erase(middle, kept.end());
    } else {
        std::sort(kept.begin(), kept.end(), before);
    }

    QList<DemoCandidate> result;
    result.reserve(qsizetype(kept.size()));
    for (const Keyed& keyed : kept)
        result.append(*keyed.candidate);
    return result;
}
