#pragma once
#include "core/data/db/query_definition.h"
#include "core/data/db/query_reader.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariantMap>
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
    // Keeps the entries of a changed document, given in its stored form before and after the
    // change (none: not stored); inside the caller's SQLite transaction.
    void update(const QString& path, const std::optional<QByteArray>& before, const std::optional<QByteArray>& after);

private:
    enum Kind { Number, Time, Unindexed, Null };
    struct Index
    {
        qint64 id = 0;
        QString collection;
        FieldPath field;
    };
    // A document's entry: its kind and the value as the index column keeps it.
    struct Entry
    {
        Kind kind = Unindexed;
        QVariant value;
    };

    Index& indexFor(const QString& collection, const FieldPath& field);
    static Kind kindOf(const QVariant& value);
    static QString keyOf(const FieldPath& field);
    // The document's entry in the index, when it holds the field.
    static std::optional<Entry> entryOf(const Index& index, const QString& path, const QByteArray& bytes);
    static void bindEntry(SqliteStatement& statement, const Index& index, const QString& path, const Entry& entry);
    // Whether any document holds the field as a value of this kind.
    bool holds(const Index& index, Kind kind);

    SqliteConnection& m_connection;
    Loader m_load;
    Scanner m_scan;
    QHash<QString, QList<std::shared_ptr<Index>>> m_indexes;   // by collection
    std::unique_ptr<SqliteStatement> m_insertIndex;
    std::unique_ptr<SqliteStatement> m_insertEntry;
    std::unique_ptr<SqliteStatement> m_deleteEntry;
    std::unique_ptr<SqliteStatement> m_deletePath;
    std::unique_ptr<SqliteStatement> m_selectKind;
    std::unique_ptr<SqliteStatement> m_pageAscending;
    std::unique_ptr<SqliteStatement> m_pageDescending;
};
