#include "store/sqlite_connection.h"

#include "store/wal_checkpointer.h"

#include "core/data/db/database_error.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <sqlite3.h>

#include <mutex>

namespace {

DatabaseError sqliteError(sqlite3* db, const QString& what)
{
    // SQLite leaves the handle null when it had no memory for one. The message belongs to the
    // latest call on the handle, so it is read before a close or reset.
    return {DatabaseError::Kind::Internal,
            what + QStringLiteral(": ") + QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory")};
}

void removeWithCompanions(const QString& filePath)
{
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(filePath + QLatin1String(suffix));
}

// Switching a new file to WAL in place writes its first page through a rollback journal: four
// disk syncs for a file that holds nothing yet. A new file is made in WAL mode under another
// name without syncs and then written in place whole, with one sync; after a crash it is either
// complete or not there.
void createInWalMode(const QString& filePath)
{
    const QString draftPath = filePath + QStringLiteral(".draft");
    removeWithCompanions(draftPath);
    sqlite3* draft = nullptr;
    int result = sqlite3_open_v2(draftPath.toUtf8().constData(), &draft, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                                 nullptr);
    // synchronous=OFF lasts only for this connection, while the WAL mode is recorded in the file
    // itself and so survives the copy.
    if (result == SQLITE_OK)
        result = sqlite3_exec(draft, "PRAGMA synchronous=OFF; PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    if (result != SQLITE_OK) {
        const DatabaseError error = sqliteError(draft, QStringLiteral("Cannot make the store file ") + filePath);
        sqlite3_close(draft);
        removeWithCompanions(draftPath);
        throw error;
    }
    // Closing the last connection folds any log back into the main file, so the one file read
    // below is the whole database.
    sqlite3_close(draft);
    QFile drafted(draftPath);
    QSaveFile file(filePath);
    // The && chain reaches commit() only when all before it worked; without commit() QSaveFile
    // throws its temporary file away and filePath stays untouched.
    const bool written = drafted.open(QIODevice::ReadOnly) && file.open(QIODevice::WriteOnly)
                         && file.write(drafted.readAll()) >= 0 && file.commit();
    drafted.close();
    removeWithCompanions(draftPath);
    if (!written)
        throw DatabaseError(DatabaseError::Kind::Internal, QStringLiteral("Cannot write the store file ") + filePath);
}

int onLogCommitted(void* checkpointer, sqlite3* db, const char*, int pages)
{
    static_cast<WalCheckpointer*>(checkpointer)->logCommitted(db, pages);
    // Any other code would make the statement that committed report an error, though its commit
    // stands.
    return SQLITE_OK;
}

// SQLite's memory statistics take one lock of the whole process at every allocation, which the
// client's thread, the store's and the checkpoints then contend for; nothing here reads them.
// Set before SQLite starts (after that the call changes nothing).
void configureSqlite()
{
    static std::once_flag once;
    std::call_once(once, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
}

}  // namespace

SqliteStatement::SqliteStatement(sqlite3* db, const char* sql) : m_db(db)
{
    // -1 reads the SQL up to its terminating null, and only the first statement in it is compiled.
    // On failure SQLite sets the handle to null, so the throw leaves nothing to finalize.
    if (sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr) != SQLITE_OK)
        throw sqliteError(db, QStringLiteral("Cannot prepare a store statement"));
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_statement);
}

SqliteStatement& SqliteStatement::bind(int index, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once, as utf8 is gone when this returns.
    sqlite3_bind_text(m_statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    return *this;
}

SqliteStatement& SqliteStatement::bindText(int index, QByteArrayView utf8)
{
    sqlite3_bind_text(m_statement, index, utf8.data(), int(utf8.size()), SQLITE_TRANSIENT);
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, const QByteArray& blob)
{
    sqlite3_bind_blob(m_statement, index, blob.constData(), int(blob.size()), SQLITE_TRANSIENT);
    return *this;
}

SqliteStatement& SqliteStatement::bind(int index, qint64 value)
{
    sqlite3_bind_int64(m_statement, index, value);
    return *this;
}

SqliteStatement& SqliteStatement::bindReal(int index, double value)
{
    sqlite3_bind_double(m_statement, index, value);
    return *this;
}

SqliteStatement& SqliteStatement::bindNull(int index)
{
    sqlite3_bind_null(m_statement, index);
    return *this;
}

bool SqliteStatement::step()
{
    const int result = sqlite3_step(m_statement);
    if (result == SQLITE_ROW)
        return true;
    if (result == SQLITE_DONE)
        return false;
    const DatabaseError error = sqliteError(m_db, QStringLiteral("A store statement failed"));
    sqlite3_reset(m_statement);
    throw error;
}

void SqliteStatement::run()
{
    while (step()) {
    }
    reset();
}

void SqliteStatement::reset()
{
    sqlite3_reset(m_statement);
    // sqlite3_reset keeps the bound values; once cleared, a parameter not bound again is NULL
    // instead of the last run's value.
    sqlite3_clear_bindings(m_statement);
}

qint64 SqliteStatement::integer(int column) const
{
    return sqlite3_column_int64(m_statement, column);
}

QString SqliteStatement::text(int column) const
{
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    // The length is asked after the text, so it counts the UTF-8 bytes; a NULL column gives a null
    // pointer and 0, hence a null QString.
    return QString::fromUtf8(data, sqlite3_column_bytes(m_statement, column));
}

QVariant SqliteStatement::number(int column) const
{
    // The stored type of this row's value decides, not the column's declaration: 2.5 comes back as
    // a double, and NULL as the integer 0.
    if (sqlite3_column_type(m_statement, column) == SQLITE_FLOAT)
        return QVariant::fromValue(sqlite3_column_double(m_statement, column));
    return QVariant::fromValue(qint64(sqlite3_column_int64(m_statement, column)));
}

QByteArray SqliteStatement::blob(int column) const
{
    const auto* data = static_cast<const char*>(sqlite3_column_blob(m_statement, column));
    return QByteArray(data, sqlite3_column_bytes(m_statement, column));
}

SqliteConnection::SqliteConnection(const QString& filePath, Durability durability)
{
    // Comes before any other SQLite call, because createInWalMode() already starts the library.
    configureSqlite();
    if (!QFileInfo::exists(filePath))
        createInWalMode(filePath);
    if (sqlite3_open_v2(filePath.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK) {
        const DatabaseError error = sqliteError(m_db, QStringLiteral("Cannot open the store file ") + filePath);
        sqlite3_close(m_db);
        throw error;
    }
    sqlite3_busy_timeout(m_db, 5000);
    try {
        // journal_mode answers with a row, so it runs through step() like a query.
        prepare("PRAGMA journal_mode=WAL")->run();
        run(durability == Durability::Full ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL");
        run("PRAGMA foreign_keys=ON");
    } catch (...) {
        // A constructor that throws gets no destructor call, so the handle is closed here.
        sqlite3_close(m_db);
        throw;
    }
    // Takes the place of SQLite's own checkpoint after commits.
    m_checkpointer = std::make_unique<WalCheckpointer>(filePath);
    sqlite3_wal_hook(m_db, &onLogCommitted, m_checkpointer.get());
}

SqliteConnection::~SqliteConnection()
{
    // The hook holds a raw pointer to the checkpointer, so it goes first, then the checkpointer,
    // then the handle.
    sqlite3_wal_hook(m_db, nullptr, nullptr);
    m_checkpointer.reset();
    sqlite3_close(m_db);
}

void SqliteConnection::run(const char* sql)
{
    SqliteStatement(m_db, sql).run();
}

std::unique_ptr<SqliteStatement> SqliteConnection::prepare(const char* sql)
{
    return std::make_unique<SqliteStatement>(m_db, sql);
}

qint64 SqliteConnection::lastInsertId() const
{
    return sqlite3_last_insert_rowid(m_db);
}

qint64 SqliteConnection::changes() const
{
    // Rows changed by triggers or foreign key actions are not counted.
    return sqlite3_changes64(m_db);
}

qint64 SqliteConnection::synchronousSetting()
{
    SqliteStatement statement(m_db, "PRAGMA synchronous");
    return statement.step() ? statement.integer(0) : -1;
}
