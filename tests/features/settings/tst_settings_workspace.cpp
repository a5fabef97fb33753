/*
 * Drives the settings page's view-model, two of its QML pages, the verification dialogs and the
 * active store profile over a scripted session. A typical case seeds documents with put, signs in,
 * opens a tab and waits until the model is ready, and only then acts. Results are read from up to
 * three places: the model's own properties, the messages gathered in said, and the documents held
 * by the store. Time moves through the session's clock by advance, so limits, delays and
 * countdowns run without real waiting. Hooks on the scripted cloud refuse, delay or fail chosen
 * paths, and the moment they are set decides whether loading or the action meets them.
 */
#include "settings_session.h"

#include "../../host/quick_items.h"

#include "core/data/current_hotel_id_provider.h"
#include "core/modules/service_set.h"
#include "core/providers/provider_scope.h"
#include "core/services/connectivity/connectivity_service.h"
#include "core/widgets/image_sources.h"
#include "core/widgets/qr_code_item.h"
#include "domain/permissions/store_member.h"
#include "features/auth/providers/active_store_profile_provider.h"
#include "features/settings/screens/contact_verification_models.h"
#include "features/settings/screens/hardware_tab_model.h"
#include "features/settings/screens/settings_web_screen_model.h"
#include "support/member_listing.h"
#include "support/fake_connectivity.h"
#include "support/fake_files.h"
#include "support/page_window.h"
#include "support/scene_items.h"
#include "support/task_probe.h"
#include "core/services/images/image_service.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

using namespace std::chrono_literals;
using Body = SettingsWebScreenModel::Body;

// `u1` signed in to another owner's store as a manager whose rights cover the hardware
// settings alone, with these actions.
void signInAsHardwareMember(Workspace& w, const QStringList& actions)
{
    // The user's own document carries no shop, and store1 names "boss" as its owner. The user's
    // rights there therefore come from the member document alone, which must be in place before
    // signIn.
    w.put("users/u1", {{"ownerName", "Asha Rao"}});
    w.put("users/store1", {{"shopName", "Spice Route"}, {"ownerUid", "boss"}});
    w.put("users/store1/members/u1", memberOf(StoreRole::manager, PermissionMap{{"/settings/hardware", actions}}));
    w.signIn("store1");
}

}  // namespace

// The settings workspace's view-model over a scripted store: which tabs whom, the fields copied
// once per store, one Save and what it says, the Billing tab's rate and payment code, the General
// tab's verification rows, and the Account tab's rules.
class TestSettingsWorkspace : public QObject
{
    Q_OBJECT
private slots:
    // Each row pairs who is signed in and the tab asked for with the tabs shown and the state of
    // the body. The body travels as an int and is compared with int(model.body()).
    void tabsAndAccess_data()
    {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QStringList>("tabs");
        QTest::addColumn<int>("body");
        const QStringList all{"general", "account", "hardware", "billing", "attendance"};
        QTest::newRow("owner general") << "owner" << "general" << all << int(Body::Tab);
        // An unknown tab name is no error: the page falls back to general, which the test confirms
        // through selected().name.
        QTest::newRow("owner unknown tab opens general") << "owner" << "nosuch" << all << int(Body::Tab);
        QTest::newRow("owner geo-fence") << "owner" << "attendance" << all << int(Body::Tab);
        QTest::newRow("hardware-only member on hardware") << "hardware" << "hardware" << QStringList{"hardware"}
                                                          << int(Body::Tab);
        // Asking for a forbidden tab does not move the member to the permitted one. The list still
        // holds hardware alone, while the body turns to NotOwner.
        QTest::newRow("hardware-only member on general") << "hardware" << "general" << QStringList{"hardware"}
                                                         << int(Body::NotOwner);
        // The right to view "/settings" itself opens no further tab to a manager: with it and the
        // hardware right, the list is the same as with the hardware right alone.
        QTest::newRow("settings viewer of another role on billing")
            << "viewer" << "billing" << QStringList{"hardware"} << int(Body::NotOwner);
        QTest::newRow("settings viewer of another role on hardware")
            << "viewer" << "hardware" << QStringList{"hardware"} << int(Body::Tab);
        QTest::newRow("demo") << "demo" << "billing" << all << int(Body::Tab);
        // A session that has started without a sign-in stays at Loading with an empty tab list,
        // which is a different state from being denied.
        QTest::newRow("signed out") << "unresolved" << "general" << QStringList{} << int(Body::Loading);
    }

    // Signs in by one of four routes, then waits for the tab list and the body together, so a
    // passing state in which just one of them matches does not end the wait.
    void tabsAndAccess()
    {
        QFETCH(QString, who);
        QFETCH(QString, tab);
        QFETCH(QStringList, tabs);
        QFETCH(int, body);
        Workspace w;
        if (who == "demo") {
            w.s.start();
            TaskProbe<void> demo(w.s.auth().startDemoModeForHotelSelection());
            // The session is settled inside the condition, so its pending work moves on at every
            // poll while the demo is being built. The limit is 60000 milliseconds of real time.
            QVERIFY(QTest::qWaitFor([&] { w.s.settle(); return demo.isDone(); }, 60000));
        } else if (who == "owner") {
            w.put("users/u1", ownStore());
            w.put("user_hotels/u1/hotels/u1", {{"role", "owner"}, {"status", "active"}});
            w.signIn();
        } else if (who == "unresolved") {
            w.s.start();
        } else {
            w.put("users/u1", {{"ownerName", "Asha Rao"}});
            w.put("users/store1", {{"shopName", "Spice Route"}, {"ownerUid", "boss"}});
            const PermissionMap rights = who == "hardware"
                ? PermissionMap{{"/settings/hardware", {"view", "update"}}}
                : PermissionMap{{"/settings", {"view"}}, {"/settings/hardware", {"view"}}};
            w.put("users/store1/members/u1", memberOf(StoreRole::manager, rights));
            w.signIn("store1");
        }
        SettingsWebScreenModel& model = w.open(tab);
        const bool reached = w.settleUntil([&] { return model.visibleTabNames() == tabs && int(model.body()) == body; });
        // On failure the message shows the tabs and body the model really had, which a bare check
        // of the flag would hide.
        QVERIFY2(reached, qPrintable(model.visibleTabNames().join(",") + " body " + QString::number(int(model.body()))));
        if (body == int(Body::NotOwner))
            QCOMPARE(model.deniedText(), QStringLiteral("Only the restaurant owner can access this settings panel."));
        if (tab == "nosuch")
            QCOMPARE(model.selected().name, QStringLiteral("general"));
        // Checked in the denied and loading rows as well, so hasSave describes the tab and not the
        // user's access: of the tabs asked for here, attendance alone has no Save.
        QCOMPARE(model.selectedTab().value("hasSave").toBool(), tab != "attendance");
    }

    // Calls save() although canSave() is false, as a caller that bypasses the disabled button
    // would. The model has to refuse by itself, name the tab in its message and leave the stored
    // shop name alone.
    void aMemberViewingSettingsIsReadOnlyAndSavesNothing()
    {
        Workspace w;
        signInAsHardwareMember(w, {"view"});
        SettingsWebScreenModel& model = w.open("hardware");
        QVERIFY(w.settleUntil([&] { return model.body() == Body::Tab; }));
        QVERIFY(model.readOnly());
        QVERIFY(!model.canSave());
        model.setShopName(QStringLiteral("Taken Over"));
        model.save();
        // Pending work is run to its end before the store is read, so a write that should not have
        // been sent would show up in the check below.
        w.s.settle();
        QCOMPARE(w.said, QStringList{"You do not have permission to update Hardware Settings."});
        QCOMPARE(w.s.read("users/store1")->value("shopName").toString(), QStringLiteral("Spice Route"));
    }

    // Save writes the store's profile from every tab: a member who may change only the
    // hardware settings passes the tab's own check, and the guard refuses the write.
    void aHardwareMembersSaveIsRefusedByTheGuard()
    {
        Workspace w;
        signInAsHardwareMember(w, {"view", "update"});
        SettingsWebScreenModel& model = w.open("hardware");
        // Waiting for canSave() proves that the tab's own check lets this member through, so
        // whatever refuses the save must come after it.
        QVERIFY(w.settleUntil([&] { return model.body() == Body::Tab && model.canSave(); }));
        model.setShopName(QStringLiteral("Taken Over"));
        model.save();
        QVERIFY(w.settleUntil([&] { return !w.said.isEmpty(); }));
        // The text says "Settings", where the tab's check in the read-only case says "Hardware
        // Settings". The difference shows which of the two checks refused.
        QCOMPARE(w.said, QStringList{"You do not have permission to update Settings."});
        // The saving mark must be cleared after a refusal too, or the model would stay busy with
        // no write under way.
        QVERIFY(!model.saving());
        QCOMPARE(w.s.read("users/store1")->value("shopName").toString(), QStringLiteral("Spice Route"));
    }

    // Read-only, the notice stands above the body, whose controls take no press, and the page
    // around it still scrolls.
    void aReadOnlyBodyTakesNoPressAndThePageScrolls()
    {
        Workspace w;
        signInAsHardwareMember(w, {"view"});
        // Loads the real page in a window only 600 pixels high, so that the body is taller than
        // its view and has something to scroll. A larger window could break the contentHeight
        // check below.
        PageWindow page(*w.s.context, QUrl("qrc:/qt/qml/features/settings/screens/SettingsWebScreen.qml"),
                        QSize(1280, 600), {{"tab", "hardware"}});
        QVERIFY(QTest::qWaitForWindowExposed(&page.view));
        QQuickItem* root = page.view.rootObject();
        QQuickItem* print = nullptr;
        // The button is looked up again at each poll, because the tab's content may not exist yet
        // at the first one. The notice is asked for only once the button has been found.
        QVERIFY(w.settleUntil([&] { return (print = itemNamed(root, "testPrint")) && itemNamed(root, "settingsReadOnly")->isVisible(); }));
        QCOMPARE(itemNamed(root, "settingsReadOnlyText")->property("text"),
                 QVariant("Read-only access: you can view this section but cannot make changes."));
        // The tab's view-model is reached from the button itself, so the snack bar watched below
        // belongs to the very tab that is pressed.
        auto* hardware = viewModelAbove<HardwareTabModel>(print);
        QVERIFY(hardware);
        // The button must be showing, otherwise the press below would go unanswered merely because
        // nothing was there to take it.
        QVERIFY(print->isVisible());
        // Mouse events are given in window coordinates, so the button's centre is mapped from the
        // item to the scene first.
        QTest::mouseClick(&page.view, Qt::LeftButton, {}, print->mapToScene(QPointF(print->width() / 2, print->height() / 2)).toPoint());
        w.s.advance(1s);
        QVERIFY(!hardware->snackBar()->showing());

        QQuickItem* scroll = itemNamed(root, "settingsBodyScroll");
        // A precondition for the drag: if the content fitted the view, contentY would stay at 0
        // and the last check could not succeed.
        QVERIFY(scroll->property("contentHeight").toReal() > scroll->height());
        const QPoint middle = scroll->mapToScene(QPointF(scroll->width() / 2, scroll->height() / 2)).toPoint();
        // A drag up the body, as a finger or a held mouse moves the page.
        QTest::mousePress(&page.view, Qt::LeftButton, {}, middle);
        // The move is made in small steps with real time between them, as a hand would make it,
        // and not in one jump. Twelve steps of 20 pixels end 240 pixels higher, which is where the
        // button is released.
        for (int step = 1; step <= 12; ++step) {
            QTest::qWait(16);
            QTest::mouseMove(&page.view, middle - QPoint(0, 20 * step));
        }
        QTest::mouseRelease(&page.view, Qt::LeftButton, {}, middle - QPoint(0, 240));
        // Dragging upwards brings lower content into view, so contentY must rise above 0.
        QVERIFY(w.settleUntil([&] { return scroll->property("contentY").toReal() > 0; }));
    }

    // Runs four outcomes of the write against both network states, eight rows in all. Only an
    // acknowledged write has a message that depends on the network.
    void save_data()
    {
        QTest::addColumn<bool>("offline");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("message");
        for (const bool offline : {false, true}) {
            const QString place = offline ? "offline " : "online ";
            QTest::newRow(qPrintable(place + "acknowledged")) << offline << "acknowledged"
                << (offline ? "Saved offline — will sync when online" : "Settings saved successfully!");
            // A write that gets no answer in time is reported as saved offline even when the
            // network is up, since it stays queued and may still land.
            QTest::newRow(qPrintable(place + "queued")) << offline << "queued" << "Saved offline — will sync when online";
            QTest::newRow(qPrintable(place + "refused")) << offline << "refused" << "Failed to save settings";
            QTest::newRow(qPrintable(place + "throws")) << offline << "throws"
                << "Error saving settings: The service is currently unavailable.";
        }
    }

    // Changes the name and address, saves, and follows one outcome through the message, the saving
    // mark and the stored document. The message must come exactly once.
    void save()
    {
        QFETCH(bool, offline);
        QFETCH(QString, outcome);
        QFETCH(QString, message);
        Workspace w;
        // A further store of the owner's: the guard reads its document, which can fail.
        w.put("users/u1", ownStore());
        w.put("users/store1", ownStore(QStringLiteral("Spice Two")));
        w.put("user_hotels/u1/hotels/store1", {{"role", "owner"}, {"status", "active"}});
        w.signIn("store1");
        SettingsWebScreenModel& model = w.open("billing");
        // The fields must have been filled from store1 before the test types into them. A copy
        // arriving later would overwrite the typed name and the save would send the old one.
        QVERIFY(w.settleUntil([&] { return model.canSave() && model.syncedStoreId() == QStringLiteral("store1"); }));
        FakeConnectivity network;
        // The service is given the fake network first and the loss of connection afterwards, so
        // being offline reaches it as a change and not as its starting state.
        awaitTask(w.s.context->connectivity().initialize(network));
        if (offline)
            network.change({ConnectivityResult::none});
        // The hooks are set only now, after the store has been loaded, so they bear on the save.
        // Set before signIn, the failing document could keep the page from becoming ready.
        if (outcome == "queued")
            w.s.cloud->commitDelay = 60s;
        if (outcome == "refused")
            w.s.cloud->refuseWrite = [](const QString& path) { return path == "users/store1"; };
        if (outcome == "throws")
            w.s.cloud->failDocument = [](const QString& path) { return path == "users/store1"; };

        // The blanks around the name are there on purpose: the stored value is expected to be
        // "Spice Garden", trimmed at both ends.
        model.setShopName(QStringLiteral("  Spice Garden "));
        model.setAddress(QString());
        model.save();
        if (outcome == "queued") {
            // The commit takes 60 seconds, so the save is still under way here and a second one is
            // barred. Advancing by the notifier's write limit ends the wait without an answer. The
            // online row needs that limit to be shorter than 60 seconds, or it would turn into an
            // acknowledged save.
            QVERIFY(model.saving());
            QVERIFY(!model.canSave());
            w.s.advance(FirebaseAuthNotifier::shopDetailsWriteLimit);
        }
        QVERIFY(w.settleUntil([&] { return !w.said.isEmpty(); }));
        QCOMPARE(w.said, QStringList{message});
        QVERIFY(!model.saving());
        if (outcome == "acknowledged") {
            const QVariantMap stored = *w.s.read("users/store1");
            QCOMPARE(stored.value("shopName").toString(), QStringLiteral("Spice Garden"));
            // An emptied field is saved as the empty text.
            QCOMPARE(stored.value("address"), QVariant(QString()));
            // The rate is checked although only the name and the address were changed: a save must
            // leave a usable settings map behind.
            QCOMPARE(stored.value("settings").toMap().value("taxRate").toDouble(), 5.0);
        }
        if (outcome == "queued") {
            // The write let go still lands once the cloud answers; nothing of it is left waiting.
            w.s.cloud->commitDelay.reset();
            w.s.advance(60s);
            QVERIFY(w.settleUntil([&] { return w.s.read("users/store1")->value("shopName") == "Spice Garden"; }));
        }
    }

    // The fields come from the first profile of each store, once: a later change of the same
    // store leaves what is typed alone, another store refills them.
    void fieldsCopiedOncePerStore()
    {
        Workspace w;
        QVariantMap first = ownStore();
        // An empty footer and a rate of 28 are both special when copied. The empty text is
        // replaced by the default footer, while the 28 is kept as it is.
        first.insert("settings", QVariantMap{{"receiptFooter", ""}, {"taxRate", 28.0}, {"gstEnabled", false}});
        first.insert("upiId", "spice@upi");
        w.put("users/u1", first);
        // Named after the user's own id: the own store's profile is the first store the user owns.
        w.put("users/z-store", ownStore(QStringLiteral("Spice Two")));
        w.put("user_hotels/u1/hotels/u1", {{"role", "owner"}, {"status", "active"}});
        w.put("user_hotels/u1/hotels/z-store", {{"role", "owner"}, {"status", "active"}});
        w.signIn();
        SettingsWebScreenModel& model = w.open("billing");
        QVERIFY(w.settleUntil([&] { return model.syncedStoreId() == uid; }));
        QCOMPARE(model.footer(), SettingsWebScreenModel::defaultFooter);
        QCOMPARE(model.taxRate(), 28.0);
        // Index 1 reads "5%" in billing(), yet taxRate() stays at 28. The index only places the
        // picker when the stored rate is not the one it shows, so it must not be written back as
        // though the user had chosen it.
        QCOMPARE(model.taxRateIndex(), 1);
        QVERIFY(!model.gstEnabled());

        model.setShopName(QStringLiteral("Typed"));
        // Changing the tab within the same store must not refill the fields either, so the typed
        // name has to survive this step as well.
        model.setTab(QStringLiteral("general"));
        QVariantMap renamed = first;
        renamed.insert("shopName", "Renamed Elsewhere");
        w.s.put("users/u1", renamed);
        // Waits until the renamed profile has reached the model. Only then does the unchanged
        // shopName() prove that the new snapshot was seen and not copied into the field.
        QVERIFY(w.settleUntil([&] { return model.profileShopName() == "Renamed Elsewhere"; }));
        QCOMPARE(model.shopName(), QStringLiteral("Typed"));

        w.choose("z-store");
        QVERIFY(w.settleUntil([&] { return model.syncedStoreId() == QStringLiteral("z-store"); }));
        // Another store's profile replaces the typed name without asking, as the fields belong to
        // the store that was synced last.
        QCOMPARE(model.shopName(), QStringLiteral("Spice Two"));
    }

    void billing()
    {
        Workspace w;
        // The store starts without a name, so the payment link first appears without its pn part.
        // Giving it a name later shows the part being added.
        QVariantMap store = ownStore(QString());
        store.insert("settings", QVariantMap{{"taxRate", 28.0}});
        w.put("users/u1", store);
        w.put("user_hotels/u1/hotels/u1", {{"role", "owner"}, {"status", "active"}});
        w.signIn();
        SettingsWebScreenModel& model = w.open("billing");
        QVERIFY(w.settleUntil([&] { return model.syncedStoreId() == uid && model.canSave(); }));
        QCOMPARE(model.taxRateChoices().at(model.taxRateIndex()), QStringLiteral("5%"));

        // A UPI id made of blanks counts as none: it is not active and yields no text for a code.
        model.setUpiId(QStringLiteral(" "));
        QVERIFY(!model.upiActive());
        QVERIFY(model.upiQrData().isEmpty());
        model.setUpiId(QStringLiteral("spice@okaxis"));
        QCOMPARE(model.upiQrData(), QStringLiteral("upi://pay?pa=spice%40okaxis&cu=INR"));
        model.setShopName(QStringLiteral("Spice & Co"));
        // The name is percent-encoded because a bare "&" would end the pn value. "Spice & Co"
        // becomes "Spice%20%26%20Co", and the "@" of the id becomes "%40" in the same way.
        QCOMPARE(model.upiQrData(), QStringLiteral("upi://pay?pa=spice%40okaxis&cu=INR&pn=Spice%20%26%20Co"));

        // The code a phone's camera reads is that text.
        QTemporaryDir dir;
        const QString png = dir.filePath("upi.png");
        QVERIFY(QrCodeItem::render(model.upiQrData(), 360, 4).save(png));
        QProcess zbar;
        // Needs the zbarimg program on the path. With --raw it prints the decoded text without a
        // type in front, and the newline at its end is trimmed before the comparison. If it cannot
        // start, waitForFinished returns false and the test stops here.
        zbar.start("zbarimg", {"--quiet", "--raw", png});
        QVERIFY(zbar.waitForFinished(20000));
        QCOMPARE(QString::fromUtf8(zbar.readAllStandardOutput()).trimmed(), model.upiQrData());

        // A save without a choice keeps 28; the switch writes at once.
        model.save();
        QVERIFY(w.settleUntil([&] { return !w.said.isEmpty(); }));
        QCOMPARE(w.said.last(), QStringLiteral("Settings saved successfully!"));
        QCOMPARE(w.s.read("users/u1")->value("settings").toMap().value("taxRate").toDouble(), 28.0);
        // Choosing goes by index into the rates on offer, where 2 stands for 12 percent. From here
        // on the stored 28 is no longer what the model holds.
        model.chooseTaxRate(2);
        QCOMPARE(model.taxRate(), 12.0);
        model.setGstEnabled(false);
        QVERIFY(w.settleUntil([&] { return !model.gstEnabled(); }));
        QCOMPARE(w.s.read("users/u1")->value("settings").toMap().value("gstEnabled").toBool(), false);
        // The signed-in user's state must follow the write too, so that readers of that state do
        // not keep the old switch position.
        QCOMPARE(w.s.state().user->settings.gstEnabled, false);
    }

    // The GST switch and the logo's removal write at once and say how it went: a refused
    // write, a guard that cannot read the store, or a removal refused outright (a demo deletes
    // nothing in the cloud).
    void aWriteAtOnceSaysHowItWent_data()
    {
        // An empty "said" means that nothing is announced. That is so for a GST switch that was
        // written, whereas a removed logo is confirmed in words.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("said");
        QTest::newRow("gst written") << "gst" << "written" << "";
        QTest::newRow("gst refused") << "gst" << "refused" << "Failed to update GST setting";
        QTest::newRow("gst throws") << "gst" << "throws" << "Failed to update GST setting";
        QTest::newRow("logo removed") << "logo" << "written" << "Logo removed";
        QTest::newRow("logo refused") << "logo" << "refused" << "Failed to remove logo";
        QTest::newRow("logo throws in a demo") << "logo" << "demo" << "Failed to remove logo";
    }
    // Starts from a store whose GST switch is on and whose logo is set, performs one action, then
    // compares the message, the model and the stored document. In the rows that fail, the switch
    // and the logo must end as they began.
    void aWriteAtOnceSaysHowItWent()
    {
        QFETCH(QString, action);
        QFETCH(QString, outcome);
        QFETCH(QString, said);
        const QString logo = QStringLiteral("https://cdn.example.in/logo.jpg");
        const QString store = QStringLiteral("users/store1");
        Workspace w;
        if (outcome == "demo") {
            w.s.start();
            TaskProbe<void> demo(w.s.auth().startDemoModeForHotelSelection());
            QVERIFY(QTest::qWaitFor([&] { w.s.settle(); return demo.isDone(); }, 60000));
        } else {
            // A further store of the owner's: the guard reads its document, which can fail.
            QVariantMap further = ownStore(QStringLiteral("Spice Two"));
            further.insert("shopLogoPath", logo);
            w.put("users/u1", ownStore());
            w.put(store, further);
            w.put("user_hotels/u1/hotels/store1", {{"role", "owner"}, {"status", "active"}});
            w.signIn("store1");
        }
        SettingsWebScreenModel& model = w.open(action == "gst" ? "billing" : "general");
        // Only the presence of a synced store is asked for, because the demo rows and the
        // signed-in rows end up with different store ids.
        QVERIFY(w.settleUntil([&] { return model.syncedStoreId() && model.canSave(); }));
        QVERIFY(model.gstEnabled());
        if (outcome == "refused")
            w.s.cloud->refuseWrite = [store](const QString& path) { return path == store; };
        if (outcome == "throws")
            w.s.cloud->failDocument = [store](const QString& path) { return path == store; };
        if (action == "gst")
            model.setGstEnabled(false);
        else
            model.removeLogo();
        // What to wait for depends on the row: a message where one is expected, otherwise the
        // switch going off, since a silent success leaves no other sign.
        QVERIFY(w.settleUntil([&] { return said.isEmpty() ? !model.gstEnabled() : !w.said.isEmpty(); }));
        QCOMPARE(w.said, said.isEmpty() ? QStringList() : QStringList{said});
        QVERIFY(!model.uploadingLogo());
        // The demo row seeds no users/store1, so there is no stored document to compare and the
        // test ends before reading one.
        if (outcome == "demo")
            return;
        // The failing hook is lifted first, so that it cannot get in the way of the test's own
        // reading of the document.
        w.s.cloud->failDocument = {};
        const QVariantMap stored = *w.s.read(store);
        const bool written = outcome == "written";
        if (action == "gst") {
            // A missing gstEnabled counts as on, so a failed write passes whether the key was
            // seeded or not, while a successful one must have stored false.
            QCOMPARE(stored.value("settings").toMap().value("gstEnabled", true).toBool(), !written);
            // After a failed write the model shows the switch on again, in step with what is
            // stored.
            QCOMPARE(model.gstEnabled(), !written);
        } else {
            QCOMPARE(stored.value("shopLogoPath").toString(), written ? QString() : logo);
        }
    }

    // A further store of the owner's shows its own id, the owner's own phone and the owner's
    // verification state.
    void generalShowsTheOwnersVerification()
    {
        Workspace w;
        // The server's account state: the owner's phone verified, the address not.
        w.s.functions = [](const QString&, const QVariantMap&) -> QCoro::Task<QVariantMap> {
            // Every cloud function gets this same answer whatever its name, so any call that asks
            // for the account state hears a verified phone and an unverified address.
            co_return QVariantMap{{"emailVerified", false}, {"phoneVerified", true}, {"phone", "+919876543210"}};
        };
        QVariantMap own = ownStore();
        own.insert("phoneVerified", true);
        own.insert("emailVerified", false);
        w.put("users/u1", own);
        // The second store carries the opposite of the owner's flags and an empty phone. If the
        // tab read the chosen store instead of the owner, both verification rows would come out
        // reversed and the number would be missing.
        QVariantMap second = ownStore(QStringLiteral("Spice Two"));
        second.insert("phone", "");
        second.insert("phoneVerified", false);
        second.insert("emailVerified", true);
        w.put("users/store2", second);
        w.put("user_hotels/u1/hotels/store2", {{"role", "owner"}, {"status", "active"}});
        w.signIn("store2");
        QVERIFY(awaitTask(w.s.auth().updatePhoneVerified(QStringLiteral("+919876543210"))));
        SettingsWebScreenModel& model = w.open("general");
        QVERIFY(w.settleUntil([&] { return model.shownUid() == QStringLiteral("store2"); }));
        QCOMPARE(model.shownPhone(), QStringLiteral("+919876543210"));
        QVERIFY(model.phoneVerified());
        // A row offers verification only while its contact is unverified: not for the phone here,
        // but for the e-mail address.
        QVERIFY(!model.phoneVerifiable());
        QVERIFY(!model.emailVerified());
        QVERIFY(model.emailVerifiable());
    }

    // The preview of the General tab loads a network logo anew at each showing.
    void logoPreviews_data()
    {
        // The moment given by the test is appended as t, so that the address differs at each
        // showing. It follows "?" in a plain address and "&" where a query is already present.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("address"); // "<data>": the program's data folder, "<file>": a file there is
        QTest::newRow("none") << "" << "";
        QTest::newRow("asset") << "assets/images/demo_shop_profile.png" << "<data>/assets/images/demo_shop_profile.png";
        QTest::newRow("network") << "https://cdn.example.in/logo.jpg" << "https://cdn.example.in/logo.jpg?t=1767225600000";
        QTest::newRow("network with a query") << "https://cdn.example.in/o/logo.jpg?alt=media"
                                              << "https://cdn.example.in/o/logo.jpg?alt=media&t=1767225600000";
        // A local path with no file behind it gives an empty address, so the preview has nothing
        // to load.
        QTest::newRow("missing file") << "/no/such/logo.jpg" << "";
        QTest::newRow("local file") << "<file>" << "<file>";
    }

    void logoPreviews()
    {
        QFETCH(QString, path);
        QFETCH(QString, address);
        QTemporaryDir dir;
        const QString file = dir.filePath("logo.jpg");
        // The file has to exist before the address is asked for, as a path to a missing file
        // yields nothing.
        QVERIFY(QImage(8, 8, QImage::Format_RGB32).save(file));
        // The placeholders are filled in here and not in the rows, because the temporary folder
        // has a new path in every run of the test.
        path.replace("<file>", file);
        address.replace("<file>", QUrl::fromLocalFile(file).toString())
            .replace("<data>", QUrl::fromLocalFile(ImageSources::dataFolder()).toString());
        QCOMPARE(SettingsWebScreenModel::logoPreviewAddress(path, 1767225600000).toString(), address);
    }

    // A network logo that cannot be had: the spinner while it is asked for, then the fallback
    // and the console's line.
    void aLogoThatFailsToLoadIsLogged()
    {
        Workspace w;
        QVariantMap own = ownStore();
        // Relies on nothing listening at port 9 of this machine, so the load fails without
        // reaching an outside network.
        own.insert("shopLogoPath", "http://127.0.0.1:9/logo.jpg");
        w.put("users/u1", own);
        w.signIn();
        // Must be set before the page is created, since the load starts with it. Qt Test also
        // fails the case if the line never appears, which makes this a check and not just a
        // filter. The digits after t are left open because they come from the time of showing.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Logo load error: http://127\\.0\\.0\\.1:9/logo\\.jpg\\?t=\\d+$"));
        PageWindow page(*w.s.context, QUrl("qrc:/qt/qml/features/settings/screens/SettingsWebScreen.qml"),
                        QSize(1280, 800), {{"tab", "general"}});
        QQuickItem* root = page.view.rootObject();
        QQuickItem* preview = nullptr;
        QVERIFY(w.settleUntil([&] {
            preview = itemNamed(root, "logoPreview");
            return preview && preview->property("status").toInt() == 3;  // Image.Error
        }));
        QVERIFY(!itemNamed(root, "logoPreviewSpinner")->property("running").toBool());
        // The fallback is looked for beneath the preview, so one shown elsewhere on the page would
        // not pass.
        QVERIFY(itemNamed(preview, "shopLogoFallback"));
    }

    // Both edges belong to the lower word: 0.9 is still "Small" and 1.05 still "Compact". The rows
    // on the edges catch a comparison that is changed from inclusive to exclusive.
    void fontSizeWords_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<QString>("word");
        QTest::newRow("lowest stop") << 0.85 << "Small";
        QTest::newRow("edge of small") << 0.9 << "Small";
        QTest::newRow("middle stop") << 1.0 << "Compact";
        QTest::newRow("edge of compact") << 1.05 << "Compact";
        QTest::newRow("highest stop") << 1.15 << "Large";
    }

    void fontSizeWords()
    {
        QFETCH(double, scale);
        QFETCH(QString, word);
        QCOMPARE(SettingsWebScreenModel::fontSizeWord(scale), word);
    }

    // Blanks around the word are forgiven, but the case and every other character must match, so
    // "delete" and "DELETE." are both turned down.
    void deletionWord_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("exact") << "DELETE" << true;
        QTest::newRow("spaces around") << " DELETE " << true;
        QTest::newRow("lower case") << "delete" << false;
        QTest::newRow("full stop") << "DELETE." << false;
        QTest::newRow("empty") << "" << false;
    }

    void deletionWord()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QCOMPARE(SettingsWebScreenModel::confirmsDeletion(typed), accepted);
    }

    // After both dialogs, the typed word decides: the account goes and the page leads to the
    // sign-in, or nothing is asked of the server.
    void deletion_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("serverFails");
        QTest::addColumn<QString>("said");
        QTest::newRow("spaces around") << " DELETE " << false << "";
        QTest::newRow("lower case") << "delete" << false << "You must type DELETE to confirm";
        QTest::newRow("full stop") << "DELETE." << false << "You must type DELETE to confirm";
        QTest::newRow("the server fails") << "DELETE" << true << "Failed to delete account. Please try again.";
    }
    void deletion()
    {
        QFETCH(QString, typed);
        QFETCH(bool, serverFails);
        QFETCH(QString, said);
        Workspace w;
        QStringList calls;
        w.s.functions = [&calls, serverFails](const QString& name, const QVariantMap&) -> QCoro::Task<QVariantMap> {
            calls << name;
            // The exception leaves through the awaited task, as a failed call does. Its text
            // "internal" must not reach the user, who gets the general message instead.
            if (name == "deleteUserAccount" && serverFails)
                throw std::runtime_error("internal");
            co_return QVariantMap{{"success", true}};
        };
        w.put("users/u1", ownStore());
        w.signIn();
        SettingsWebScreenModel& model = w.open("account");
        QSignalSpy deleted(&model, &SettingsWebScreenModel::accountDeleted);
        // Signing in and opening the tab may call functions of their own, so the list is emptied
        // to leave only what the deletion asks for.
        calls.clear();
        model.deleteAccount(typed);
        w.s.advance(1s);
        QCOMPARE(w.said, said.isEmpty() ? QStringList() : QStringList{said});
        // Derived from the expected message: the server is asked in every row except those stopped
        // by the typed word, including the row in which it then fails.
        const bool asked = said != QStringLiteral("You must type DELETE to confirm");
        QCOMPARE(calls, asked ? QStringList{"deleteUserAccount"} : QStringList());
        // The signal and the sign-out go together. Both happen on success, while a rejected word
        // or a server failure leaves the user signed in and sends no signal.
        QCOMPARE(deleted.count(), said.isEmpty() ? 1 : 0);
        QCOMPARE(w.s.state().isLoggedIn, !said.isEmpty());
    }

    // The number is reduced to ten digits with +91 in front, so " +91 98765 43210 " and
    // "9876543210" give the same phone value. Fewer than ten digits leave the phone out
    // altogether, as an absent token or nonce is left out. The order of the pairs is part of the
    // expectation.
    void phonePageQuery_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("nonce");
        QTest::addColumn<QString>("query");
        QTest::newRow("blanks, + and 91") << " +91 98765 43210 " << "" << "n1"
                                          << "source=windows&uid=u1&nonce=n1&email=a@b.in&phone=+919876543210";
        QTest::newRow("ten digits and a token") << "9876543210" << "t1" << "n1"
                                                << "source=windows&uid=u1&token=t1&nonce=n1&email=a@b.in&phone=+919876543210";
        QTest::newRow("under ten digits") << "98765" << "" << "" << "source=windows&uid=u1&email=a@b.in";
    }

    void phonePageQuery()
    {
        QFETCH(QString, field);
        QFETCH(QString, token);
        QFETCH(QString, nonce);
        QFETCH(QString, query);
        // The rows cannot hold an absent value, so an empty text stands for it and is turned into
        // nullopt here.
        const auto pairs = PhoneVerificationDialogModel::pageQuery(
            uid, token.isEmpty() ? std::nullopt : std::optional(token), nonce.isEmpty() ? std::nullopt : std::optional(nonce),
            QStringLiteral("a@b.in"), field);
        QStringList joined;
        // The pairs are joined just as they are, without percent-encoding, which is why "+" and
        // "@" appear plainly in the expected text.
        for (const auto& [key, value] : pairs)
            joined << key + "=" + value;
        QCOMPARE(joined.join("&"), query);
    }

    // The e-mail dialog: the six-character rule, the 60-second countdown on the clock, and the
    // notifier's reason before the dialog's own words.
    void emailDialog()
    {
        Workspace w;
        QStringList calls;
        w.s.functions = [&calls](const QString& name, const QVariantMap&) -> QCoro::Task<QVariantMap> {
            calls << name;
            // The refusal is an ordinary reply with success set to false, not an exception. The
            // dialog has to look inside the reply to find the reason.
            if (name == "verifyRegistrationOTP")
                co_return QVariantMap{{"success", false}, {"error", "Invalid code"}};
            co_return QVariantMap{{"success", true}};
        };
        w.put("users/u1", ownStore());
        w.signIn();
        calls.clear();
        EmailVerificationDialogModel dialog(w.s.context->services());
        // Five characters are stopped in the dialog itself. The list of calls at the end proves
        // it, as it holds a single verification.
        dialog.verifyOtp(QStringLiteral("12345"));
        QCOMPARE(dialog.error(), QStringLiteral("Please enter the 6-digit code"));
        dialog.sendOtp();
        QVERIFY(w.settleUntil([&] { return dialog.codeSent(); }));
        QCOMPARE(dialog.countdown(), 60);
        w.s.advance(1s);
        QCOMPARE(dialog.countdown(), 59);
        // The clock moves one second at a time so that every tick is run: one second above and 59
        // here bring 60 down to 0. The further five seconds show that the count stops there and
        // does not go negative.
        for (int i = 0; i < 59; ++i)
            w.s.advance(1s);
        QCOMPARE(dialog.countdown(), 0);
        w.s.advance(5s);
        QCOMPARE(dialog.countdown(), 0);
        // Blanks are trimmed before the length is checked and letters are accepted, so this counts
        // as a code of six characters and goes to the server.
        dialog.verifyOtp(QStringLiteral(" AB12CD "));
        QVERIFY(w.settleUntil([&] { return !dialog.verifying(); }));
        QCOMPARE(dialog.error(), QStringLiteral("Invalid code"));
        // The reason is shown in the dialog alone. It must not remain in the signed-in state,
        // where other readers of that state would find it.
        QVERIFY(!w.s.state().error);
        QCOMPARE(calls, (QStringList{"sendRegistrationOTP", "verifyRegistrationOTP"}));
        // Beginning again clears the sent mark and the old error, so a dialog opened a second time
        // starts from its first step.
        dialog.begin();
        QVERIFY(!dialog.codeSent());
        QVERIFY(dialog.error().isEmpty());
    }

    // The profile each snapshot stands for, one row per step of the resolution.
    void profileResolution_data()
    {
        // Seeded documents are keyed by their path, chosen is the store handed to signIn, and
        // expected is the id of the profile that must come out.
        QTest::addColumn<QVariantMap>("seeded");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("expected");
        const QVariantMap owner{{"shopName", "Boss Kitchen"}, {"ownerUid", "boss"}};
        QTest::newRow("chosen store missing: own profile")
            << QVariantMap{{"users/u1", ownStore()}} << "gone" << "u1";
        // A chosen store is shown as itself even though it names another owner. Only the user's
        // own document is followed on to its owner, as the rows below show.
        QTest::newRow("another chosen store: its profile")
            << QVariantMap{{"users/u1", ownStore()}, {"users/store1", owner}} << "store1" << "store1";
        // The user's own document has no shop, so the listing leads to store1 and its ownerUid
        // leads on to users/boss. The result is the owner's profile and not that of the listed
        // store.
        QTest::newRow("own document no store: the listed store's owner")
            << QVariantMap{{"users/u1", QVariantMap{{"ownerName", "Asha"}}},
                           {"users/store1", QVariantMap{{"shopName", "Boss Kitchen"}, {"ownerUid", "boss"}}},
                           {"users/boss", owner},
                           {"user_hotels/u1/hotels/store1", QVariantMap{{"role", "manager"}, {"status", "active"}}}}
            << "" << "boss";
        // Here store1 names no owner, so the owner is found through its active member whose role
        // is owner.
        QTest::newRow("own document no store: the listed store's owner member")
            << QVariantMap{{"users/u1", QVariantMap{{"ownerName", "Asha"}}},
                           {"users/store1", QVariantMap{{"shopName", "Boss Kitchen"}}},
                           {"users/store1/members/boss", QVariantMap{{"role", "owner"}, {"status", "active"}}},
                           {"users/boss", owner},
                           {"user_hotels/u1/hotels/store1", QVariantMap{{"role", "manager"}, {"status", "active"}}}}
            << "" << "boss";
        QTest::newRow("own document no store, nothing listed: itself")
            << QVariantMap{{"users/u1", QVariantMap{{"ownerName", "Asha"}}}} << "" << "u1";
        QTest::newRow("own document of another owner: that owner")
            << QVariantMap{{"users/u1", QVariantMap{{"ownerUid", "boss"}}}, {"users/boss", owner}} << "u1" << "boss";
        // The id "a-store" sorts before "u1", so it is the first owned entry and wins even though
        // u1 was chosen. In fieldsCopiedOncePerStore the other store is called "z-store" so that
        // this does not happen.
        QTest::newRow("own store: the first owned entry")
            << QVariantMap{{"users/u1", ownStore()},
                           {"users/a-store", ownStore(QStringLiteral("First"))},
                           {"user_hotels/u1/hotels/a-store", QVariantMap{{"role", "owner"}, {"status", "active"}}},
                           {"user_hotels/u1/hotels/u1", QVariantMap{{"role", "owner"}, {"status", "active"}}}}
            << "u1" << "a-store";
        // The entry is listed as owned but has no document, so the resolution falls back to the
        // user's own profile and does not end empty.
        QTest::newRow("own store, owned entry missing: itself")
            << QVariantMap{{"users/u1", ownStore()},
                           {"user_hotels/u1/hotels/a-store", QVariantMap{{"role", "owner"}, {"status", "active"}}}}
            << "u1" << "u1";
    }

    void profileResolution()
    {
        QFETCH(QVariantMap, seeded);
        QFETCH(QString, chosen);
        QFETCH(QString, expected);
        Workspace w;
        for (auto it = seeded.cbegin(); it != seeded.cend(); ++it)
            w.put(it.key(), it.value().toMap());
        w.signIn(chosen);
        const ProviderHandle<ActiveStoreProfileProvider> profile =
            w.s.context->providers().watch<ActiveStoreProfileProvider>();
        // The outcome of the wait is deliberately left unchecked: if it runs out, the comparison
        // below reports the id that was really found, which says more than a failed wait.
        w.settleUntil([&] { return profile->hasValue() && profile->value() && profile->value()->id == expected; });
        QVERIFY(profile->value());
        QCOMPARE(profile->value()->id, expected);
    }

    // Covers the two ends without a signed-in user. Signed out, the provider must settle on a
    // value that is empty, which differs from still loading; in the demo it gives the demo's own
    // profile.
    void profileResolutionEnds()
    {
        Workspace signedOut;
        signedOut.s.start();
        const ProviderHandle<ActiveStoreProfileProvider> none =
            signedOut.s.context->providers().watch<ActiveStoreProfileProvider>();
        QVERIFY(signedOut.settleUntil([&] { return none->hasValue(); }));
        QVERIFY(!none->value());

        Workspace demo;
        demo.s.start();
        TaskProbe<void> entered(demo.s.auth().startDemoModeForHotelSelection());
        QVERIFY(QTest::qWaitFor([&] { demo.s.settle(); return entered.isDone(); }, 60000));
        const ProviderHandle<ActiveStoreProfileProvider> held =
            demo.s.context->providers().watch<ActiveStoreProfileProvider>();
        QVERIFY(demo.settleUntil([&] { return held->hasValue() && held->value(); }));
        QCOMPARE(held->value()->id, QStringLiteral("demo_restaurant"));
    }

    // The demo has no signed-in user: its Save changes the demo's profile, held in memory, and
    // says so.
    void aDemoSaveWritesTheDemoStore()
    {
        Workspace demo;
        demo.s.start();
        TaskProbe<void> entered(demo.s.auth().startDemoModeForHotelSelection());
        QVERIFY(QTest::qWaitFor([&] { demo.s.settle(); return entered.isDone(); }, 60000));
        SettingsWebScreenModel& model = demo.open("general");
        QVERIFY(demo.settleUntil([&] { return model.canSave() && model.syncedStoreId() == QStringLiteral("demo_restaurant"); }));
        model.setShopName(QStringLiteral("Demo Dhaba"));
        model.save();
        QVERIFY(demo.settleUntil([&] { return !demo.said.isEmpty(); }));
        QCOMPARE(demo.said, QStringList{"Settings saved successfully!"});
        // This name is read from the profile and not from the typed field, so it shows that the
        // save really changed the demo's store.
        QCOMPARE(model.profileShopName(), QStringLiteral("Demo Dhaba"));
    }

    // A slow resolution of the first snapshot is not overtaken by the next one.
    void snapshotsResolveInOrder()
    {
        Workspace w;
        w.put("users/u1", ownStore());
        w.put("user_hotels/u1/hotels/store1", {{"role", "manager"}, {"status", "active"}});
        // With store1 listed but without a document, the first snapshot has to fall back to the
        // user's own profile. Delaying just that document by five seconds holds the first
        // resolution open while the next snapshot arrives.
        w.s.cloud->documentDelay = [](const QString& path) -> std::optional<std::chrono::milliseconds> {
            if (path == "users/u1")
                return 5s;
            return std::nullopt;
        };
        w.signIn("store1");
        const ProviderHandle<ActiveStoreProfileProvider> profile =
            w.s.context->providers().watch<ActiveStoreProfileProvider>();
        QList<QString> seen;
        QObject::connect(profile.get(), &ProviderBase::changed, profile.get(), [&] {
            if (profile->hasValue() && profile->value())
                seen << profile->value()->id;
        });
        // Lets the first snapshot arrive and its slow resolution begin. Without this step the
        // store could appear before anything was waiting, and there would be no order to test.
        w.s.settle();
        // The store appears while its absence is still being resolved.
        w.s.put("users/store1", {{"shopName", "Spice Two"}, {"ownerUid", "boss"}});
        w.s.settle();
        // The second snapshot could be answered at once, but it has to wait its turn, so no
        // profile may have been announced yet.
        QVERIFY(seen.isEmpty());
        w.s.advance(5s);
        // The later snapshot's profile stands: the slow answer for the first came before it.
        QVERIFY(w.settleUntil([&] { return !seen.isEmpty(); }));
        // Another five seconds give any late answer for the first snapshot the chance to overwrite
        // the newer one, before the final id is checked.
        w.s.advance(5s);
        QCOMPARE(seen.last(), QStringLiteral("store1"));
        QCOMPARE(profile->value()->id, QStringLiteral("store1"));
    }

    // Each store of the owner keeps its logo under a name of its own.
    void twoStoresKeepTheirLogos()
    {
        Workspace w;
        w.put("users/u1", ownStore());
        w.signIn();
        const ImageService& images = w.s.context->services().get<ImageService>();
        // The user's own store uses the plain name, and any other store adds its id:
        // users/u1/shop_logo_store2.jpg. Both lie in the same user's folder, so without the suffix
        // one store's logo would replace the other's.
        QCOMPARE(images.logoObjectPath(uid), QStringLiteral("users/u1/shop_logo.jpg"));
        w.choose("store2");
        QCOMPARE(images.logoObjectPath(uid), QStringLiteral("users/u1/shop_logo_store2.jpg"));
    }

    // "Export My Data" writes the whole export as one JSON file the user alone reads.
    void exportWritesAFile()
    {
        Workspace w;
        FakeFilePicker files;
        TemporaryDocumentsFolder documents;
        QTemporaryDir dir;
        files.savePath = dir.filePath("export.json");
        // The fake picker returns this path and keeps the bytes to itself, so an empty file is
        // placed here by hand. Without it there would be no file whose permissions could be
        // checked.
        QFile placed(files.savePath);
        QVERIFY(placed.open(QIODevice::WriteOnly));
        placed.close();
        w.s.files = &files;
        w.s.documents = &documents;
        w.put("users/u1", ownStore());
        w.put("users/u1/customers/c1", {{"name", "Ravi"}, {"phone", "9876543210"}});
        w.signIn();
        SettingsWebScreenModel& model = w.open("account");
        model.exportData();
        QVERIFY(w.settleUntil([&] { return !w.said.isEmpty(); }));
        QCOMPARE(w.said, QStringList{"Data exported to " + files.savePath});
        QCOMPARE(files.saves.size(), 1);
        QCOMPARE(files.saves.first().suggestedName,
                 documents.path() + "/Quelmo Direvoridav_Exports/"
                     + SettingsWebScreenModel::exportFileName(w.s.clock.nowDateTime().date()));
        // Qt may report the current user's rights beside the owner's, so those two flags are
        // masked out first. What is left must be exactly read and write for the owner, and any
        // right for group or others fails the check.
        QCOMPARE(QFile::permissions(files.savePath) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // The bytes captured by the picker are now written to the file, so that jq can read the
        // export as another program would.
        QVERIFY(placed.open(QIODevice::WriteOnly));
        placed.write(files.saves.first().bytes);
        placed.close();

        // Needs the jq program on the path. The -r option prints texts without quotes. A jq that
        // fails to run returns an empty text, which then fails the comparisons below.
        const auto jq = [&](const QString& filter) {
            QProcess process;
            process.start("jq", {"-r", filter, files.savePath});
            process.waitForFinished(20000);
            return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
        };
        QCOMPARE(jq(".profile.shopName"), QStringLiteral("Spice Route"));
        // keys_unsorted keeps the order of the file, so this checks that id is written first in a
        // customer. The plain keys filter would sort them and hide the order.
        QCOMPARE(jq(".customers[0] | keys_unsorted[0]"), QStringLiteral("id"));
        QCOMPARE(jq(".customers[0].name"), QStringLiteral("Ravi"));
        QCOMPARE(jq("has(\"exportMetadata\")"), QStringLiteral("true"));
        QVERIFY(QDateTime::fromString(jq(".exportMetadata.exportedAt"), Qt::ISODate).isValid());
    }

    // The referral card loads the code, then the count even when the code could not be had;
    // neither failure says anything.
    void referralLoads_data()
    {
        // The same text is given to both hooks: "referral_rewards" matches a query and "users/u1"
        // a document, so a row fails one of the two loads. An empty text matches neither.
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QString>("code");
        QTest::addColumn<qint64>("count");
        QTest::newRow("both") << "" << "U1AA0042" << qint64(2);
        QTest::newRow("count fails") << "referral_rewards" << "U1AA0042" << qint64(0);
        QTest::newRow("code fails") << "users/u1" << "" << qint64(2);
    }
    void referralLoads()
    {
        QFETCH(QString, failing);
        QFETCH(QString, code);
        QFETCH(qint64, count);
        Workspace w;
        QVariantMap own = ownStore();
        own.insert("referralCode", "U1AA0042");
        w.put("users/u1", own);
        w.put("referral_rewards/r1", {{"referrerId", uid}, {"refereeId", "r1"}});
        w.put("referral_rewards/r2", {{"referrerId", uid}, {"refereeId", "r2"}});
        // A reward of another referrer, which must not be counted: three are stored and two are
        // expected.
        w.put("referral_rewards/r3", {{"referrerId", "someone"}, {"refereeId", "r3"}});
        w.signIn();
        // Set after signing in, which needs the user's document itself, and before the account tab
        // is opened, so that the failure meets the referral card's loading.
        w.s.cloud->failQuery = [failing](const QString& path) { return path == failing; };
        w.s.cloud->failDocument = [failing](const QString& path) { return path == failing; };
        SettingsWebScreenModel& model = w.open("account");
        QVERIFY(w.settleUntil([&] { return model.referralCount() == count && model.referralCode() == code; }));
        // The values are checked again a second later, so that a late change or a late message
        // would still be noticed.
        w.s.advance(1s);
        QCOMPARE(model.referralCode(), code);
        QCOMPARE(model.referralCount(), count);
        QCOMPARE(w.said, QStringList());
    }

    // "Apply" sends a code of 8 characters in capitals and tells how it went; any other length
    // is dropped without a call or a word.
    void redeem_data()
    {
        // The code is trimmed and put in capitals before its length counts, so " abcd1234 " passes
        // as "ABCD1234". An empty "sent" means that no call may be made.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("said");
        QTest::newRow("applied") << " abcd1234 " << false << "ABCD1234" << "Referral code applied! 🎉";
        QTest::newRow("refused") << "ABCD1234" << true << "ABCD1234"
                                 << "Could not apply code: This referral code does not exist.";
        QTest::newRow("short") << "ABCD123" << false << "" << "";
        QTest::newRow("empty") << "   " << false << "" << "";
    }
    void redeem()
    {
        QFETCH(QString, typed);
        QFETCH(bool, refused);
        QFETCH(QString, sent);
        QFETCH(QString, said);
        Workspace w;
        QStringList codes;
        w.s.functions = [&codes, refused](const QString& name, const QVariantMap& data) -> QCoro::Task<QVariantMap> {
            // Other functions get an empty reply and are not recorded, so calls made while signing
            // in do not mix with the codes under test.
            if (name != "redeemReferralCode")
                co_return QVariantMap{};
            codes << data.value("code").toString();
            // Unlike the account deletion, this message carries the server's own words on to the
            // user, after "Could not apply code: ".
            if (refused)
                throw std::runtime_error("This referral code does not exist.");
            co_return QVariantMap{{"success", true}};
        };
        w.put("users/u1", ownStore());
        w.signIn();
        SettingsWebScreenModel& model = w.open("account");
        model.redeemReferral(typed);
        // A fixed second is used instead of waiting for a sign, because the codes that are dropped
        // produce none.
        w.s.advance(1s);
        QCOMPARE(codes, sent.isEmpty() ? QStringList() : QStringList{sent});
        QCOMPARE(w.said, said.isEmpty() ? QStringList() : QStringList{said});
    }

    // Month and day are padded to two digits, so 7 March 2026 becomes 2026-03-07 and the files
    // sort by date.
    void exportFileName()
    {
        QCOMPARE(SettingsWebScreenModel::exportFileName(QDate(2026, 3, 7)),
                 QStringLiteral("Quelmo Direvoridav_Export_2026-03-07.json"));
    }
};

// The class is declared in a .cpp file, so the moc output included below is needed for its
// Q_OBJECT parts to link.
QTEST_MAIN(TestSettingsWorkspace)
#include "tst_settings_workspace.moc"
