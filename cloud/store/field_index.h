#pragma once
#include "core/data/db/query_definition.h"
#include "core/data/db/query_reader.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <array>
#include <functional>
#include <memory>
#include <optional>

class SqliteConnection;
class SqliteStatement;

// Single-field indexes of a collection's documents in the same SQLite file, so that a query
// ordered by a number or timestamp field (with a range on it and a limit, as bill pages are)
// reads only the documents it returns instead of the whole collection. An index is made the
// first time a query needs it and kept up to date from then on. Queries it cannot serve with
// the same result as the full read (group queries, text or mixed kinds in the field) are left to
// the full read.
class FieldIndex
{
public:
    using Loader = std::function<std::optional<QVariantMap>(const QString& path)>;
    // Hands each stored document of the collection to the visitor, in its stored form.
    using RowVisitor = std::function<void(const QString& path, const QByteArray& bytes)>;
    using Scanner = std::function<void(const QString& collection, const RowVisitor& visit)>;

    // Throws DatabaseError when its tables cannot be made.
    FieldIndex(SqliteConnection& connection, Loader load, Scanner scan);
    ~FieldIndex();

    // The query's result through an index, in the query's order; nothing when the full read
    // must answer. Throws DatabaseError as the full read would.
    std::optional<QList<QueryCandidate>> read(const QuerySpec& spec);
    // Steps the bound statement, handing its rows' path (column 0) and stored form (column 1) to
    // the visitor, and resets it, also when the visitor throws.
    static void visitRows(SqliteStatement& select, const RowVisitor& visit);
    // Whether a document of this path's collection has entries to keep.
    bool covers(const QString& documentPath) const;
    // Keeps the entries of a changed document, given in its stored form (none: deleted); inside
    // the caller's SQLite transaction.
    void update(const QString& path, const std::optional<QByteArray>& bytes);

private:
    enum Kind { Number, Time, Unindexed };
    static constexpr int kindCount = 3;
    struct Index
    {
        QString collection;
        FieldPath field;
        std::array<qint64, kindCount> kinds{};   // entries of each kind
    };

    Index& indexFor(const QString& collection, const FieldPath& field);
    static Kind kindOf(const QVariant& value);
    static QString keyOf(const FieldPath& field);
    // The document's entry in the index, when it holds the field.
    void insertEntry(Index& index, const QString& key, const QString& path, const QByteArray& bytes);

    SqliteConnection& m_connection;
    Loader m_load;
    Scanner m_scan;
    QHash<QString, QList<std::shared_ptr<Index>>> m_indexes;   // by collection
    std::unique_ptr<SqliteStatement> m_insertIndex;
    std::unique_ptr<SqliteStatement> m_insertEntry;
    std::unique_ptr<SqliteStatement> m_selectEntriesOf;
    std::unique_ptr<SqliteStatement> m_deleteEntriesOf;
    std::unique_ptr<SqliteStatement> m_pageAscending;
    std::unique_ptr<SqliteStatement> m_pageDescending;
};
