/*
 * Qt Test cases that run the store network screen model against a fake cloud network, which
 * records the calls it receives and can be told to fail. Each test builds an app context for one
 * user id, hands its services and the fake to a new model, then compares what the model shows and
 * says with what reached the fake. The right to change anything is polled before it is used, and
 * joining is waited for, since both may settle after the call returns.
 */
#include "features/settings/screens/store_network_screen_model.h"

#include "support/fake_clock.h"
#include "support/fake_cloud_network.h"
#include "support/forwarding_engine.h"
#include "support/memory_key_value_store.h"
#include "support/store1_owner_context.h"
#include "core/modules/service_set.h"

#include <QSignalSpy>
#include <QTest>
#include <stdexcept>

class TestStoreNetworkScreenModel : public QObject
{
    Q_OBJECT

    FakeClock m_clock{Timestamp::fromMilliseconds(1'750'000'000'000)};
    MemoryKeyValueStore m_device;
    FakeSignedInUser m_user;

    // The context is built first, then the uid goes into the shared fake user and into the
    // published keys, so both name the same person when a model is made.
    std::unique_ptr<AppContext> contextAs(const QString& uid)
    {
        auto context = store1OwnerContext(m_clock, m_device, m_user, std::make_shared<ForwardingEngine>(m_clock));
        m_user.uid = uid;
        context->providers().setKeys({"store1", uid, 0});
        return context;
    }

private slots:
    void onlyTheStoresOwnerChangesIt_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<bool>("owner");
        QTest::newRow("the owner") << "owner1" << true;
        QTest::newRow("a member") << "member7" << false;
    }

    void onlyTheStoresOwnerChangesIt()
    {
        QFETCH(QString, uid);
        QFETCH(bool, owner);
        auto context = contextAs(uid);
        FakeCloudNetwork network;
        // Two addresses are needed so that choosing index 1 gives a result that differs from the
        // starting index 0.
        network.shown.addresses = {"192.168.1.20", "10.0.0.5"};
        StoreNetworkScreenModel model(context->services(), &network);
        QTRY_COMPARE(model.canChange(), owner);
        QVERIFY(!model.open());
        QCOMPARE(model.addressIndex(), 0);
        QSignalSpy said(&model, &ScreenModel::message);

        model.chooseAddress(1);
        model.setOpen(true);
        model.join("192.168.1.20:53117/K7QW-M3XD-PLAC-Z2TH-V8EN-4RTY");
        model.leave();
        // For the member, four calls leave three messages and nothing reaches the network.
        if (!owner) {
            QVERIFY(network.calls.isEmpty());
            QVERIFY(!model.open());
            QCOMPARE(said.size(), 3);
            QCOMPARE(said.first().first().toString(), StoreNetworkScreenModel::ownerOnlyText);
            return;
        }
        QTRY_VERIFY(!model.joining());
        // Choosing an address makes no network call of its own; the choice shows up as the second
        // address in the open call.
        QCOMPARE(network.calls, QStringList({"open 10.0.0.5", "join 192.168.1.20:53117/K7QW-M3XD-PLAC-Z2TH-V8EN-4RTY",
                                             "leave"}));
        QVERIFY(model.open());
        QCOMPARE(model.pairingCode(), QStringLiteral("10.0.0.5:53117/K7QW-M3XD-PLAC-Z2TH-V8EN-4RTY"));
        QCOMPARE(model.guestAddress(), QStringLiteral("http://10.0.0.5:40001"));
        model.setOpen(false);
        QVERIFY(!model.open());
        QVERIFY(model.pairingCode().isEmpty());
    }

    void aFailureIsSaidAndChangesNothing()
    {
        auto context = contextAs("owner1");
        FakeCloudNetwork network;
        network.shown.addresses = {"192.168.1.20"};
        // The model is expected to pass this text on word for word and stay closed.
        network.openFailure = "The local cloud cannot listen on 192.168.1.20 port 53117: address in use";
        StoreNetworkScreenModel model(context->services(), &network);
        QTRY_VERIFY(model.canChange());
        QSignalSpy said(&model, &ScreenModel::message);
        model.setOpen(true);
        QVERIFY(!model.open());
        QCOMPARE(said.size(), 1);
        QCOMPARE(said.first().first().toString(), network.openFailure);

        // A failed join ends up in joinText, and the later successful join replaces it.
        model.join("wrong");
        QTRY_VERIFY(!model.joining());
        QVERIFY(model.joinText().contains(QStringLiteral("not the one the pairing code names")));
        model.join("192.168.1.20:53117/K7QW-M3XD-PLAC-Z2TH-V8EN-4RTY");
        QTRY_VERIFY(!model.joining());
        QCOMPARE(model.joinText(), QStringLiteral("Joined. Restart the program to work on the serving machine's store."));
    }

    void withoutALocalCloudThereIsNothingToShare()
    {
        auto context = contextAs("owner1");
        // With no network even the owner can change nothing.
        StoreNetworkScreenModel model(context->services(), nullptr);
        QVERIFY(!model.available());
        QVERIFY(!model.canChange());
        QCOMPARE(model.status(), ScreenModel::Status::Empty);
    }
};

QTEST_GUILESS_MAIN(TestStoreNetworkScreenModel)
#include "tst_store_network_screen_model.moc"
