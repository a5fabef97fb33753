/*
 * Starts the embedded database plugin on temporary folders and checks its dealings with the link
 * callback and with the disk. A plugin gets a data folder, a project id, a link and a fake clock,
 * and the link is asked when database() is called. The tests put a real document store behind the
 * link, so a write through the client can be read back at its target.
 */
#include "embedded_cloud_database.h"

#include "cloud_database.h"

#include "store/document_store_thread.h"

#include "core/data/db/database.h"
#include "support/database_test_support.h"
#include "support/fake_clock.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

// The database plugin as the host starts it: the project's client in the data folder, over the
// link to the store of record it is given and never over a store file of its own.
class EmbeddedCloudDatabaseTest : public QObject
{
    Q_OBJECT

private slots:
    void opensOnceOverItsLink();
    void aLinkThatFailsIsAskedAgain();
    void projectIdNamesAFileInsideTheFolder_data();
    void projectIdNamesAFileInsideTheFolder();
    void noClientWithoutTheLocalCloud();
};

void EmbeddedCloudDatabaseTest::opensOnceOverItsLink()
{
    QTemporaryDir folder;
    // The store sits outside the data folder, so a "local_cloud" entry found there later could
    // only come from the plugin.
    QTemporaryDir storeFolder;
    FakeClock clock;
    int links = 0;
    auto store = std::make_shared<DocumentStoreThread>(storeFolder.filePath("store.sqlite"), clock);
    EmbeddedCloudDatabase plugin(folder.path(), "quelmo-prod", [&] {
        ++links;
        return store;
    }, clock);
    const std::shared_ptr<DatabaseEngine> engine = plugin.database();
    QVERIFY(engine);
    // The second call must hand back the same engine without asking the link again, so links stays
    // at 1.
    QCOMPARE(plugin.database(), engine);
    QCOMPARE(links, 1);
    const Database database(engine);
    awaitTask(database.doc("users/u1").set({{"name", "Asha"}}));
    // Reading from the store directly, not through the client, proves that the write crossed the
    // link and did not stop in the client's cache.
    QCOMPARE(awaitTask(store->getDocument("users/u1"))->data.value("name").toString(), QString("Asha"));
    QVERIFY(QFileInfo::exists(CloudDatabase::cacheFilePath(folder.path(), "quelmo-prod")));
    QVERIFY(!QFileInfo::exists(folder.filePath("local_cloud")));
}

void EmbeddedCloudDatabaseTest::aLinkThatFailsIsAskedAgain()
{
    QTemporaryDir folder;
    QTemporaryDir storeFolder;
    FakeClock clock;
    bool up = false;
    auto store = std::make_shared<DocumentStoreThread>(storeFolder.filePath("store.sqlite"), clock);
    // up is captured by reference, so the same plugin sees the link recover once the flag is
    // flipped.
    EmbeddedCloudDatabase plugin(folder.path(), "quelmo-prod", [&]() -> std::shared_ptr<RemoteStore> {
        if (!up)
            throw DatabaseError(DatabaseError::Kind::Unavailable, "The local cloud cannot make its folder");
        return store;
    }, clock);
    const std::optional<DatabaseError> failure = [&]() -> std::optional<DatabaseError> {
        try {
            plugin.database();
        } catch (const DatabaseError& error) {
            return error;
        }
        return std::nullopt;
    }();
    QVERIFY(failure && failure->message() == "The local cloud cannot make its folder");
    up = true;
    // The earlier failure must not be remembered: the second call asks the link again and gets an
    // engine.
    QVERIFY(plugin.database());
}

void EmbeddedCloudDatabaseTest::projectIdNamesAFileInsideTheFolder_data()
{
    QTest::addColumn<QString>("projectId");
    QTest::newRow("plain") << "quelmo-prod";
    QTest::newRow("parent folders") << "../../etc/passwd";
    QTest::newRow("absolute") << "/tmp/x";
    QTest::newRow("empty") << "";
}

void EmbeddedCloudDatabaseTest::projectIdNamesAFileInsideTheFolder()
{
    QFETCH(QString, projectId);
    const QString path = CloudDatabase::cacheFilePath("/data/app", projectId);
    // A separator kept from the id would move the parent folder away from /data/app.
    QCOMPARE(QFileInfo(path).absolutePath(), QString("/data/app"));
    QVERIFY(QFileInfo(path).fileName().startsWith("cloud_cache_"));
    // One more character in the id must give another path, so that similar ids do not share a
    // cache. For the empty id this compares "" with "x".
    QVERIFY(path != CloudDatabase::cacheFilePath("/data/app", projectId + "x"));
}

void EmbeddedCloudDatabaseTest::noClientWithoutTheLocalCloud()
{
    QTemporaryDir folder;
    FakeClock clock;
    // With an empty link the plugin returns a null engine, and it must leave nothing behind in the
    // data folder.
    EmbeddedCloudDatabase plugin(folder.path(), "quelmo-prod", {}, clock);
    QVERIFY(!plugin.database());
    QVERIFY(QDir(folder.path()).isEmpty());
}

QTEST_GUILESS_MAIN(EmbeddedCloudDatabaseTest)
#include "tst_embedded_cloud_database.moc"
