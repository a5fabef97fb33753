/*
 * Exercises the menu's write service, and the picker, settings and page models that sit on it,
 * without a window. A test builds a store owner's context over an engine, seeds documents through
 * a Database on that same engine, acts through the service or a model, and reads the documents
 * back. Time comes from a fake clock shared by engine and context, so time limits are passed by
 * advancing it. Writes that must be watched while they run are held in a TaskProbe; the others are
 * simply awaited.
 */
#include "core/data/current_hotel_id_provider.h"
#include "core/data/safe_snapshots.h"
#include "features/menu/providers/menu_template_provider.h"
#include "core/config/deployment_settings.h"
#include "features/menu/models/qr_menu_link.h"
#include "features/menu/screens/menu_settings_model.h"
#include "features/menu/screens/qr_menu_screen_model.h"
#include "support/fake_cloud_network.h"
#include "features/menu/services/qr_menu_service.h"
#include "features/menu/widgets/menu_template_picker_model.h"
#include "features/permissions/services/module_permission_denied.h"
#include "support/cloud_test_setup.h"
#include "support/database_test_support.h"
#include "support/fake_clock.h"
#include "support/forwarding_engine.h"
#include "support/memory_key_value_store.h"
#include "support/store1_owner_context.h"
#include "support/task_probe.h"
#include "core/modules/service_set.h"
#include "features/permissions/services/module_mutation_guard.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {
// A fixed start, 1,760,000,000 seconds after the epoch written in microseconds, so that no result
// depends on the machine's clock.
const Timestamp start = Timestamp::fromMicroseconds(1'760'000'000'000'000);

// An engine that runs a step of the test's whenever a document is read, as another part of the
// app would while a write's guard waits for its read.
class ReadHookEngine final : public ForwardingEngine
{
public:
    using ForwardingEngine::ForwardingEngine;
    // Receives the document's path before the read is passed on. It may be empty, which is tested
    // because calling an empty std::function throws.
    std::function<void(const QString&)> onRead;

    // This is a plain function that returns a task, not a coroutine, so the hook runs at the
    // moment of the call and its changes are in place before the read can answer. The path is
    // taken before the reference is moved away.
    QCoro::Task<DocumentSnapshot> getDocument(DocumentReference reference, Source source) override
    {
        if (onRead)
            onRead(reference.path());
        return ForwardingEngine::getDocument(std::move(reference), source);
    }
};

// Leaves showInQrMenu out on purpose: a dish without the field counts as shown, and a test can
// tell from its absence that nothing was written.
QVariantMap product(const QString& name)
{
    QVariantMap data;
    data.insert("name", name);
    data.insert("price", 120.0);
    data.insert("isAvailable", true);
    return data;
}
}

// The QR menu's writes: the store they were opened for must be the active one before and
// after the guard; a write the cloud has not confirmed in 20 seconds counts as queued; the
// template provider and the settings list follow the store's documents.
class TestQrMenuService : public QObject
{
    Q_OBJECT

    FakeClock m_clock{start};
    // No init() resets these members, so the test functions share them, and time advanced in one
    // test stays advanced for the next.
    MemoryKeyValueStore m_device;
    FakeSignedInUser m_user;

    // Builds the service from the context's own database, active store and guard, so a change the
    // test makes to the context's active store is what the service sees.
    QrMenuService service(AppContext& context) const
    {
        return QrMenuService(context.database(), context.activeStore(), context.services().get<const ModuleMutationGuard>());
    }

private slots:
    void aStoreChangeDuringTheGuardRefusesTheWrite()
    {
        auto engine = std::make_shared<ReadHookEngine>(m_clock);
        auto context = store1OwnerContext(m_clock, m_device, m_user, engine);
        awaitTask(Database(engine).doc("users/store1/products/p1").set(product("Dal")));
        // The guard reads the store's document to learn the owner; meanwhile another store is chosen.
        engine->onRead = [&](const QString& path) {
            // The match is on the store's own document, so reading the dish below it does not
            // switch the store.
            if (path == QLatin1String("users/store1"))
                context->activeStore().setChosenStoreId("store2");
        };
        // Store1 is still active when the call begins, so the first check passes. The hook
        // switches stores during the guard's read, and it is the check after the guard that
        // refuses.
        TaskProbe<void> write(service(*context).updateItemVisibility("store1", "p1", false));
        QTRY_VERIFY(write.isDone());
        QCOMPARE(write.errorText(), QrMenuService::storeChangedText);
        engine->onRead = nullptr;
        const QVariantMap stored = awaitTask(Database(engine).doc("users/store1/products/p1").get()).data().value();
        // The dish was seeded without this field, so its absence shows that the refused write left
        // the document alone.
        QVERIFY(!stored.contains("showInQrMenu"));
    }

    void anotherActiveStoreRefusesBeforeTheGuard()
    {
        auto engine = std::make_shared<ReadHookEngine>(m_clock);
        auto context = store1OwnerContext(m_clock, m_device, m_user, engine);
        int reads = 0;
        // Set after the context has been built, so reads made while building it are not counted.
        engine->onRead = [&](const QString&) { ++reads; };
        TaskProbe<void> write(service(*context).updateTemplate("store9", MenuTemplate::premium));
        QTRY_VERIFY(write.isDone());
        QCOMPARE(write.errorText(), QrMenuService::storeChangedText);
        // The store differs from the start, so the refusal comes before the guard and costs no
        // document read.
        QCOMPARE(reads, 0);
    }

    void aMissingTemplateReadsOrganicAndSavingWritesTheKey()
    {
        auto engine = std::make_shared<ReadHookEngine>(m_clock);
        auto context = store1OwnerContext(m_clock, m_device, m_user, engine);
        // The template provider follows the chosen store, so the choice is made before that
        // provider is watched.
        auto chosen = context->providers().watch<CurrentHotelIdProvider>();
        chosen->choose("store1");
        auto provider = context->providers().watch<MenuTemplateProvider>();
        QTRY_VERIFY(provider->hasValue());
        // The store's document holds no template yet; organic is the value read in its place.
        QCOMPARE(provider->value(), MenuTemplate::organic);

        // The picker opens on the key that is already in effect. Saving it unchanged must still
        // write, turning the implied default into a stored "organic".
        MenuTemplatePickerModel picker(context->services(), "store1", "organic");
        QSignalSpy saved(&picker, &MenuTemplatePickerModel::saved);
        picker.save();
        QTRY_COMPARE(saved.size(), 1);
        QCOMPARE(saved.first().first().toString(), QString("organic"));
        QCOMPARE(awaitTask(Database(engine).doc("users/store1").get()).data()->value("qrMenuTemplate"), QVariant("organic"));

        picker.choose("premium");
        picker.save();
        QTRY_COMPARE(saved.size(), 2);
        // Nothing tells the provider directly about the save; it picks up the new template from
        // the store's document, which may take a few turns of the event loop.
        QTRY_COMPARE(provider->value(), MenuTemplate::premium);
    }

    // The QR code opens on guests' phones only from the store's guest address; until the local
    // cloud is open to the network the dialog says the menu opens on this machine alone. A
    // hosted web app's link needs no note.
    void theQrLinkTakesTheGuestAddress()
    {
        // Declared before the context that is given its address, so it is destroyed after it.
        FakeCloudNetwork network;
        auto engine = std::make_shared<ReadHookEngine>(m_clock);
        auto context = store1OwnerContext(m_clock, m_device, m_user, engine, &network);
        const ProviderHandle<CurrentHotelIdProvider> chosen = context->providers().watch<CurrentHotelIdProvider>();
        chosen->choose("store1");
        QrMenuScreenModel page(context->services());
        QTRY_COMPARE(page.storeId(), QString("store1"));
        const QString host = context->services().get<const DeploymentSettings>().webAppHost;
        // The expected link is built from the context's own host setting and the page's restaurant
        // name, so the test does not repeat either value.
        QCOMPARE(page.link(), QrMenuLink::publicLink(host, "store1", page.restaurantName()));
        QCOMPARE(page.qrNote(), QrMenuScreenModel::thisMachineOnlyText);

        // The spy is attached before the network opens. The checks that follow do not wait, so the
        // page must have announced the change and rebuilt its link within open().
        QSignalSpy changed(&page, &QrMenuScreenModel::pageChanged);
        network.open("192.168.1.20");
        QVERIFY(changed.size() > 0);
        QVERIFY(page.link().startsWith("http://192.168.1.20:40001/app/#/menu/store1?restaurant="));
        QCOMPARE(page.qrNote(), QString());
        network.close();
        // The guest address is cleared by hand and the signal emitted, after which the page must
        // recompute its link from the network's present state and return to the configured host.
        network.shown.guestAddress.clear();
        emit network.changed();
        QVERIFY(page.link().startsWith(host));

        // This context is built without a local cloud network, which the page takes as hosted, so
        // it shows no note.
        auto hosted = store1OwnerContext(m_clock, m_device, m_user, engine);
        QrMenuScreenModel hostedPage(hosted->services());
        QCOMPARE(hostedPage.qrNote(), QString());
    }

    void aRefusedSaveKeepsThePickerOpenWithItsError()
    {
        auto engine = std::make_shared<ReadHookEngine>(m_clock);
        auto context = store1OwnerContext(m_clock, m_device, m_user, engine);
        // The picker is opened for store2 while the context's active store is store1, so the
        // service refuses the save.
        MenuTemplatePickerModel picker(context->services(), "store2", "heritage");
        QSignalSpy saved(&picker, &MenuTemplatePickerModel::saved);
        picker.save();
        // A failed save also has to end the saving state, or the picker could not be used for
        // another try.
        QTRY_VERIFY(!picker.saving());
        QCOMPARE(saved.size(), 0);
        QCOMPARE(picker.saveError(), QStringLiteral("Could not save template: ") + QrMenuService::storeChangedText);
        // The choice survives the failure, so the user can save again without picking anew.
        QCOMPARE(picker.choice(), QString("heritage"));
    }

    void anOfflineVisibilityWriteCountsAsQueuedAfterTwentySeconds()
    {
        // Declared before the cloud setup that keeps its files there, so the folder is removed
        // after the setup is gone.
        QTemporaryDir folder;
        CloudTestSetup cloud(m_clock, folder.path());
        auto context = store1OwnerContext(m_clock, m_device, m_user, cloud.database);
        awaitTask(Database(cloud.database).doc("users/store1/products/p1").set(product("Dal")));
        MenuSettingsModel settings(context->services(), "store1");
        QTRY_COMPARE(settings.shownRows().size(), 1);
        // The seeded dish has no visibility field, which the list reads as shown.
        QVERIFY(settings.shownRows().first().shown);
        QSignalSpy said(&settings, &ScreenModel::message);

        // The link is cut before the write starts, so no confirmation can arrive and the time
        // limit alone can end the write.
        cloud.link->cut();
        TaskProbe<void> write(service(*context).updateItemVisibility("store1", "p1", false));
        // The local cache shows the change at the list's next read.
        m_clock.advance(pollInterval);
        // The row already reads as hidden although the cloud has confirmed nothing; the list goes
        // by the local state.
        QTRY_VERIFY(!settings.shownRows().first().shown);
        QCOMPARE(settings.shownRows().first().subtitle(), QString("Hidden from customer QR menu"));
        // Together with the poll interval advanced above, this makes 19,999 ms since the write
        // began. One millisecond below the limit the write must still be running, and the next
        // advance reaches exactly 20,000 ms.
        m_clock.advance(std::chrono::milliseconds(19999) - pollInterval);
        QCoreApplication::processEvents();
        QVERIFY(!write.isDone());
        m_clock.advance(std::chrono::milliseconds(1));
        QTRY_VERIFY(write.isDone());
        // Reaching the limit ends the write without an error, since the change is queued and not
        // lost.
        QVERIFY2(!write.hasError(), qPrintable(write.errorText()));

        // Through the dialog's switch: shown at once, and no error either.
        settings.setShown("p1", true);
        // Checked without waiting, because the model changes the row before the write has an
        // outcome.
        QVERIFY(settings.shownRows().first().shown);
        m_clock.advance(std::chrono::seconds(20));
        // That no message comes cannot be awaited, so several rounds of events give a late one the
        // chance to arrive before the count is checked.
        for (int round = 0; round < 20; ++round)
            QCoreApplication::processEvents();
        QCOMPARE(said.size(), 0);

        cloud.link->restore();
        // Reads the cloud's own store and not the database, which would show the local change even
        // with nothing sent. The queue holds false and then true for this dish; as the seed has no
        // such field, finding true proves that the later write arrived.
        const auto shownInTheStore = [&] {
            const std::optional<StoredDocument> stored = awaitTask(cloud.store->getDocument("users/store1/products/p1"));
            return stored && stored->data.value("showInQrMenu") == QVariant(true);
        };
        // The queue retries on its own clock once the link is back.
        for (int round = 0; round < 40 && !shownInTheStore(); ++round) {
            // A round moves the fake clock by 5 seconds and waits 50 ms of real time for the work
            // this releases. Forty rounds allow 200 seconds for the retries while costing about 2
            // seconds.
            m_clock.advance(std::chrono::seconds(5));
            QTest::qWait(50);
        }
        QVERIFY(shownInTheStore());
    }

    void aRefusedSwitchSaysSoAndTheRowKeepsTheStoredValue()
    {
        auto engine = std::make_shared<ReadHookEngine>(m_clock);
        auto context = store1OwnerContext(m_clock, m_device, m_user, engine);
        awaitTask(Database(engine).doc("users/store1/products/p1").set(product("Dal")));
        QVariantMap hidden = product("Aloo");
        hidden.insert("showInQrMenu", false);
        // Stored second but expected as the first row; "Aloo" under p0 comes before "Dal" under p1
        // by title as well as by id, which is what the row indices below rely on.
        awaitTask(Database(engine).doc("users/store1/products/p0").set(hidden));
        MenuSettingsModel settings(context->services(), "store1");
        QTRY_COMPARE(settings.shownRows().size(), 2);
        QCOMPARE(settings.shownRows().at(0).title, QString("Aloo"));
        QVERIFY(!settings.shownRows().at(0).shown);
        QCOMPARE(settings.shownRows().at(0).subtitle(), QString("Hidden from customer QR menu"));
        QCOMPARE(settings.shownRows().at(1).subtitle(), QString("Shown in customer QR menu"));
        QSignalSpy said(&settings, &ScreenModel::message);
        // The settings list was opened for store1, so after this change its next write no longer
        // matches the active store.
        context->activeStore().setChosenStoreId("store2");
        settings.setShown("p1", false);
        QTRY_COMPARE(said.size(), 1);
        QCOMPARE(said.first().first().toString(),
                 QStringLiteral("Could not update menu visibility: ") + QrMenuService::storeChangedText);
        // The refused change must not stay on the row, which shows again what the store holds.
        QVERIFY(settings.shownRows().at(1).shown);
    }
};

// No window is opened here, so an application without a GUI is enough.
QTEST_GUILESS_MAIN(TestQrMenuService)
#include "tst_qr_menu_service.moc"
