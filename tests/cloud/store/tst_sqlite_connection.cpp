// Store files: a new one starts in WAL mode and is made whole, an existing one is opened as it
// is, a file that cannot be made reports why, and the log is copied back without the writer.
#include "store/sqlite_connection.h"

#include "core/data/db/database_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

class TstSqliteConnection : public QObject
{
    Q_OBJECT

private slots:
    void newFileStartsInWalMode()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("store.sqlite"));
        {
            SqliteConnection connection(path);
            auto mode = connection.prepare("PRAGMA journal_mode");
            QVERIFY(mode->step());
            QCOMPARE(mode->text(0), QStringLiteral("wal"));
            connection.run("CREATE TABLE items (name TEXT)");
        }
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("store.sqlite")});
    }

    void existingFileKeepsItsRows()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("store.sqlite"));
        {
            SqliteConnection connection(path);
            connection.run("CREATE TABLE items (name TEXT)");
            connection.prepare("INSERT INTO items VALUES (?)")->bind(1, QStringLiteral("dal")).run();
        }
        SqliteConnection reopened(path);
        auto rows = reopened.prepare("SELECT name FROM items");
        QVERIFY(rows->step());
        QCOMPARE(rows->text(0), QStringLiteral("dal"));
    }

    // A draft left by a start that ended half-way is made again, not reused.
    void staleDraftIsReplaced()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("store.sqlite"));
        QFile stale(path + QStringLiteral(".draft"));
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("not a database");
        stale.close();
        SqliteConnection connection(path);
        connection.run("CREATE TABLE items (name TEXT)");
        QVERIFY(!QFile::exists(path + QStringLiteral(".draft")));
    }

    // The writer no longer checkpoints after its commits: if the background copy did not run,
    // every row would stay in the log and the database file would not grow.
    void logIsCopiedBackWhileTheWriterWaits()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("store.sqlite"));
        const QByteArray page(8192, 'x');
        constexpr int rows = 600;
        SqliteConnection connection(path);
        connection.run("CREATE TABLE items (body BLOB)");
        auto insert = connection.prepare("INSERT INTO items VALUES (?)");
        for (int i = 0; i < rows; ++i) {
            insert->bind(1, page).run();
            insert->reset();
        }
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(path).size() >= qint64(rows) * page.size(), 10000);
        auto count = connection.prepare("SELECT count(*) FROM items");
        QVERIFY(count->step());
        QCOMPARE(count->integer(0), qint64(rows));
    }

    void missingFolderIsReported()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("absent/store.sqlite"));
        try {
            SqliteConnection connection(path);
            QFAIL("a store file was opened in a folder that does not exist");
        } catch (const DatabaseError& error) {
            QVERIFY2(error.message().contains(path), qPrintable(error.message()));
        }
        QVERIFY(!QFile::exists(path));
    }
};

QTEST_GUILESS_MAIN(TstSqliteConnection)
#include "tst_sqlite_connection.moc"
