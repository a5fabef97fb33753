#include "store/field_index.h"

#include "store/document_codec.h"
#include "store/sqlite_connection.h"

#include "core/data/db/database_error.h"
#include "core/data/db/snapshots.h"
#include "core/data/db/timestamp.h"
#include "core/data/db/values.h"
#include "core/data/db/document_paths.h"

#include <limits>

namespace {

constexpr int pageSize = 200;
const QChar keySeparator(0x1f);

bool isRange(FilterOperator op)
{
    return op == FilterOperator::IsLessThan || op == FilterOperator::IsLessThanOrEqualTo ||
           op == FilterOperator::IsGreaterThan || op == FilterOperator::IsGreaterThanOrEqualTo;
}

bool isLowerBound(FilterOperator op)
{
    return op == FilterOperator::IsGreaterThan || op == FilterOperator::IsGreaterThanOrEqualTo;
}

// The value as the index column keeps it: numbers as they are, timestamps as microseconds.
QVariant columnValue(const QVariant& value)
{
    if (Values::kindOf(value) == Values::Kind::Timestamp)
        return QVariant::fromValue(value.value<Timestamp>().microsecondsSinceEpoch());
    if (Values::kindOf(value) == Values::Kind::Real)
        return QVariant::fromValue(value.toDouble());
    return QVariant::fromValue(value.toLongLong());
}

void bindColumnValue(SqliteStatement& statement, int index, const QVariant& column)
{
    if (column.metaType() == QMetaType::fromType<double>())
        statement.bindReal(index, column.toDouble());
    else
        statement.bind(index, column.toLongLong());
}

bool sameColumnValue(const QVariant& a, const QVariant& b)
{
    if (a.metaType() == QMetaType::fromType<double>() || b.metaType() == QMetaType::fromType<double>())
        return a.toDouble() == b.toDouble();
    return a.toLongLong() == b.toLongLong();
}

}  // namespace

FieldIndex::FieldIndex(SqliteConnection& connection, Loader load, Scanner scan)
    : m_connection(connection), m_load(std::move(load)), m_scan(std::move(scan))
{
    // The earlier layout named the collection and the field in every entry and kept a second
    // tree by path; its tables are dropped and the indexes made again when a query needs them.
    m_connection.run("DROP TABLE IF EXISTS field_index");
    m_connection.run("DROP TABLE IF EXISTS indexed_fields");
    // The layout before kept no entry for a field holding null.
    m_connection.run("DROP TABLE IF EXISTS field_indexes");
    m_connection.run("DROP TABLE IF EXISTS field_entries");
    m_connection.run("CREATE TABLE IF NOT EXISTS index_fields ("
                     " id INTEGER PRIMARY KEY, collection TEXT NOT NULL, field TEXT NOT NULL, UNIQUE (collection, field))");
    // One tree in the order pages read it. A changed document's old entry is found from its
    // stored form before the change. Values other than numbers and timestamps are there
    // (kind 2, value 0) to tell that the index cannot answer, but not ordered; nulls likewise
    // (kind 3), since a read without a range must place them.
    m_connection.run("CREATE TABLE IF NOT EXISTS index_entries ("
                     " index_id INTEGER NOT NULL, kind INTEGER NOT NULL, value NOT NULL, path TEXT NOT NULL,"
                     " PRIMARY KEY (index_id, kind, value, path)) WITHOUT ROWID");
    m_insertIndex = m_connection.prepare("INSERT INTO index_fields (collection, field) VALUES (?1, ?2)");
    m_insertEntry = m_connection.prepare("INSERT INTO index_entries (index_id, kind, value, path) VALUES (?1, ?2, ?3, ?4)");
    m_deleteEntry = m_connection.prepare(
        "DELETE FROM index_entries WHERE index_id = ?1 AND kind = ?2 AND value = ?3 AND path = ?4");
    m_deletePath = m_connection.prepare("DELETE FROM index_entries WHERE index_id = ?1 AND path = ?2");
    m_selectKind = m_connection.prepare("SELECT 1 FROM index_entries WHERE index_id = ?1 AND kind = ?2 LIMIT 1");
    // Row values keep each page a range of the index. Descending pages take ties by path
    // descending too: the ties at the end are all read, and the query's own rules order them.
    m_pageAscending = m_connection.prepare(
        "SELECT path, value FROM index_entries WHERE index_id = ?1 AND kind = ?2"
        " AND value >= ?3 AND value <= ?4 AND (value, path) > (?5, ?6)"
        " ORDER BY value, path LIMIT ?7");
    m_pageDescending = m_connection.prepare(
        "SELECT path, value FROM index_entries WHERE index_id = ?1 AND kind = ?2"
        " AND value >= ?3 AND value <= ?4 AND (value, path) < (?5, ?6)"
        " ORDER BY value DESC, path DESC LIMIT ?7");

    auto definitions = m_connection.prepare("SELECT id, collection, field FROM index_fields");
    while (definitions->step()) {
        auto index = std::make_shared<Index>();
        index->id = definitions->integer(0);
        index->collection = definitions->text(1);
        index->field = FieldPath(definitions->text(2).split(keySeparator));
        m_indexes[index->collection].append(index);
    }
    definitions->reset();
}

FieldIndex::~FieldIndex() = default;

QString FieldIndex::keyOf(const FieldPath& field)
{
    return field.components().join(keySeparator);
}

FieldIndex::Kind FieldIndex::kindOf(const QVariant& value)
{
    switch (Values::kindOf(value)) {
    case Values::Kind::Integer:
    case Values::Kind::Real:
        return Number;
    case Values::Kind::Timestamp:
        return Time;
    default:
        return Unindexed;
    }
}

std::optional<FieldIndex::Entry> FieldIndex::entryOf(const Index& index, const QString& path, const QByteArray& bytes)
{
    const std::optional<QVariant> found = DocumentCodec::find(bytes, index.field.components(), path);
    if (!found)
        return std::nullopt;
    const QVariant& value = *found;
    if (Values::isNull(value))
        return Entry{Null, QVariant::fromValue(qint64(0))};
    const Kind kind = kindOf(value);
    return Entry{kind, kind == Unindexed ? QVariant::fromValue(qint64(0)) : columnValue(value)};
}

void FieldIndex::bindEntry(SqliteStatement& statement, const Index& index, const QString& path, const Entry& entry)
{
    statement.bind(1, index.id).bind(2, qint64(entry.kind));
    bindColumnValue(statement, 3, entry.value);
    statement.bind(4, path);
}

FieldIndex::Index& FieldIndex::indexFor(const QString& collection, const FieldPath& field)
{
    for (const auto& index : m_indexes.value(collection)) {
        if (index->field == field)
            return *index;
    }
    auto index = std::make_shared<Index>();
    index->collection = collection;
    index->field = field;
    // One pass over the stored rows, reading only the field from each.
    m_connection.run("BEGIN IMMEDIATE");
    try {
        m_insertIndex->bind(1, collection).bind(2, keyOf(field)).run();
        index->id = m_connection.lastInsertId();
        m_scan(collection, [&](const QString& path, const QByteArray& bytes) {
            if (const std::optional<Entry> entry = entryOf(*index, path, bytes)) {
                bindEntry(*m_insertEntry, *index, path, *entry);
                m_insertEntry->run();
            }
        });
        m_connection.run("COMMIT");
    } catch (...) {
        m_connection.run("ROLLBACK");
        throw;
    }
    m_indexes[collection].append(index);
    return *m_indexes[collection].last();
}

void FieldIndex::visitRows(SqliteStatement& select, const RowVisitor& visit)
{
    try {
        while (select.step())
            visit(select.text(0), select.blob(1));
    } catch (...) {
        select.reset();
        throw;
    }
    select.reset();
}

bool FieldIndex::covers(const QString& documentPath) const
{
    return !m_indexes.isEmpty() && m_indexes.contains(DocumentPaths::parentOf(documentPath));
}

void FieldIndex::update(const QString& path, const std::optional<QByteArray>& before,
                        const std::optional<QByteArray>& after)
{
    const auto indexes = m_indexes.constFind(DocumentPaths::parentOf(path));
    if (indexes == m_indexes.constEnd())
        return;
    for (const auto& index : *indexes) {
        std::optional<Entry> old;
        bool oldKnown = true;
        try {
            old = before ? entryOf(*index, path, *before) : std::nullopt;
        } catch (const DatabaseError&) {
            oldKnown = false;   // a malformed row being mended: its entry is looked for by path
        }
        const std::optional<Entry> next = after ? entryOf(*index, path, *after) : std::nullopt;
        if (!oldKnown)
            m_deletePath->bind(1, index->id).bind(2, path).run();
        if (old && next && old->kind == next->kind && old->value.metaType() == next->value.metaType() &&
            old->value == next->value)
            continue;   // most changes leave the indexed field as it was
        if (old) {
            bindEntry(*m_deleteEntry, *index, path, *old);
            m_deleteEntry->run();
        }
        if (next) {
            bindEntry(*m_insertEntry, *index, path, *next);
            m_insertEntry->run();
        }
    }
}

bool FieldIndex::holds(const Index& index, Kind kind)
{
    SqliteStatement& select = *m_selectKind;
    select.bind(1, index.id).bind(2, qint64(kind));
    const bool found = select.step();
    select.reset();
    return found;
}

std::optional<QList<QueryCandidate>> FieldIndex::read(const QuerySpec& spec)
{
    if (spec.group || spec.orderings.isEmpty() || spec.orderings.first().field.isDocumentId())
        return std::nullopt;
    const FieldOrdering& ordering = spec.orderings.first();
    std::optional<QVariant> lower;
    std::optional<QVariant> upper;
    for (const FieldFilter& filter : spec.filters) {
        if (!isRange(filter.op))
            continue;
        if (!(filter.field == ordering.field))
            return std::nullopt;
        std::optional<QVariant>& bound = isLowerBound(filter.op) ? lower : upper;
        const auto order = bound ? Values::compare(filter.operand, *bound) : std::nullopt;
        if (!bound || (order && (isLowerBound(filter.op) ? *order > 0 : *order < 0)))
            bound = filter.operand;
        else if (!order)
            return std::nullopt;
    }

    const Index& index = indexFor(spec.path, ordering.field);
    // A range on the field leaves nulls out; without one they belong in the answer.
    if (!lower && !upper && holds(index, Null))
        return std::nullopt;
    const bool numbers = holds(index, Number);
    const bool times = holds(index, Time);
    if (holds(index, Unindexed) || (numbers && times))
        return std::nullopt;
    if (!numbers && !times)
        return QList<QueryCandidate>();   // no document has the ordered field
    const Kind kind = numbers ? Number : Time;

    std::optional<QVariant> cursorValue;
    if (spec.startAfter) {
        const QVariant value =
            Values::lookup(spec.startAfter->data().value_or(QVariantMap{}), ordering.field.components());
        if (Values::isNull(value) || kindOf(value) != kind)
            return std::nullopt;
        cursorValue = columnValue(value);
        std::optional<QVariant>& bound = ordering.descending ? upper : lower;
        const auto order = bound ? Values::compare(value, *bound) : std::nullopt;
        if (!bound || (order && (ordering.descending ? *order < 0 : *order > 0)))
            bound = value;
    }
    for (const std::optional<QVariant>* bound : {&lower, &upper}) {
        if (*bound && kindOf(**bound) != kind)
            return std::nullopt;   // the full read reports the comparison
    }

    const double infinity = std::numeric_limits<double>::infinity();
    const QueryReader reader(spec);
    QList<QueryCandidate> kept;
    int counted = 0;
    std::optional<QVariant> lastKept;
    QVariant after = QVariant::fromValue(ordering.descending ? infinity : -infinity);
    QString afterPath;   // with an infinite value, the path never decides
    SqliteStatement& page = ordering.descending ? *m_pageDescending : *m_pageAscending;
    for (bool more = true; more;) {
        page.bind(1, index.id).bind(2, qint64(kind));
        if (lower)
            bindColumnValue(page, 3, columnValue(*lower));
        else
            page.bindReal(3, -infinity);
        if (upper)
            bindColumnValue(page, 4, columnValue(*upper));
        else
            page.bindReal(4, infinity);
        bindColumnValue(page, 5, after);
        page.bind(6, afterPath).bind(7, qint64(pageSize));
        QList<std::pair<QString, QVariant>> rows;
        while (page.step())
            rows.append({page.text(0), page.number(1)});
        page.reset();
        more = rows.size() == pageSize;
        for (const auto& [path, value] : rows) {
            // Enough once the limit is reached and the ties of the last kept value are in.
            if (spec.limit && counted >= *spec.limit && !(lastKept && sameColumnValue(*lastKept, value))) {
                more = false;
                break;
            }
            std::optional<QVariantMap> data = m_load(path);
            if (!data)
                continue;
            QueryCandidate candidate{path, std::move(*data)};
            if (!reader.matches(candidate))
                continue;
            kept.append(std::move(candidate));
            lastKept = value;
            // Ties of the cursor may fall on either side of it: the full rules decide.
            if (!(cursorValue && sameColumnValue(*cursorValue, value)))
                ++counted;
        }
        if (!rows.isEmpty()) {
            after = rows.last().second;
            afterPath = rows.last().first;
        }
    }
    return reader.read(std::move(kept));
}
