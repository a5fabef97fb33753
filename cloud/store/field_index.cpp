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
    m_connection.run("CREATE TABLE IF NOT EXISTS indexed_fields ("
                     " collection TEXT NOT NULL, field TEXT NOT NULL, PRIMARY KEY (collection, field))");
    // Values other than numbers and timestamps are counted (kind 2, no value) but not ordered.
    m_connection.run("CREATE TABLE IF NOT EXISTS field_index ("
                     " collection TEXT NOT NULL, field TEXT NOT NULL, kind INTEGER NOT NULL, value, path TEXT NOT NULL)");
    m_connection.run("CREATE INDEX IF NOT EXISTS field_index_order ON field_index (collection, field, kind, value, path)");
    m_connection.run("CREATE INDEX IF NOT EXISTS field_index_by_path ON field_index (path)");
    m_insertIndex = m_connection.prepare("INSERT OR IGNORE INTO indexed_fields (collection, field) VALUES (?1, ?2)");
    m_insertEntry =
        m_connection.prepare("INSERT INTO field_index (collection, field, kind, value, path) VALUES (?1, ?2, ?3, ?4, ?5)");
    m_selectEntriesOf = m_connection.prepare("SELECT field, kind FROM field_index WHERE path = ?1");
    m_deleteEntriesOf = m_connection.prepare("DELETE FROM field_index WHERE path = ?1");
    // Row values keep each page a range of the index. Descending pages take ties by path
    // descending too: the ties at the end are all read, and the query's own rules order them.
    m_pageAscending = m_connection.prepare(
        "SELECT path, value FROM field_index WHERE collection = ?1 AND field = ?2 AND kind = ?3"
        " AND value >= ?4 AND value <= ?5 AND (value, path) > (?6, ?7)"
        " ORDER BY value, path LIMIT ?8");
    m_pageDescending = m_connection.prepare(
        "SELECT path, value FROM field_index WHERE collection = ?1 AND field = ?2 AND kind = ?3"
        " AND value >= ?4 AND value <= ?5 AND (value, path) < (?6, ?7)"
        " ORDER BY value DESC, path DESC LIMIT ?8");

    auto definitions = m_connection.prepare("SELECT collection, field FROM indexed_fields");
    QList<std::pair<QString, QString>> found;
    while (definitions->step())
        found.append({definitions->text(0), definitions->text(1)});
    definitions->reset();
    auto counts =
        m_connection.prepare("SELECT kind, count(*) FROM field_index WHERE collection = ?1 AND field = ?2 GROUP BY kind");
    for (const auto& [collection, key] : found) {
        auto index = std::make_shared<Index>();
        index->collection = collection;
        index->field = FieldPath(key.split(keySeparator));
        counts->bind(1, collection).bind(2, key);
        while (counts->step()) {
            const qint64 kind = counts->integer(0);
            if (kind >= 0 && kind < kindCount)
                index->kinds[kind] = counts->integer(1);
        }
        counts->reset();
        m_indexes[collection].append(index);
    }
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

void FieldIndex::insertEntry(Index& index, const QString& key, const QString& path, const QByteArray& bytes)
{
    const QVariant value = DocumentCodec::field(bytes, index.field.components(), path);
    if (Values::isNull(value))
        return;
    const Kind kind = kindOf(value);
    m_insertEntry->bind(1, index.collection).bind(2, key).bind(3, qint64(kind));
    if (kind == Unindexed)
        m_insertEntry->bindNull(4);
    else
        bindColumnValue(*m_insertEntry, 4, columnValue(value));
    m_insertEntry->bind(5, path).run();
    ++index.kinds[kind];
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
    const QString key = keyOf(field);
    // One pass over the stored rows, reading only the field from each.
    m_connection.run("BEGIN IMMEDIATE");
    try {
        m_insertIndex->bind(1, collection).bind(2, key).run();
        m_scan(collection, [&](const QString& path, const QByteArray& bytes) { insertEntry(*index, key, path, bytes); });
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
    return m_indexes.contains(DocumentPaths::parentOf(documentPath));
}

void FieldIndex::update(const QString& path, const std::optional<QByteArray>& bytes)
{
    const auto indexes = m_indexes.constFind(DocumentPaths::parentOf(path));
    if (indexes == m_indexes.constEnd())
        return;
    SqliteStatement& entries = *m_selectEntriesOf;
    entries.bind(1, path);
    while (entries.step()) {
        const QString key = entries.text(0);
        const qint64 kind = entries.integer(1);
        for (const auto& index : *indexes) {
            if (keyOf(index->field) == key && kind >= 0 && kind < kindCount)
                --index->kinds[kind];
        }
    }
    entries.reset();
    m_deleteEntriesOf->bind(1, path).run();
    if (!bytes)
        return;
    for (const auto& index : *indexes)
        insertEntry(*index, keyOf(index->field), path, *bytes);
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
    if (index.kinds[Unindexed] > 0 || (index.kinds[Number] > 0 && index.kinds[Time] > 0))
        return std::nullopt;
    if (index.kinds[Number] == 0 && index.kinds[Time] == 0)
        return QList<QueryCandidate>();   // no document has the ordered field
    const Kind kind = index.kinds[Number] > 0 ? Number : Time;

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
        page.bind(1, spec.path).bind(2, keyOf(ordering.field)).bind(3, qint64(kind));
        if (lower)
            bindColumnValue(page, 4, columnValue(*lower));
        else
            page.bindReal(4, -infinity);
        if (upper)
            bindColumnValue(page, 5, columnValue(*upper));
        else
            page.bindReal(5, infinity);
        bindColumnValue(page, 6, after);
        page.bind(7, afterPath).bind(8, qint64(pageSize));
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
