// The real program with a template announcement, a newer "latest_version" and a staged update
// whose silent attempts ran out: above the sign-in page it shows the update bar, the
// announcement and the newer-version notice, and 2 s after its first frame the update dialog,
// which a press outside it closes.
#include "quick_items.h"
#include "running_app.h"

#include "server/local_cloud.h"
#include "storage/update_feed.h"

#include "core/config/build_info.h"
#include "core/utils/clock.h"
#include "router/router.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include "update_files.h"

namespace {

QString dataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}



bool pressItem(QQuickView* view, QQuickItem* item)
{
    if (!item)
        return false;
    const QPointF middle = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(view, Qt::LeftButton, {}, middle.toPoint());
    return true;
}

}

class TestUpdateNoticesApp : public QObject
{
    Q_OBJECT

    // A newer build offered by the feed of the cloud the first start made, staged before with
    // its three silent attempts spent.
    void offerUpdate(bool forced)
    {
        QTemporaryDir built;
        QVERIFY(putFile(built.filePath("p.pkg"), QByteArray(1000, 'p')));
        const QString port = QString::fromLatin1(fileBytes(LocalCloud::portFilePath(dataFolder() + "/local_cloud")).trimmed());
        UpdateFeed::publish(dataFolder() + "/local_cloud/storage", "quelmo-local.appspot.com", "http://127.0.0.1:" + port,
                            built.filePath("p.pkg"),
                            QJsonObject{{"version", "9.0.0"}, {"buildNumber", 99}, {"changelog", "Faster bills"},
                                        {"forceUpdate", forced}},
                            Clock::system());
        QVERIFY(putFile(dataFolder() + "/updates/pending_update.json",
                        "{\"installerPath\":\"gone\",\"version\":\"9.0.0\",\"buildNumber\":99,\"silentAttempts\":3}"));
    }

private slots:
    void initTestCase()
    {
        useOwnHome();
        QStandardPaths::setTestModeEnabled(true);
    }

    void theNoticesShowAboveTheSignInPage()
    {
        const QString announcement = QStringLiteral("<b>Closed</b> on Diwali");
        QJsonObject parameters{{"announcement", QJsonObject{{"defaultValue", QJsonObject{{"value", announcement}}}}},
                               {"latest_version", QJsonObject{{"defaultValue", QJsonObject{{"value", "9.0.0"}}}}}};
        QVERIFY(putFile(dataFolder() + "/local_cloud/remote_config_template.json",
                          QJsonDocument(QJsonObject{{"parameters", parameters}}).toJson()));
        // The first start fetches the switches; they take effect at the next.
        {
            RunningApp first;
            QVERIFY(first.start());
            QTRY_VERIFY_WITH_TIMEOUT(fileBytes(dataFolder() + "/remote_config.json").contains("Diwali"), 20000);
        }
        offerUpdate(false);

        RunningApp app;
        QVERIFY(app.start());
        QTRY_COMPARE_WITH_TIMEOUT(app.router().location(), QStringLiteral("/login"), 20000);
        QQuickView* view = app.view();
        QQuickItem* bar = shownItem(view, "updateBannerText");
        QQuickItem* text = shownItem(view, "announcementText");
        QQuickItem* notice = shownItem(view, "versionNoticeText");
        QVERIFY(bar && text && notice);
        QCOMPARE(bar->property("text").toString(), QString("Update v9.0.0 available — tap to install"));
        QCOMPARE(text->property("text").toString(), announcement);
        QCOMPARE(text->property("textFormat").toInt(), int(Qt::PlainText));
        QCOMPARE(notice->property("text").toString(), QString("Version 9.0.0 available! Update for latest features."));
        // From the top: the bar, the announcement, the notice, then the page.
        QQuickItem* page = findItem(view, "routerView");
        const auto top = [](QQuickItem* item) { return item->mapToScene(QPointF(0, 0)).y(); };
        QVERIFY(top(bar) < top(text));
        QVERIFY(top(text) < top(notice));
        QVERIFY(top(notice) + notice->height() <= top(page));

        // The dialog comes 2 s after the first frame.
        QQuickItem* version = shownItem(view, "updateDialogVersion");
        QVERIFY(version);
        QCOMPARE(version->property("text").toString(), QString("Version 9.0.0 is available!"));
        QVERIFY(shownItem(view, "updateDialogChangelog"));
        lingerForPicture("updateDialog");
        // A press inside leaves it open; one outside closes an update that is not forced.
        QVERIFY(pressItem(view, version));
        QTest::qWait(200);
        QVERIFY(version->isVisible());
        QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(40, view->height() - 40));
        QTRY_VERIFY(!version->isVisible());
        lingerForPicture("notices");

        // Put away: the announcement until it changes, the notice for a day.
        QVERIFY(pressItem(view, shownItem(view, "announcementOk")));
        QTRY_VERIFY(!text->isVisible());
        QVERIFY(pressItem(view, shownItem(view, "versionNoticeLater")));
        QTRY_VERIFY(!notice->isVisible());
        // The bar's download fails (the package does not verify): the offer text comes back.
        QVERIFY(pressItem(view, bar));
        QTRY_VERIFY_WITH_TIMEOUT(bar->isVisible() && findItem(view, "updateBannerClose")->isVisible(), 20000);
        QCOMPARE(bar->property("text").toString(), QString("Update v9.0.0 available — tap to install"));
        QVERIFY(!findItem(view, "rootNotice")->isVisible());
        QVERIFY(pressItem(view, shownItem(view, "updateBannerClose")));
        QTRY_VERIFY(!findItem(view, "updateBanner")->isVisible());
        QVERIFY(QJsonDocument::fromJson(fileBytes(dataFolder() + "/updates/pending_update.json"))
                    .object().value("dialogDismissed").toBool());
    }

    void aForcedUpdateStaysOpen();
};

// After the first case, on the same machine: a forced update has no "Later" and stays open on a
// press outside, while the bar keeps its close button.
void TestUpdateNoticesApp::aForcedUpdateStaysOpen()
{
    offerUpdate(true);
    RunningApp app;
    QVERIFY(app.start());
    QQuickView* view = app.view();
    QQuickItem* version = shownItem(view, "updateDialogVersion");
    QVERIFY(version);
    QVERIFY(!findItem(view, "updateDialogLater")->isVisible());
    QVERIFY(shownItem(view, "updateDialogUpdateNow"));
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(40, view->height() - 40));
    QTest::qWait(500);
    QVERIFY(version->isVisible());
    QVERIFY(shownItem(view, "updateBannerClose"));
}

QTEST_MAIN(TestUpdateNoticesApp)
#include "tst_update_notices_app.moc"
