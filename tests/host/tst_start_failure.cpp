// The program on a data folder it cannot write: the cloud client cannot be opened, so the start
// ends on "Failed to start app: " with the reason and "Retry", not on the sign-in page.
#include "quick_items.h"
#include "running_app.h"

#include "embedded_cloud_database.h"

#include "core/platform/plugin_names.h"
#include "core/utils/clock.h"
#include "core/data/app_database.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

QQuickItem* itemWithText(QQuickItem* item, const QString& prefix)
{
    if (item->property("text").toString().startsWith(prefix) && item->isVisible())
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = itemWithText(child, prefix))
            return found;
    return nullptr;
}

}

class TestStartFailure : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void unwritableDataFolderShowsTheFailure()
    {
        QTemporaryDir root;
        QFile blocker(root.filePath(QStringLiteral("blocked")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // A folder below a plain file can be made by nobody, whoever runs the test.
        const QString dataFolder = root.filePath(QStringLiteral("blocked/data"));

        RunningApp app([dataFolder](PlatformRegistry& platform) {
            platform.registerPlugin(PluginNames::cloudDatabase,
                                    std::make_unique<EmbeddedCloudDatabase>(dataFolder, QStringLiteral("quelmo-test"), true,
                                                                            Clock::system()));
        });
        QVERIFY(app.open());
        QQuickView* view = app.view();
        QQuickItem* failure = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((failure = itemWithText(view->contentItem(), QStringLiteral("Failed to start app: "))),
                                 20000);
        QCOMPARE(failure->property("text").toString(),
                 QStringLiteral("Failed to start app: Cannot make the folder ") + dataFolder + QStringLiteral("/local_cloud"));
        QVERIFY(itemWithText(view->contentItem(), QStringLiteral("↻  Retry")));
        QVERIFY(!findItem(view, QStringLiteral("demoButton")));
        QVERIFY(!app.context()->database().cloudDatabase().isValid());
    }
};

QTEST_MAIN(TestStartFailure)
#include "tst_start_failure.moc"
