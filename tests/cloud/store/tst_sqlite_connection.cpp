// Store files: a new one starts in WAL mode and is made whole, an existing one is opened as it
// is, a file that cannot be made reports why, and the log is copied back without the writer.
#include "store/sqlite_connection.h"
#include "store/wal_checkpointer.h"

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

    void durabilityIsTheFilesSynchronousSetting_data()
    {
        QTest::addColumn<bool>("full");
        QTest::addColumn<qint64>("synchronous");
        QTest::newRow("normal: a cache") << false << qint64(1);
        QTest::newRow("full: a store that acknowledges") << true << qint64(2);
    }
    void durabilityIsTheFilesSynchronousSetting()
    {
        QFETCH(bool, full);
        QFETCH(qint64, synchronous);
        QTemporaryDir folder;
        SqliteConnection connection(folder.filePath(QStringLiteral("store.sqlite")),
                                    full ? SqliteConnection::Durability::Full : SqliteConnection::Durability::Normal);
        QCOMPARE(connection.synchronousSetting(), synchronous);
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
    // every row would stay in the log and the database file would not grow. The log passes its
    // first mark at about a third of the rows; what is written after stays in it until the next.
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
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(path).size() >= qint64(rows / 4) * page.size(), 10000);
        auto count = connection.prepare("SELECT count(*) FROM items");
        QVERIFY(count->step());
        QCOMPARE(count->integer(0), qint64(rows));
    }

    // A copy beside the writes leaves the log unstarted, so its length keeps growing past the
    // mark: asked at each of those commits, the copy (and its disk syncs) would follow every one.
    void logIsCopiedOncePerItsGrowth_data()
    {
        QTest::addColumn<QList<int>>("lengths");
        QTest::addColumn<QList<int>>("copiedAt");
        QTest::newRow("short log") << QList<int>{3, 500, 999} << QList<int>{};
        QTest::newRow("each commit past the mark")
            << QList<int>{999, 1000, 1003, 1500, 1999, 2000, 2004, 2999, 3004} << QList<int>{1000, 2000, 3004};
        QTest::newRow("one commit far past it") << QList<int>{4500, 4600, 5499, 5500} << QList<int>{4500, 5500};
        QTest::newRow("log started again") << QList<int>{1000, 1400, 6, 900, 1000} << QList<int>{1000, 1000};
        QTest::newRow("past the writer's own mark")
            << QList<int>{16000, 16001, 16999, 17000} << QList<int>{16000, 17000};
    }

    void logIsCopiedOncePerItsGrowth()
    {
        QFETCH(QList<int>, lengths);
        QFETCH(QList<int>, copiedAt);
        CheckpointSchedule schedule;
        QList<int> copied;
        for (int pages : lengths) {
            if (schedule.copyAfter(pages))
                copied.append(pages);
        }
        QCOMPARE(copied, copiedAt);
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
