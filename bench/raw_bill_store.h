/*
 * Keeps encoded bills in one SQLite table through the C API, as a baseline for a fuller store. The
 * constructor opens the file, makes the table and its index and prepares the statements, which the
 * methods then bind, step and reset for as long as the object lives. Reads decode the documents
 * they fetch, so their time covers decoding as well as SQLite. The statements are shared state, so
 * each use must end in a reset before the next one binds.
 */
#pragma once
#include "bench_bill.h"

#include "store/document_codec.h"

#include <QString>
#include <sqlite3.h>

// A bill's path in the benchmarks' store: one owner's tree.
inline QString benchBillPath(int n)
{
    // Padded to six digits, so paths sort as text in number order: 42 gives
    // "users/u1/bills/b000042".
    return QStringLiteral("users/u1/bills/b%1").arg(n, 6, 10, QLatin1Char('0'));
}

// The floor: the same documents, encoded the same way, into one SQLite table.
class RawStore
{
public:
    explicit RawStore(const QString& path)
    {
        sqlite3_open(path.toUtf8().constData(), &m_db);
        exec("PRAGMA journal_mode=WAL");
        exec("PRAGMA synchronous=NORMAL");
        // The table must exist before the statements below are prepared, as SQLite resolves table
        // names at that point.
        exec("CREATE TABLE IF NOT EXISTS bills (path TEXT PRIMARY KEY, created INTEGER, data BLOB)");
        exec("CREATE INDEX IF NOT EXISTS bills_by_created ON bills (created)");
        // The path is the primary key, so writing a bill number again replaces its row instead of
        // adding one.
        sqlite3_prepare_v2(m_db, "INSERT OR REPLACE INTO bills VALUES (?1, ?2, ?3)", -1, &m_insert, nullptr);
        sqlite3_prepare_v2(m_db,
                           "SELECT path, data FROM bills WHERE created >= ?1 AND created <= ?2"
                           " ORDER BY created DESC LIMIT 100",
                           -1, &m_range, nullptr);
        sqlite3_prepare_v2(m_db, "SELECT data FROM bills ORDER BY created DESC LIMIT ?1", -1, &m_newest, nullptr);
        sqlite3_prepare_v2(m_db, "SELECT COUNT(*) FROM bills", -1, &m_count, nullptr);
        sqlite3_prepare_v2(m_db, "SELECT data FROM bills ORDER BY created DESC", -1, &m_all, nullptr);
    }
    ~RawStore()
    {
        // Statements go before the connection: sqlite3_close refuses to close while any is
        // unfinalized.
        sqlite3_finalize(m_insert);
        sqlite3_finalize(m_range);
        sqlite3_finalize(m_newest);
        sqlite3_finalize(m_count);
        sqlite3_finalize(m_all);
        sqlite3_close(m_db);
    }

    void exec(const char* sql) { sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr); }

    void write(int first, int count)
    {
        // One transaction around the whole batch, so SQLite commits once and not for every row.
        exec("BEGIN IMMEDIATE");
        for (int n = first; n < first + count; ++n) {
            const QByteArray path = benchBillPath(n).toUtf8();
            const QByteArray data = DocumentCodec::encode(BenchBill::bill(n));
            sqlite3_bind_text(m_insert, 1, path.constData(), int(path.size()), SQLITE_TRANSIENT);
            // Bills lie one minute apart, so a range of creation times maps directly to a range of
            // bill numbers.
            sqlite3_bind_int64(m_insert, 2, BenchBill::startMicros + n * BenchBill::minuteMicros);
            sqlite3_bind_blob(m_insert, 3, data.constData(), int(data.size()), SQLITE_TRANSIENT);
            sqlite3_step(m_insert);
            // A stepped statement takes no new bindings until it is reset.
            sqlite3_reset(m_insert);
        }
        exec("COMMIT");
    }

    // Counts the bills created from `from` to `to`, both ends included, that decode to a non-empty
    // document. The statement stops at 100 rows, so a wider range still answers at most 100.
    int range(qint64 from, qint64 to)
    {
        sqlite3_bind_int64(m_range, 1, from);
        sqlite3_bind_int64(m_range, 2, to);
        int found = 0;
        while (sqlite3_step(m_range) == SQLITE_ROW) {
            const QByteArray bytes(static_cast<const char*>(sqlite3_column_blob(m_range, 1)),
                                   sqlite3_column_bytes(m_range, 1));
            found += DocumentCodec::decode(bytes, QString()).isEmpty() ? 0 : 1;
        }
        sqlite3_reset(m_range);
        return found;
    }

    // The newest `limit` bills, decoded.
    QList<QVariantMap> newest(int limit)
    {
        sqlite3_bind_int(m_newest, 1, limit);
        QList<QVariantMap> bills = decodedRows(m_newest);
        sqlite3_reset(m_newest);
        return bills;
    }

    qint64 count()
    {
        sqlite3_step(m_count);
        const qint64 n = sqlite3_column_int64(m_count, 0);
        sqlite3_reset(m_count);
        return n;
    }

    // Every bill, newest first, decoded.
    QList<QVariantMap> all()
    {
        QList<QVariantMap> bills = decodedRows(m_all);
        sqlite3_reset(m_all);
        return bills;
    }

private:
    // Steps the statement to its end, reading the document from column 0. Binding beforehand and
    // resetting afterwards are left to the caller.
    static QList<QVariantMap> decodedRows(sqlite3_stmt* statement)
    {
        QList<QVariantMap> bills;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            const QByteArray bytes(static_cast<const char*>(sqlite3_column_blob(statement, 0)),
                                   sqlite3_column_bytes(statement, 0));
            bills.append(DocumentCodec::decode(bytes, QString()));
        }
        return bills;
    }

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_insert = nullptr;
    sqlite3_stmt* m_range = nullptr;
    sqlite3_stmt* m_newest = nullptr;
    sqlite3_stmt* m_count = nullptr;
    sqlite3_stmt* m_all = nullptr;
};
