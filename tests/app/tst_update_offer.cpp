/*
 * Checks how an update is offered, downloaded and put away, and how announcements are shown and
 * dismissed. UpdateBannerModel and UpdateDialogModel share a FakeUpdater that scripts the layer,
 * the check result and the download, and counts dismissals. AnnouncementBannerModel and
 * NurvAppModel run on the services of a Root, which joins a fake clock, an in-memory store and an
 * AppContext. The models work in tasks, so a test acts, calls settle() and then looks at the
 * result; time passes only when a test advances the clock.
 */
#include "app/announcement_banner_model.h"
#include "app/app_context_parts.h"
#include "app/nurv_app_model.h"
#include "app/update_offer_models.h"
#include "core/config/remote_config_state.h"
#include "core/data/offline_storage_service.h"
#include "core/modules/service_set.h"
#include "core/utils/string_hash.h"
#include "fake_updater.h"
#include "support/database_test_support.h"
#include "support/fake_clock.h"
#include "support/memory_key_value_store.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Lets the models' tasks run to their ends.
void settle()
{
    // A finished task can queue the next one, so a single pass may not be enough. These passes do
    // not move the fake clock, so anything that waits on a timer needs an advance() as well.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// Members are built in the order of their declaration and destroyed in reverse, so clock and
// device must stay above context, which is built from them.
struct Root
{
    FakeClock clock;
    MemoryKeyValueStore device;
    AppContext context;

    // With `open` false the offline storage is never initialised, although the device store
    // already holds the values in `stored`.
    explicit Root(QVariantMap stored = {}, bool open = true) : device(std::move(stored)), context(AppContext::Parts{clock, device, {}})
    {
        if (open)
            awaitTask(context.offlineStorage().initialize());
    }
    // Writes straight into the shared state, with no fetch. The tests call it before they build a
    // banner. Leaving `latest` empty means that no newer version is known.
    void remote(const QString& announcement, const QString& latest = {})
    {
        context.remoteConfig()->announcement = announcement;
        context.remoteConfig()->currentVersion = "2.0.32";
        context.remoteConfig()->latestVersion = latest;
    }
};

constexpr qint64 hourMs = 3600000;

}

// The update bar, the update dialog and the announcement banner over a scripted updater and
// the device store, on the fake clock; the root's schedule of the offer.
class TestUpdateOffer : public QObject
{
    Q_OBJECT
private slots:
    void neitherBarNorDialogBeforeTheOfferIsDue_data()
    {
        QTest::addColumn<int>("layer");
        QTest::addColumn<int>("check");
        QTest::addColumn<bool>("shown");
        // Two conditions have to hold together: the layer is showDialog and the check reports
        // updateAvailable. Each of the first four rows breaks exactly one of them.
        QTest::newRow("upToDate") << int(UpdateLayer::upToDate) << int(UpdateStatus::updateAvailable) << false;
        QTest::newRow("silentInProgress") << int(UpdateLayer::silentInProgress) << int(UpdateStatus::updateAvailable) << false;
        QTest::newRow("showDialog, no longer newer") << int(UpdateLayer::showDialog) << int(UpdateStatus::upToDate) << false;
        QTest::newRow("showDialog, check failed") << int(UpdateLayer::showDialog) << int(UpdateStatus::error) << false;
        QTest::newRow("showDialog, offered") << int(UpdateLayer::showDialog) << int(UpdateStatus::updateAvailable) << true;
    }
    void neitherBarNorDialogBeforeTheOfferIsDue()
    {
        QFETCH(int, layer);
        QFETCH(int, check);
        QFETCH(bool, shown);
        FakeUpdater updater;
        updater.layer = UpdateLayer(layer);
        if (UpdateStatus(check) == UpdateStatus::updateAvailable)
            updater.offers(FakeUpdater::offer());
        else
            updater.check = {UpdateStatus(check), std::nullopt, {}};

        // The bar needs no call to look for an offer, whereas the dialog opens only after
        // checkAndShow().
        UpdateBannerModel bar(&updater);
        UpdateDialogModel dialog(&updater);
        dialog.checkAndShow();
        settle();
        QCOMPARE(bar.shown(), shown);
        QCOMPARE(dialog.isOpen(), shown);
        if (shown) {
            QCOMPARE(bar.offerText(), QString("Update v2.1.0 available — tap to install"));
            QCOMPARE(dialog.versionText(), QString("Version 2.1.0 is available!"));
            QCOMPARE(dialog.changelog(), QString("Faster bills\nNew reports"));
        }
    }

    void aForcedOfferHasNoLaterAndStaysOpen_data()
    {
        QTest::addColumn<bool>("forced");
        QTest::newRow("forced") << true;
        QTest::newRow("not forced") << false;
    }
    void aForcedOfferHasNoLaterAndStaysOpen()
    {
        QFETCH(bool, forced);
        FakeUpdater updater;
        updater.layer = UpdateLayer::showDialog;
        updater.offers(FakeUpdater::offer(forced));
        UpdateDialogModel dialog(&updater);
        dialog.checkAndShow();
        settle();
        QCOMPARE(dialog.laterShown(), !forced);
        // A tap outside closes the dialog only when the offer is not forced.
        dialog.tapOutside();
        QCOMPARE(dialog.isOpen(), forced);

        // The bar keeps its close button either way: closing hides it and marks the dismissal.
        UpdateBannerModel bar(&updater);
        settle();
        QVERIFY(bar.shown());
        bar.close();
        QVERIFY(!bar.shown());
        // The count is 1 in both rows, so the tap outside that closed the unforced dialog was not
        // marked as a dismissal; only the bar's close was.
        QCOMPARE(updater.dismissed, 1);
    }

    void laterMarksTheDismissal()
    {
        FakeUpdater updater;
        updater.layer = UpdateLayer::showDialog;
        updater.offers(FakeUpdater::offer());
        UpdateDialogModel dialog(&updater);
        dialog.checkAndShow();
        settle();
        dialog.later();
        QVERIFY(!dialog.isOpen());
        // Unlike a tap outside, later() is passed on to the updater as a dismissal.
        QCOMPARE(updater.dismissed, 1);
        // The root schedules the dialog again later: it can show again.
        dialog.checkAndShow();
        settle();
        QVERIFY(dialog.isOpen());
    }

    void aDownloadFromTheBar_data()
    {
        QTest::addColumn<bool>("succeeds");
        QTest::newRow("staged") << true;
        QTest::newRow("failed") << false;
    }
    void aDownloadFromTheBar()
    {
        QFETCH(bool, succeeds);
        FakeUpdater updater;
        updater.layer = UpdateLayer::showDialog;
        updater.offers(FakeUpdater::offer());
        UpdateBannerModel bar(&updater);
        settle();
        // The spy has to be attached before the download starts, or an early signal would be
        // missed.
        QSignalSpy staged(&bar, &UpdateBannerModel::staged);
        bar.startUpdate();
        settle();
        QVERIFY(bar.downloading());
        // No progress has been reported yet, and the bar already shows a number, where the dialog
        // shows a text of its own.
        QCOMPARE(bar.percentText(), QString("0%"));
        // The percentage is cut, not rounded: 0.426 is 42.6 percent and shows as 42%, where
        // rounding would give 43%.
        updater.lastProgress(0.426);
        QCOMPARE(bar.percentText(), QString("42%"));
        // A second tap during the download must not start another one, so the count of downloads
        // stays at 1.
        bar.startUpdate();
        QCOMPARE(updater.downloads, 1);
        updater.finishDownload(succeeds);
        settle();
        QVERIFY(!bar.downloading());
        // Failed: the offer text is back and nothing is said.
        QCOMPARE(bar.shown(), !succeeds);
        // The signal is sent for a staged download only; a failed one sends nothing.
        QCOMPARE(staged.count(), succeeds ? 1 : 0);
        QCOMPARE(bar.offerText(), QString("Update v2.1.0 available — tap to install"));
    }

    void aDownloadFromTheDialog_data()
    {
        QTest::addColumn<bool>("succeeds");
        QTest::newRow("staged") << true;
        QTest::newRow("failed") << false;
    }
    void aDownloadFromTheDialog()
    {
        QFETCH(bool, succeeds);
        FakeUpdater updater;
        updater.layer = UpdateLayer::showDialog;
        updater.offers(FakeUpdater::offer());
        UpdateDialogModel dialog(&updater);
        dialog.checkAndShow();
        settle();
        QSignalSpy staged(&dialog, &UpdateDialogModel::staged);
        dialog.startUpdate();
        settle();
        QVERIFY(dialog.downloading());
        // Later is hidden during the download even though this offer is not forced.
        QVERIFY(!dialog.laterShown());
        // Until the first progress value arrives the dialog shows this text and no percentage.
        QCOMPARE(dialog.progressText(), QString("Preparing download..."));
        updater.lastProgress(0.5);
        QCOMPARE(dialog.progressText(), QString("Downloading... 50%"));
        updater.finishDownload(succeeds);
        settle();
        // Success closes the dialog. Failure keeps it open with the error text, so the user can
        // try again from there.
        QCOMPARE(dialog.isOpen(), !succeeds);
        QCOMPARE(staged.count(), succeeds ? 1 : 0);
        QCOMPARE(dialog.downloadError(), succeeds ? QString() : QString("Download failed. Please try again."));
        // Later returns in both rows, because the download is over and the offer is not forced.
        QCOMPARE(dialog.laterShown(), true);
    }

    void theStagedNoticeShowsOverAnyPage()
    {
        Root root;
        NurvAppModel app(root.context.services());
        app.updateStaged();
        QVERIFY(app.notices()->showing());
        QCOMPARE(app.notices()->text(), QString("Update downloaded! It will install when you close the app."));
        QCOMPARE(app.notices()->tone(), SnackBarTone::success);
        // The notice carries its own duration of 5000 ms, which is five seconds.
        QCOMPARE(app.notices()->duration(), std::optional<std::chrono::milliseconds>(5000));
    }

    void theVersionNoticeStaysAwayForADay_data()
    {
        QTest::addColumn<qint64>("awayMs");
        QTest::addColumn<bool>("shown");
        // The limit is inclusive: 23 hours, or 82,800,000 ms, keeps the notice hidden, while
        // exactly 24 hours, or 86,400,000 ms, shows it again.
        QTest::newRow("23 h ago") << 23 * hourMs << false;
        QTest::newRow("24 h ago") << 24 * hourMs << true;
        // A negative value is a marker for this test only: nothing is stored, as if the notice had
        // never been dismissed.
        QTest::newRow("never put away") << qint64(-1) << true;
    }
    void theVersionNoticeStaysAwayForADay()
    {
        QFETCH(qint64, awayMs);
        QFETCH(bool, shown);
        // The stored moment is needed before the Root exists, so it is worked out on a separate
        // clock. This relies on both fake clocks starting at the same time.
        FakeClock clock;
        QVariantMap stored;
        if (awayMs >= 0)
            stored.insert(AnnouncementBannerModel::updateKey, clock.nowMilliseconds() - awayMs);
        Root root(stored);
        root.remote({}, "2.1.0");
        AnnouncementBannerModel banner(root.context.services());
        QCOMPARE(banner.versionNoticeShown(), shown);
        // The text is filled in whether or not the notice is shown, so visibility has to be read
        // from versionNoticeShown().
        QCOMPARE(banner.versionNoticeText(), QString("Version 2.1.0 available! Update for latest features."));
        QVERIFY(!banner.announcementShown());
    }

    void laterStoresTheMoment()
    {
        Root root;
        root.remote({}, "2.1.0");
        AnnouncementBannerModel banner(root.context.services());
        QVERIFY(banner.versionNoticeShown());
        banner.dismissUpdate();
        settle();
        QVERIFY(!banner.versionNoticeShown());
        // The clock has not moved since the dismissal, so the stored moment must equal the current
        // time to the millisecond.
        QCOMPARE(root.context.offlineStorage().preferences()->integer(AnnouncementBannerModel::updateKey),
                 std::optional<qint64>(root.clock.nowMilliseconds()));
        // No newer version: no notice.
        root.remote({}, "2.0.32");
        AnnouncementBannerModel same(root.context.services());
        QVERIFY(!same.versionNoticeShown());
    }

    void anAnnouncementStaysAwayUntilItChanges_data()
    {
        QTest::addColumn<QString>("dismissedText");
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("shown");
        QTest::newRow("same text put away") << "Closed on Diwali" << "Closed on Diwali" << false;
        // Only a hash of the dismissed text is kept. A changed text hashes differently, so the new
        // announcement shows although the old one was put away.
        QTest::newRow("changed remotely") << "Closed on Diwali" << "Open on Diwali" << true;
        QTest::newRow("never put away") << "" << "Closed on Diwali" << true;
        // Nothing was dismissed here, so it is the empty text itself that keeps the banner away.
        QTest::newRow("empty never shows") << "" << "" << false;
    }
    void anAnnouncementStaysAwayUntilItChanges()
    {
        QFETCH(QString, dismissedText);
        QFETCH(QString, current);
        QFETCH(bool, shown);
        QVariantMap stored;
        // The hash is stored as decimal text and not as a number, in the same form that
        // dismissAnnouncement() writes.
        if (!dismissedText.isEmpty())
            stored.insert(AnnouncementBannerModel::announcementKey, QString::number(stringHash30(dismissedText)));
        Root root(stored);
        root.remote(current);
        AnnouncementBannerModel banner(root.context.services());
        QCOMPARE(banner.announcementShown(), shown);
        QCOMPARE(banner.announcement(), current);
    }

    void okStoresTheHashText()
    {
        Root root;
        // The markup is part of the text: the hash checked below covers the tags as well, so a
        // change in them alone counts as a new announcement.
        root.remote("<b>Closed</b> on Diwali");
        AnnouncementBannerModel banner(root.context.services());
        banner.dismissAnnouncement();
        settle();
        QVERIFY(!banner.announcementShown());
        QCOMPARE(root.context.offlineStorage().preferences()->string(AnnouncementBannerModel::announcementKey),
                 std::optional<QString>(QString::number(stringHash30("<b>Closed</b> on Diwali"))));
        // A second model has no memory of the dismissal, so it can only have learned of it from
        // the store.
        AnnouncementBannerModel next(root.context.services());
        QVERIFY(!next.announcementShown());
    }

    void aClosedStoreNeitherReadsNorKeeps()
    {
        // The store already holds the hash of this very announcement, which would hide it if the
        // store were read. It stays unopened, so the banner shows.
        Root root({{AnnouncementBannerModel::announcementKey, QString::number(stringHash30("Closed on Diwali"))}}, false);
        root.remote("Closed on Diwali", "2.1.0");
        AnnouncementBannerModel banner(root.context.services());
        QVERIFY(banner.announcementShown());
        banner.dismissAnnouncement();
        banner.dismissUpdate();
        settle();
        // Dismissing still hides both notices in this model, but nothing reaches the device, so
        // the dismissal lasts no longer than the model.
        QVERIFY(!banner.announcementShown());
        QVERIFY(!banner.versionNoticeShown());
        QCOMPARE(root.device.writes(), 0);
    }

    void theOfferIsScheduledAfterTheFirstFrameAndAtMostEverySixHours()
    {
        Root root;
        NurvAppModel app(root.context.services());
        QSignalSpy due(&app, &NurvAppModel::updateOfferDue);
        emit app.changed();   // a rebuild before the first frame schedules nothing
        root.clock.advance(std::chrono::seconds(10));
        QCOMPARE(due.count(), 0);

        app.firstFrameShown();
        // The offer falls due two seconds after the first frame: not yet at 1999 ms, but at 2000
        // ms.
        root.clock.advance(std::chrono::milliseconds(1999));
        QCOMPARE(due.count(), 0);
        root.clock.advance(std::chrono::milliseconds(1));
        QCOMPARE(due.count(), 1);

        // Two seconds have already passed since the first frame, so taking them off brings the
        // clock to exactly 5 h 59 min after the first scheduling. A change at that point is
        // dropped and not postponed: ten seconds later nothing has fallen due.
        root.clock.advance(std::chrono::minutes(5 * 60 + 59) - std::chrono::seconds(2));
        emit app.changed();
        root.clock.advance(std::chrono::seconds(10));
        QCOMPARE(due.count(), 1);

        // 5 h 59 min 10 s plus 50 s makes six hours. The interval runs from the scheduling at the
        // first frame, not from the moment two seconds later when the offer fell due. The new
        // offer waits its own two seconds again.
        root.clock.advance(std::chrono::seconds(50));   // six hours after the first scheduling
        emit app.changed();
        root.clock.advance(std::chrono::milliseconds(1999));
        QCOMPARE(due.count(), 1);
        root.clock.advance(std::chrono::milliseconds(1));
        QCOMPARE(due.count(), 2);
        // Another first frame does not get round the six hours either, so the count stays at 2.
        app.firstFrameShown();
        root.clock.advance(std::chrono::seconds(10));
        QCOMPARE(due.count(), 2);
    }
};

QTEST_MAIN(TestUpdateOffer)
#include "tst_update_offer.moc"
