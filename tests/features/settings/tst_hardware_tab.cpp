/*
 * Exercises HardwareTabModel without a window, against a device whose printers, clock, cloud link
 * and local store are all under the test's control. Each test sets up the HardwareDevice first,
 * since tabOf() loads the printer list as it builds the model, and then calls the model as the
 * page would. Results are read from the snack bar, the model's properties and the stored
 * preferences. Saves finish later than the call that starts them, so the checks that follow one
 * wait with the QTRY macros.
 */
#include "core/data/db/database.h"
#include "core/services/sync/sync_status_service.h"
#include "features/settings/screens/hardware_tab_model.h"
#include "hardware_device.h"
#include "support/task_probe.h"

#include <QtTest>

using namespace std::chrono_literals;

namespace {

// Returns the model only once its printer list has loaded, so what the fake spooler holds must be
// set beforehand. A failed listing also counts as loaded; only a load that never ends stops the
// program. The device must outlive the model, which works on its services.
std::unique_ptr<HardwareTabModel> tabOf(HardwareDevice& device)
{
    auto tab = std::make_unique<HardwareTabModel>(device.context.services());
    if (!QTest::qWaitFor([&] { return !tab->loadingPrinters(); }, 5000))
        qFatal("the printers did not load");
    return tab;
}

}  // namespace

// The Hardware tab's view-model over fake printers and a cuttable cloud link: the test page by
// printer kind, the raw queue choice, the sync card and the app preferences.
class TestHardwareTab : public QObject
{
    Q_OBJECT
private slots:
    void theTestPageGoesByThePrinterKind_data()
    {
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<bool>("spoolerFails");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("tone");
        QTest::addColumn<int>("jobs");
        const int plain = int(SnackBarTone::standard);
        // For a system printer the button prints nothing and only explains that the dialog comes
        // with a receipt, hence the neutral tone and no raw job.
        QTest::newRow("system") << QVariantMap{{"printer_type", "system"}} << false
                                << "System printer: Print dialog opens when you print a receipt." << plain << 0;
        QTest::newRow("usb without a queue") << QVariantMap{{"printer_type", "usb"}} << false << "No printer selected"
                                             << plain << 0;
        QTest::newRow("usb with its queue")
            << QVariantMap{{"printer_type", "usb"}, {"printer_usb_name", HardwareDevice::receiptQueue}} << false << "Test print sent!"
            << int(SnackBarTone::success) << 1;
        // The same queue as in the row above, but the fake refuses the job, so the message turns
        // into an error and no job is recorded.
        QTest::newRow("usb, the spooler refuses")
            << QVariantMap{{"printer_type", "usb"}, {"printer_usb_name", HardwareDevice::receiptQueue}} << true << "Print failed"
            << int(SnackBarTone::error) << 0;
        QTest::newRow("bluetooth") << QVariantMap{{"printer_type", "bluetooth"}} << false
                                   << "No Bluetooth printer connected. Tap \"Scan Printers\" first." << plain << 0;
        QTest::newRow("web bluetooth") << QVariantMap{{"printer_type", "webBluetooth"}} << false
                                       << "No Bluetooth printer connected. Tap \"Select Printer\" first." << plain << 0;
        QTest::newRow("web serial") << QVariantMap{{"printer_type", "webSerial"}} << false
                                    << "No USB serial port connected. Tap \"Select Port\" first." << plain << 0;
        QTest::newRow("wifi") << QVariantMap{{"printer_type", "wifi"}} << false << "This printer type is not available."
                              << plain << 0;
        QTest::newRow("sunmi") << QVariantMap{{"printer_type", "sunmi"}} << false
                               << "This printer type is not available." << plain << 0;
    }
    void theTestPageGoesByThePrinterKind()
    {
        QFETCH(QVariantMap, stored);
        QFETCH(bool, spoolerFails);
        QFETCH(QString, message);
        QFETCH(int, tone);
        QFETCH(int, jobs);
        HardwareDevice device(stored);
        // The receipt queue is installed in every row, so "No printer selected" is due to the
        // missing choice and not to a missing printer.
        device.system.installed = {{HardwareDevice::receiptQueue, "ipp://localhost/printers/receipt_raw", true, false}};
        device.system.rawFails = spoolerFails;
        const auto tab = tabOf(device);
        tab->testPrint();
        QTRY_COMPARE(tab->snackBar()->text(), message);
        QCOMPARE(int(tab->snackBar()->tone()), tone);
        // Success, error and plain notice all stay for the same 4 s.
        QCOMPARE(tab->snackBar()->duration(), std::optional(std::chrono::milliseconds(4000)));
        QCOMPARE(device.system.rawJobs.size(), jobs);
        // The kinds the type drop-down cannot set show as "System Printer".
        QCOMPARE(tab->printerTypeIndex(), stored.value("printer_type") == "usb" ? 1 : 0);
    }

    void aQueueChoiceSavesItAndNoneForgetsIt()
    {
        HardwareDevice device({{"printer_type", "system"}});
        device.system.installed = {{HardwareDevice::receiptQueue, "", true, false}, {"office", "", false, true}};
        const auto tab = tabOf(device);
        QCOMPARE(tab->printerChoices(), (QStringList{"None", HardwareDevice::receiptQueue, "office"}));
        QCOMPARE(tab->selectedPrinter(), QStringLiteral("None"));
        QVERIFY(!tab->connected());

        // Picking a queue does more than store its name: it also switches the printer kind from
        // system to usb, and saves a display name and an address beside it.
        tab->selectPrinter(HardwareDevice::receiptQueue);
        QTRY_COMPARE(tab->printerKind(), QStringLiteral("usb"));
        QCOMPARE(device.store.stored().value("printer_usb_name"), QVariant(HardwareDevice::receiptQueue));
        QCOMPARE(device.store.stored().value("printer_name"), QVariant("USB: " + HardwareDevice::receiptQueue));
        QCOMPARE(device.store.stored().value("printer_address"), QVariant(HardwareDevice::receiptQueue));
        QCOMPARE(device.store.stored().value("printer_type"), QVariant("usb"));
        QVERIFY(tab->connected());
        QCOMPARE(tab->selectedPrinter(), HardwareDevice::receiptQueue);
        QCOMPARE(tab->printerTypeIndex(), 1);
        // The saved queue is matched by its name: no "USB: " entry beside it.
        QCOMPARE(tab->printerChoices(), (QStringList{"None", HardwareDevice::receiptQueue, "office"}));

        // "None" removes the stored names but leaves the kind at usb. That is why the test print
        // below says "No printer selected" and not the system printer's text.
        tab->selectPrinter("None");
        QTRY_VERIFY(!tab->connected());
        QVERIFY(!device.store.stored().contains("printer_usb_name"));
        QVERIFY(!device.store.stored().contains("printer_name"));
        QCOMPARE(tab->selectedPrinter(), QStringLiteral("None"));
        tab->testPrint();
        QTRY_COMPARE(tab->snackBar()->text(), QStringLiteral("No printer selected"));
        QVERIFY(device.system.rawJobs.isEmpty());
    }

    void anEmptyListingLeavesNoneAndTheSavedQueue_data()
    {
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<bool>("listFails");
        QTest::addColumn<QStringList>("choices");
        QTest::newRow("nothing installed") << QVariantMap() << false << QStringList{"None"};
        QTest::newRow("the listing fails") << QVariantMap() << true << QStringList{"None"};
        // The saved queue stays in the list although the spooler no longer reports it, so the
        // drop-down can still show what is chosen.
        QTest::newRow("a saved queue gone from the spooler")
            << QVariantMap{{"printer_usb_name", "old_queue"}} << false << QStringList{"None", "old_queue"};
    }
    void anEmptyListingLeavesNoneAndTheSavedQueue()
    {
        QFETCH(QVariantMap, stored);
        QFETCH(bool, listFails);
        QFETCH(QStringList, choices);
        HardwareDevice device(stored);
        device.system.listFails = listFails;
        const auto tab = tabOf(device);
        QCOMPARE(tab->printerChoices(), choices);
        // The last choice fits every row: it is "None" when nothing is saved and "old_queue" when
        // that is the saved name.
        QCOMPARE(tab->selectedPrinter(), choices.last());
    }

    void theSyncCardShowsWhatWaits_data()
    {
        QTest::addColumn<int>("unsynced");
        QTest::addColumn<QString>("status");
        QTest::newRow("nothing waiting") << 0 << "Up to date";
        QTest::newRow("three bills waiting") << 3 << "Waiting to sync";
    }
    void theSyncCardShowsWhatWaits()
    {
        QFETCH(int, unsynced);
        QFETCH(QString, status);
        HardwareDevice device;
        const auto tab = tabOf(device);
        // The count is reported straight to the sync status service, so no bill has to be written.
        // With 3 unsynced the card says "Waiting to sync", with 0 "Up to date".
        device.context.syncStatus().updateCollection("bills", unsynced > 0, 10, unsynced);
        QTRY_COMPARE(tab->pendingCount(), unsynced);
        QCOMPARE(tab->syncStatusText(), status);
        QCOMPARE(tab->syncUpToDate(), unsynced == 0);
        // Even "Up to date" does not imply a sync time: no sync has run here, so the card says
        // Never in both rows.
        QCOMPARE(tab->lastSyncText(), QStringLiteral("Last synced: Never"));
    }

    void aSyncNowThatRunsOutOfTimeSaysSo()
    {
        HardwareDevice device;
        const auto tab = tabOf(device);
        // The link is cut before the write, which therefore stays unanswered and keeps the sync
        // from finishing.
        device.cloud->cut();
        TaskProbe<void> write(Database(device.cloud).doc("users/s1/bills/b1").set({{"total", 5}}));
        tab->syncNow();
        QVERIFY(tab->syncing());
        tab->syncNow();   // a second press while the first runs does nothing
        // The limit is 10 s: still syncing at 9999 ms, ended 1 ms later. The short real wait lets
        // a time-out that fired too early show itself before the check.
        device.clock.advance(9999ms);
        QTest::qWait(20);
        QVERIFY(tab->syncing());
        device.clock.advance(1ms);
        QTRY_VERIFY(!tab->syncing());
        QCOMPARE(tab->snackBar()->text(), HardwareTabModel::syncUnfinished);
        QCOMPARE(tab->snackBar()->tone(), SnackBarTone::error);
        QCOMPARE(tab->lastSyncText(), QStringLiteral("Last synced: Never"));

        device.cloud->restore();
        // The held write has to be answered before the second sync, which then has nothing left to
        // wait for.
        QTRY_VERIFY(write.isDone());
        // The first attempt's error is cleared, so a snack bar showing at the end could only come
        // from the second sync.
        tab->snackBar()->dismiss();
        tab->syncNow();
        QTRY_VERIFY(!tab->syncing());
        QVERIFY(!tab->snackBar()->showing());
        QVERIFY(tab->lastSyncText() != QStringLiteral("Last synced: Never"));
    }

    void thePreferencesCardOffersItsChoices()
    {
        // Neither value is among the standard choices. The 45 days are put in their place between
        // 30 and 60, so nothing stored is misrepresented, while the unknown language falls back to
        // the first entry.
        HardwareDevice device({{"retention_days", 45}, {"language", "fr"}});
        // The stored preferences are read in before the tab is built, so its indexes reflect them
        // from the start.
        QCoro::waitFor(device.context.offlineStorage().initialize());
        const auto tab = tabOf(device);
        QCOMPARE(tab->languageIndex(), 0);
        QCOMPARE(tab->languages().at(1).toMap().value("label"), QVariant("हिंदी"));
        QCOMPARE(tab->retentionChoices(),
                 (QStringList{"30 days", "45 days", "60 days", "90 days", "180 days", "1 year"}));
        QCOMPARE(tab->retentionIndex(), 1);
        QCOMPARE(tab->retentionQuestion(4), QStringLiteral("Delete bills and expenses older than 180 days at each start?"));

        // The index refers to the list as shown at that moment: 30, 45, 60, 90, 180, so 4 means
        // 180 days. Once 45 is no longer the chosen value it drops out, and the same 180 days
        // stand at index 3. The flag is what gets saved as auto_cleanup_enabled.
        tab->chooseRetention(4, true);
        QCOMPARE(tab->retentionChoices(), (QStringList{"30 days", "60 days", "90 days", "180 days", "1 year"}));
        QCOMPARE(tab->retentionIndex(), 3);
        QTRY_COMPARE(device.store.stored().value("retention_days"), QVariant(qint64(180)));
        QTRY_COMPARE(device.store.stored().value("auto_cleanup_enabled"), QVariant(true));

        tab->chooseLanguage(2);
        QCOMPARE(tab->languageIndex(), 2);
        QTRY_COMPARE(device.store.stored().value("language"), QVariant("te"));
    }
};

// Only view-models are used here, so a core application without a display is enough.
QTEST_GUILESS_MAIN(TestHardwareTab)
#include "tst_hardware_tab.moc"
