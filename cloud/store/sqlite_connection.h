#pragma once
#include <QByteArray>
#include <QString>
#include <QVariant>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;
class WalCheckpointer;

// One prepared SQLite statement. Values are bound by position (from 1) and never spliced into
// the text, so no stored or outside value can change the SQL.
class SqliteStatement
{
public:
    SqliteStatement(sqlite3* db, const char* sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    SqliteStatement& bind(int index, const QString& text);
    // Text given as UTF-8.
    SqliteStatement& bindText(int index, QByteArrayView utf8);
    SqliteStatement& bind(int index, const QByteArray& blob);
    SqliteStatement& bind(int index, qint64 value);
    SqliteStatement& bindReal(int index, double value);
    SqliteStatement& bindNull(int index);

    // True while a row is there; throws DatabaseError on a failed step.
    bool step();
    // Runs a statement that returns no rows.
    void run();
    // Clears the bindings and the cursor for the next use.
    void reset();

    qint64 integer(int column) const;
    QString text(int column) const;
    QByteArray blob(int column) const;
    // An INTEGER column as qint64, a REAL one as double.
    QVariant number(int column) const;

private:
    sqlite3* m_db;
    sqlite3_stmt* m_statement = nullptr;
};

// An open SQLite file in WAL mode with foreign keys on; throws DatabaseError when it cannot be
// opened. Its log is checkpointed in the background.
class SqliteConnection
{
public:
    // Whether a commit is on the disk once it returns (`Full`: a power cut cannot take it back,
    // for a store that acknowledges what it committed), or only once a later sync happened
    // (`Normal`: the last commits can roll back after a power cut, never the file's integrity).
    enum class Durability
    {
        Normal,
        Full,
    };

    explicit SqliteConnection(const QString& filePath, Durability durability = Durability::Normal);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    // Runs one fixed statement (schema, pragma) through a prepared statement.
    void run(const char* sql);
    std::unique_ptr<SqliteStatement> prepare(const char* sql);
    qint64 lastInsertId() const;
    // Rows the last statement inserted, changed or deleted.
    qint64 changes() const;
    // SQLite's own reading of its "synchronous" setting: 1 NORMAL, 2 FULL.
    qint64 synchronousSetting();

private:
    sqlite3* m_db = nullptr;
    std::unique_ptr<WalCheckpointer> m_checkpointer;
};
