#include "plugins/key_value_store/file_key_value_store.h"
#include "plugins/register_all_plugins.h"

#include "core/platform/platform_registry.h"
#include "core/platform/plugin_names.h"
#include "support/task_probe.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
template <typename T>
void await(QCoro::Task<T> task)
{
    TaskProbe<T> probe(std::move(task));
    QVERIFY(probe.isDone());
    if (probe.hasError())
        QFAIL(qPrintable(probe.errorText()));
}
}

class TestFileKeyValueStore : public QObject
{
    Q_OBJECT
private slots:
    void kindsSurviveARestart_data()
    {
        QTest::addColumn<QVariant>("written");
        QTest::addColumn<QVariant>("readBack");
        QTest::newRow("text") << QVariant("/billing?tab=1") << QVariant("/billing?tab=1");
        QTest::newRow("empty text") << QVariant(QString()) << QVariant(QString(""));
        QTest::newRow("text that looks like a number") << QVariant("90") << QVariant("90");
        QTest::newRow("integer") << QVariant::fromValue<qint64>(90) << QVariant::fromValue<qint64>(90);
        QTest::newRow("int widens") << QVariant(int(-7)) << QVariant::fromValue<qint64>(-7);
        QTest::newRow("large integer") << QVariant::fromValue<qint64>(9007199254740993LL)
                                       << QVariant::fromValue<qint64>(9007199254740993LL);
        QTest::newRow("whole real stays real") << QVariant(5.0) << QVariant(5.0);
        QTest::newRow("real") << QVariant(12.75) << QVariant(12.75);
        QTest::newRow("true") << QVariant(true) << QVariant(true);
        QTest::newRow("false") << QVariant(false) << QVariant(false);
        QTest::newRow("text list") << QVariant(QStringList{"a", "ब", ""}) << QVariant(QStringList{"a", "ब", ""});
        QTest::newRow("empty list") << QVariant(QStringList{}) << QVariant(QStringList{});
    }
    void kindsSurviveARestart()
    {
        QFETCH(QVariant, written);
        QFETCH(QVariant, readBack);
        QTemporaryDir dir;
        const QString path = dir.filePath("nested/preferences.cbor");
        {
            FileKeyValueStore store(path);
            await(store.open());
            await(store.setValue("key", written));
            QCOMPARE(store.value("key").metaType(), readBack.metaType());
            QCOMPARE(store.value("key"), readBack);
        }
        FileKeyValueStore restarted(path);
        QVERIFY(!restarted.contains("key"));   // nothing before open
        await(restarted.open());
        QCOMPARE(restarted.value("key").metaType(), readBack.metaType());
        QCOMPARE(restarted.value("key"), readBack);
    }

    void typedReadsAnswerOnlyTheirKind()
    {
        QTemporaryDir dir;
        FileKeyValueStore store(dir.filePath("p.cbor"));
        await(store.setInteger("retention_days", 30));
        await(store.setString("language", "hi"));
        QCOMPARE(store.integer("retention_days"), std::optional<qint64>(30));
        QCOMPARE(store.real("retention_days"), std::nullopt);
        QCOMPARE(store.string("retention_days"), std::nullopt);
        QCOMPARE(store.string("language"), std::optional<QString>("hi"));
        QCOMPARE(store.boolean("missing"), std::nullopt);
    }

    void otherKindsAreRefused()
    {
        QTemporaryDir dir;
        FileKeyValueStore store(dir.filePath("p.cbor"));
        TaskProbe<void> probe(store.setValue("theme_settings", QVariantMap{{"mode", "dark"}}));
        QVERIFY(probe.failedWith<std::invalid_argument>());
        QVERIFY(!store.contains("theme_settings"));
        TaskProbe<void> mixedList(store.setValue("list", QVariantList{"a", 1}));
        QVERIFY(mixedList.failedWith<std::invalid_argument>());
    }

    void writingBeforeOpenKeepsWhatWasStored()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("p.cbor");
        {
            FileKeyValueStore store(path);
            await(store.setString("last_route", "/billing"));
        }
        FileKeyValueStore store(path);
        await(store.setBoolean("is_dark_mode", true));
        await(store.remove("nothing_here"));
        FileKeyValueStore reread(path);
        await(reread.open());
        QCOMPARE(reread.keys(), (QStringList{"is_dark_mode", "last_route"}));
    }

    void removalIsWrittenThrough()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("p.cbor");
        FileKeyValueStore store(path);
        await(store.setString("a", "1"));
        await(store.setString("b", "2"));
        await(store.remove("a"));
        FileKeyValueStore reread(path);
        await(reread.open());
        QCOMPARE(reread.keys(), QStringList{"b"});
    }

    void severalKeysAreRemovedTogether()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("p.cbor");
        FileKeyValueStore store(path);
        await(store.setString("a", "1"));
        await(store.setString("b", "2"));
        await(store.setString("c", "3"));
        await(store.remove(QStringList{"a", "c", "nothing_here"}));
        FileKeyValueStore reread(path);
        await(reread.open());
        QCOMPARE(reread.keys(), QStringList{"b"});
    }

    void unreadableFileIsKeptAsideAndTheStoreStartsEmpty()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("p.cbor");
        QFile broken(path);
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("\xff\x00 not cbor");
        broken.close();
        FileKeyValueStore store(path);
        await(store.open());
        QVERIFY(store.keys().isEmpty());
        QCOMPARE(QDir(dir.path()).entryList({"p.cbor.unreadable-*"}).size(), 1);
        await(store.setString("a", "1"));
        FileKeyValueStore reread(path);
        await(reread.open());
        QCOMPARE(reread.string("a"), std::optional<QString>("1"));
    }

    void unwritableFolderFailsTheWrite()
    {
        QTemporaryDir dir;
        QFile blocker(dir.filePath("file"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        FileKeyValueStore store(dir.filePath("file/p.cbor"));
        TaskProbe<void> probe(store.setString("a", "1"));
        QVERIFY(probe.hasError());
        QVERIFY(probe.errorText().startsWith("Could not save"));
    }

    void hostProvidesTheStoreBesideItsPlugins()
    {
        PlatformRegistry registry;
        registerAllPlugins(registry);
        QCOMPARE(registry.names(), PluginNames::inRegistrationOrder());
        auto* store = qobject_cast<FileKeyValueStore*>(registry.service<KeyValueStore>());
        QVERIFY(store);
        QCOMPARE(store->path(), FileKeyValueStore::defaultPath());
        QVERIFY(!store->isOpen());
        try {
            PlatformRegistry().service<KeyValueStore>();
            QFAIL("expected MissingPlatformPlugin");
        } catch (const MissingPlatformPlugin& error) {
            QCOMPARE(QString::fromUtf8(error.what()),
                     QStringLiteral("Platform service \"KeyValueStore\" is not provided"));
        }
    }
};

QTEST_GUILESS_MAIN(TestFileKeyValueStore)
#include "tst_file_key_value_store.moc"
