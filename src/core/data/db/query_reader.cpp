/*
 * Decides which in-memory documents a query returns, and in what order. Each document's queried
 * fields are looked up into one value table; admit() filters on them, then select() applies
 * cursor, order and limit using the same values. The two general reads take this path, while the
 * read over a moment index walks a sorted range instead and suits only queries for which
 * indexedField() names a field. Entries hold views and pointers into the documents being read,
 * which must stay in place until the result is built.
 */
#include "core/data/db/query_reader.h"

#include "core/data/db/database_error.h"
#include "core/data/db/snapshots.h"
#include "core/data/db/timestamp.h"
#include "core/data/db/values.h"
#include "core/data/db/document_paths.h"
#include "core/data/db/write_applier.h"

#include <algorithm>
#include <optional>
#include <vector>

// A document as the read sees it: where it lies, its data, and where its looked-up field
// values start in the read's value table.
struct QueryReader::Entry
{
    // Both views borrow their characters from the candidate's path or the collection's keys, so
    // those strings must outlive the entry.
    QStringView parent;
    QStringView id;
    const QVariantMap* data;
    qsizetype index;   // of the candidate, or of the document in the order it was met
    std::size_t values = 0;

    QString path() const
    {
        QString path;
        path.reserve(parent.size() + 1 + id.size());
        path.append(parent).append(QLatin1Char('/')).append(id);
        return path;
    }
};

namespace {

// Turns an absent field into a null value, for callers that need not tell the two apart.
QVariant fieldOf(QStringView id, const QVariantMap& data, const FieldPath& field)
{
    return QueryReader::find(id, data, field).value_or(QVariant());
}

// Two values without an order between them fail the whole read instead of being left out of it.
std::weak_ordering compareOrThrow(const QVariant& a, const QVariant& b)
{
    // Most ordered fields are moments: compared directly, the result is the same.
    static const QMetaType timestamp = QMetaType::fromType<Timestamp>();
    if (a.metaType() == timestamp && b.metaType() == timestamp)
        return *static_cast<const Timestamp*>(a.constData()) <=> *static_cast<const Timestamp*>(b.constData());
    if (const auto order = Values::compare(a, b))
        return *order;
    throw DatabaseError::argument(QStringLiteral("Cannot compare local field values ") + Values::toText(a) +
                                  QStringLiteral(" and ") + Values::toText(b) + QLatin1Char('.'));
}

bool holds(const FieldFilter& filter, const QVariant& value)
{
    // Equality, inequality and membership are settled here and never throw for differing kinds
    // through compareOrThrow; only the four range operators go on to it.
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
    // A time the store has not set yet is no moment a range can hold, as in the store's own
    // type order.
    if (Values::isNull(value) || PendingServerTime::is(value))
        return false;
    const auto order = compareOrThrow(value, filter.operand);
    switch (filter.op) {
    case FilterOperator::IsLessThan:
        return order < 0;
    case FilterOperator::IsLessThanOrEqualTo:
        return order <= 0;
    case FilterOperator::IsGreaterThan:
        return order > 0;
    // Only IsGreaterThanOrEqualTo can arrive here, since the other operators have returned by now.
    default:
        return order >= 0;
    }
}

// Gives a field one slot however often the query names it. Two filters on "date" and an ordering
// by "date" leave one field, filter slots 0 and 0, and order slot 0.
qsizetype fieldIndex(QList<FieldPath>& fields, const FieldPath& field)
{
    const qsizetype found = fields.indexOf(field);
    if (found >= 0)
        return found;
    fields.append(field);
    return fields.size() - 1;
}

}  // namespace

QueryReader::QueryReader(const QuerySpec& spec) : m_spec(spec)
{
    for (const FieldFilter& filter : spec.filters)
        m_filterFields.append(fieldIndex(m_fields, filter.field));
    for (const FieldOrdering& ordering : spec.orderings)
        m_orderFields.append(fieldIndex(m_fields, ordering.field));
}

// For "users/u1/posts/p1" a group query compares "posts" with its collection id, and a plain query
// compares "users/u1/posts" with its path.
bool QueryReader::contains(const QString& documentPath) const
{
    if (m_spec.group)
        return DocumentPaths::collectionIdOf(documentPath) == m_spec.path;
    return DocumentPaths::parentOf(documentPath) == m_spec.path;
}

// Tests filters and the presence of ordered fields only; collection, cursor and limit play no
// part. The entry's value start of 0 fits the empty table made here.
bool QueryReader::matches(const QueryCandidate& candidate) const
{
    const qsizetype slash = candidate.path.lastIndexOf(QLatin1Char('/'));
    const QStringView path(candidate.path);
    const Entry entry{path.left(slash), path.mid(slash + 1), &candidate.data, 0};
    std::vector<QVariant> values;
    return admit(entry, values);
}

// An empty result means the field is absent, while a stored null comes back as a null value.
// admit() relies on the difference.
std::optional<QVariant> QueryReader::find(QStringView id, const QVariantMap& data, const FieldPath& field)
{
    if (field.isDocumentId())
        return id.toString();
    const QVariant* found = Values::find(data, field.components());
    return found ? std::optional<QVariant>(*found) : std::nullopt;
}

// Looks the entry's fields up into the value table and keeps them when it passes every
// filter and holds every ordered field (a null one included: it orders first).
bool QueryReader::admit(const Entry& entry, std::vector<QVariant>& values) const
{
    const std::size_t start = values.size();
    // The table holds null for an absent field too, so these bits remember which of the first 64
    // were absent. With two fields and only the second absent, the mask is 2.
    quint64 missing = 0;
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        std::optional<QVariant> value = find(entry.id, *entry.data, m_fields.at(i));
        if (!value && i < 64)
            missing |= quint64(1) << i;
        values.push_back(value ? std::move(*value) : QVariant());
    }
    bool kept = true;
    for (qsizetype i = 0; kept && i < m_spec.filters.size(); ++i)
        kept = holds(m_spec.filters.at(i), values[start + std::size_t(m_filterFields.at(i))]);
    for (qsizetype i = 0; kept && i < m_orderFields.size(); ++i) {
        const qsizetype field = m_orderFields.at(i);
        // Fields past the first 64 have no bit, and a shift that wide would be undefined, so they
        // are looked up again.
        kept = field < 64 ? !(missing & (quint64(1) << field))
                          : find(entry.id, *entry.data, m_fields.at(field)).has_value();
    }
    // Taking back a rejected entry's values keeps the table dense. With two fields, an entry kept
    // at 0 and a rejected one at 2 let the next start at 2 again.
    if (!kept)
        values.resize(start);
    return kept;
}

// Returns pointers into `entries`, which must not grow or go away while they are used. The cursor
// is applied before the limit, so the limit counts only documents after it.
std::vector<const QueryReader::Entry*> QueryReader::select(const std::vector<Entry>& entries,
                                                                   std::vector<QVariant>& values) const
{
    std::vector<const Entry*> kept;
    kept.reserve(entries.size());
    for (const Entry& entry : entries)
        kept.push_back(&entry);

    const auto& orderings = m_spec.orderings;
    const auto& orderFields = m_orderFields;
    // The entry's ordered values, looked up when it was admitted.
    const auto keyOf = [&values, &orderFields](const Entry& entry, qsizetype i) -> const QVariant& {
        return values[entry.values + std::size_t(orderFields.at(i))];
    };
    // The left side comes as callables so that the cursor, which is no Entry, follows the same
    // order as the documents. The path is built only when ordered values and ids are all equal.
    const auto order = [&](const auto& aKey, QStringView aId, const auto& aPath, const Entry& b) {
        for (qsizetype i = 0; i < orderings.size(); ++i) {
            const auto result = compareOrThrow(aKey(i), keyOf(b, i));
            // Comparing 0 with the result swaps less and greater. Only the field's order is
            // reversed; the id and path tie-breaks below stay ascending.
            if (result != 0)
                return orderings.at(i).descending ? 0 <=> result : result;
        }
        const int byId = aId.compare(b.id);
        if (byId != 0)
            return byId < 0 ? std::weak_ordering::less : std::weak_ordering::greater;
        // Documents of different collections of a group can share an id.
        const int byPath = QString::compare(aPath(), b.path());
        return byPath < 0 ? std::weak_ordering::less
                          : (byPath > 0 ? std::weak_ordering::greater : std::weak_ordering::equivalent);
    };
    const auto before = [&](const Entry* a, const Entry* b) {
        return order([&](qsizetype i) -> const QVariant& { return keyOf(*a, i); }, a->id,
                     [a] { return a->path(); }, *b) < 0;
    };

    if (m_spec.startAfter) {
        const DocumentSnapshot& cursor = *m_spec.startAfter;
        const QString cursorPath = cursor.reference().path();
        const QString cursorId = DocumentPaths::idOf(cursorPath);
        // A cursor whose document has no data gets null keys, except for an ordering by document
        // id.
        const QVariantMap cursorData = cursor.data().value_or(QVariantMap{});
        QList<QVariant> cursorKeys;
        for (const FieldOrdering& ordering : orderings)
            cursorKeys.append(fieldOf(cursorId, cursorData, ordering.field));
        // Drops the cursor itself and what sorts before it. With an ascending order and a cursor
        // at 5, values 3 and 5 of the same document go and 8 stays; another document at 5 stays if
        // its id sorts later.
        std::erase_if(kept, [&](const Entry* entry) {
            return order([&](qsizetype i) -> const QVariant& { return cursorKeys.at(i); }, cursorId,
                         [&cursorPath] { return cursorPath; }, *entry) >= 0;
        });
    }

    // With a limit of 10 and 500 entries only the first 10 need sorting; the rest are cut off
    // unsorted.
    if (m_spec.limit && qsizetype(*m_spec.limit) < qsizetype(kept.size())) {
        const auto middle = kept.begin() + *m_spec.limit;
        std::partial_sort(kept.begin(), middle, kept.end(), before);
        kept.erase(middle, kept.end());
    } else {
        std::sort(kept.begin(), kept.end(), before);
    }
    return kept;
}

QList<QueryCandidate> QueryReader::read(QList<QueryCandidate> candidates) const
{
    // The list may share its buffer with the caller's. Without this, the non-const access at the
    // end could copy the buffer and leave the entries pointing at the old one.
    candidates.detach();   // the entries point into it
    std::vector<Entry> entries;
    entries.reserve(std::size_t(candidates.size()));
    std::vector<QVariant> values;
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        const QString& path = candidates.at(i).path;
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        Entry entry{QStringView(path).left(slash), QStringView(path).mid(slash + 1), &candidates.at(i).data, i,
                    values.size()};
        if (admit(entry, values))
            entries.push_back(entry);
    }
    QList<QueryCandidate> result;
    // select() has finished comparing before the first candidate is moved out, and each index
    // occurs once, so no entry reads a moved-from candidate.
    for (const Entry* entry : select(entries, values))
        result.append(std::move(candidates[entry->index]));
    return result;
}

QList<QueryCandidate> QueryReader::read(const Collections& collections) const
{
    std::vector<Entry> entries;
    std::vector<QVariant> values;
    qsizetype index = 0;
    for (const auto& [path, documents] : collections) {
        for (const auto& [id, data] : *documents) {
            Entry entry{path, id, &data, index++, values.size()};
            if (admit(entry, values))
                entries.push_back(entry);
        }
    }
    // The collections belong to the caller, so data is copied, not moved, and full paths are
    // joined only for the selected documents.
    QList<QueryCandidate> result;
    for (const Entry* entry : select(entries, values))
        result.append({entry->path(), *entry->data});
    return result;
}

// Names the field whose moment index can answer this query, or nothing. That takes a single
// collection, no cursor, exactly one ordering, and filters on that same field with moments as
// operands.
std::optional<FieldPath> QueryReader::indexedField() const
{
    if (m_spec.group || m_spec.startAfter || m_spec.orderings.size() != 1)
        return std::nullopt;
    const FieldPath& field = m_spec.orderings.first().field;
    if (field.isDocumentId())
        return std::nullopt;
    const auto isMoment = [](const QVariant& value) { return value.metaType() == QMetaType::fromType<Timestamp>(); };
    for (const FieldFilter& filter : m_spec.filters) {
        if (!(filter.field == field))
            return std::nullopt;
        if (filter.op == FilterOperator::WhereIn) {
            // An empty list passes this test; the indexed read then finds that no moment holds and
            // returns nothing.
            const QVariantList options = filter.operand.toList();
            if (!std::all_of(options.begin(), options.end(), isMoment))
                return std::nullopt;
        } else if (!isMoment(filter.operand)) {
            return std::nullopt;
        }
    }
    return field;
}

// Requires indexedField() to have named the field this index was built on. It reads only byMoment,
// so the caller must first consult otherValues and nulls: documents counted there are not returned
// here.
QList<QueryCandidate> QueryReader::read(const QString& collectionPath, const CollectionDocuments& documents,
                                           const MomentIndex& index) const
{
    using Moments = std::map<Timestamp, std::set<QString>>;
    const Moments& moments = index.byMoment;
    // The range the bounds leave: from the latest lower bound to the earliest upper bound.
    Moments::const_iterator low = moments.begin();
    Moments::const_iterator high = moments.end();
    // The end iterator has no moment to compare, so it counts as later than every entry, here and
    // in `earlier`.
    const auto later = [&moments](Moments::const_iterator a, Moments::const_iterator b) {
        return a == moments.end() || (b != moments.end() && b->first < a->first) ? a : b;
    };
    const auto earlier = [&moments](Moments::const_iterator a, Moments::const_iterator b) {
        return a == moments.end() || (b != moments.end() && b->first < a->first) ? b : a;
    };
    // `low` is included and `high` is not. With moments 10, 20 and 30, "greater than 10" moves low
    // to 20 and "at most 20" moves high to 30, leaving just 20. Equality, inequality and WhereIn
    // do not narrow the range; `take` checks them.
    for (const FieldFilter& filter : m_spec.filters) {
        const Timestamp moment = filter.operand.value<Timestamp>();
        switch (filter.op) {
        case FilterOperator::IsGreaterThan:
            low = later(low, moments.upper_bound(moment));
            break;
        case FilterOperator::IsGreaterThanOrEqualTo:
            low = later(low, moments.lower_bound(moment));
            break;
        case FilterOperator::IsLessThan:
            high = earlier(high, moments.lower_bound(moment));
            break;
        case FilterOperator::IsLessThanOrEqualTo:
            high = earlier(high, moments.upper_bound(moment));
            break;
        default:
            break;
        }
    }
    QList<QueryCandidate> result;
    // Contradictory bounds can put low at or past high: above 20 and below 20 gives low 30 and
    // high 20. The walks below stop only on meeting the other end, so they must not start then.
    if (low == moments.end() || (high != moments.end() && !(low->first < high->first)))
        return result;

    const bool descending = m_spec.orderings.first().descending;
    const auto full = [this, &result] { return m_spec.limit && result.size() >= qsizetype(*m_spec.limit); };
    // Ties keep the id order in both directions.
    const auto take = [&](Moments::const_iterator at) {
        // The documents under one moment share its value, so one check of the filters serves them
        // all.
        const QVariant value = QVariant::fromValue(at->first);
        for (const FieldFilter& filter : m_spec.filters) {
            if (!holds(filter, value))
                return;
        }
        for (const QString& id : at->second) {
            if (full())
                return;
            // at() throws for an id missing from `documents`, so the index must match the
            // collection's current documents.
            result.append({collectionPath + QLatin1Char('/') + id, documents.at(id)});
        }
    };
    // `high` lies one past the range, so the descending walk steps back before it takes and still
    // reaches low. Both walks stop early once the limit is full.
    if (descending) {
        for (auto at = high; at != low && !full();)
            take(--at);
    } else {
        for (auto at = low; at != high && !full(); ++at)
            take(at);
    }
    return result;
}
