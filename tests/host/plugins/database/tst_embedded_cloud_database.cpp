#include "embedded_cloud_database.h"

#include "cloud_database.h"

#include "core/data/db/database.h"
#include "support/database_test_support.h"
#include "support/fake_clock.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

// The database plugin as the host starts it: the embedded store of record and the project's
// client in the data folder.
class EmbeddedCloudDatabaseTest : public QObject
{
    Q_OBJECT

private slots:
    void opensOnceInTheDataFolder();
    void projectIdNamesAFileInsideTheFolder_data();
    void projectIdNamesAFileInsideTheFolder();
    void noClientWithoutTheLocalCloud();
};

void EmbeddedCloudDatabaseTest::opensOnceInTheDataFolder()
{
    QTemporaryDir folder;
    FakeClock clock;
    EmbeddedCloudDatabase plugin(folder.path(), "quelmo-prod", true, clock);
    const std::shared_ptr<DatabaseEngine> engine = plugin.database();
    QVERIFY(engine);
    QCOMPARE(plugin.database(), engine);
    const Database database(engine);
    awaitTask(database.doc("users/u1").set({{"name", "Asha"}}));
    QCOMPARE(awaitTask(database.doc("users/u1").get(Source::Server)).get("name").toString(), QString("Asha"));
    QVERIFY(QFileInfo::exists(folder.filePath("local_cloud/store.sqlite")));
    QVERIFY(QFileInfo::exists(CloudDatabase::cacheFilePath(folder.path(), "quelmo-prod")));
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
    QCOMPARE(QFileInfo(path).absolutePath(), QString("/data/app"));
    QVERIFY(QFileInfo(path).fileName().startsWith("cloud_cache_"));
    QVERIFY(path != CloudDatabase::cacheFilePath("/data/app", projectId + "x"));
}

void EmbeddedCloudDatabaseTest::noClientWithoutTheLocalCloud()
{
    QTemporaryDir folder;
    FakeClock clock;
    EmbeddedCloudDatabase plugin(folder.path(), "quelmo-prod", false, clock);
    QVERIFY(!plugin.database());
    QVERIFY(QDir(folder.path()).isEmpty());
}

QTEST_GUILESS_MAIN(EmbeddedCloudDatabaseTest)
#include "tst_embedded_cloud_database.moc"
