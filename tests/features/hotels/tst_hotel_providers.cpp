#include "features/auth/auth_session.h"
#include "features/permissions/providers/current_store_owner_provider.h"
#include "core/data/current_hotel_id_provider.h"
#include "features/hotels/providers/hotel_providers.h"
#include "core/async/delay.h"
#include "support/task_probe.h"
#include "core/data/active_store_manager.h"

#include <QTest>

namespace {

const QString hotelUid = QStringLiteral("u1");

QVariantMap hotelEntry(const QString& name, const QString& role, const QString& status = QStringLiteral("active"))
{
    return {{"name", name}, {"slug", "x"}, {"role", role}, {"status", status},
            {"createdAt", QVariant::fromValue(Timestamp::fromMilliseconds(1000))}};
}

void settleUntil(AuthSession& s, const std::function<bool()>& done)
{
    for (int i = 0; i < 100 && !done(); ++i)
        s.settle();
}

}

class TestHotelProviders : public QObject
{
    Q_OBJECT
private slots:
    void aChosenStoreTheListDoesNotOfferIsDropped_data()
    {
        QTest::addColumn<QString>("status");   // empty: not listed at all
        QTest::newRow("not listed") << "";
        QTest::newRow("suspended") << "suspended";
        QTest::newRow("archived") << "archived";
    }

    void aChosenStoreTheListDoesNotOfferIsDropped()
    {
        QFETCH(QString, status);
        AuthSession s({{"last_hotel_id", "s9"}});
        s.identity.setCurrentUser(identityUser(hotelUid, "asha@spice.in"));
        s.put("users/u1", {{"shopName", "Spice Route"}, {"ownerUid", hotelUid}});
        s.put("user_hotels/u1/hotels/u1", hotelEntry("Spice Route", "owner"));
        if (!status.isEmpty()) {
            s.put("user_hotels/u1/hotels/s9", hotelEntry("Other", "owner", status));
            s.put("users/s9", {{"ownerUid", hotelUid}, {"shopName", "Other"}, {"status", status}});
        }
        s.start();
        const ProviderHandle<CurrentHotelProvider> current = s.context->providers().watch<CurrentHotelProvider>();
        const ProviderHandle<CurrentHotelIdProvider> chosen = s.context->providers().watch<CurrentHotelIdProvider>();
        QCOMPARE(chosen->value(), QStringLiteral("s9"));
        QCOMPARE(s.context->activeStore().chosenStoreId(), std::optional<QString>("s9"));
        settleUntil(s, [&] { return chosen->value().isEmpty(); });
        QVERIFY(!current->value());
        QCOMPARE(chosen->value(), QString());
        QVERIFY(!s.context->activeStore().chosenStoreId());
        QVERIFY(!s.device.stored().contains("last_hotel_id"));
    }

    void anActiveListedStoreStaysChosen()
    {
        AuthSession s({{"last_hotel_id", "u1"}});
        s.identity.setCurrentUser(identityUser(hotelUid, "asha@spice.in"));
        s.put("users/u1", {{"shopName", "Spice Route"}, {"ownerUid", hotelUid}});
        s.put("user_hotels/u1/hotels/u1", hotelEntry("Spice Route", "owner"));
        s.start();
        const ProviderHandle<CurrentHotelProvider> current = s.context->providers().watch<CurrentHotelProvider>();
        settleUntil(s, [&] { return bool(current->value()); });
        QCOMPARE(current->value()->name, QStringLiteral("Spice Route"));
        QCOMPARE(s.device.stored().value("last_hotel_id"), QVariant("u1"));
    }

    // The demo store opened in a demo is kept as the last store; outside a demo it is no
    // store to go back to, and the user's own is the one the app works on.
    void theDemoStoreIsNotRestoredOutsideADemo()
    {
        AuthSession s({{"last_hotel_id", "demo_restaurant"}});
        s.identity.setCurrentUser(identityUser(hotelUid, "asha@spice.in"));
        s.put("users/u1", {{"shopName", "Spice Route"}, {"ownerUid", hotelUid}});
        s.put("user_hotels/u1/hotels/u1", hotelEntry("Spice Route", "owner"));
        s.start();
        const ProviderHandle<CurrentHotelIdProvider> chosen = s.context->providers().watch<CurrentHotelIdProvider>();
        QCOMPARE(chosen->value(), QString());
        QVERIFY(!s.context->activeStore().chosenStoreId());
        QCOMPARE(s.context->activeStore().storeId(), std::optional<QString>(hotelUid));
    }

    void duringADemoTheListIsTheDemoStore()
    {
        AuthSession s;
        s.identity.setCurrentUser(identityUser(hotelUid, "asha@spice.in"));
        s.put("user_hotels/u1/hotels/s9", hotelEntry("Other", "owner"));
        s.start();
        TaskProbe<void> demo(s.auth().startDemoModeForHotelSelection());
        settleUntil(s, [&] { return demo.isDone(); });
        const ProviderHandle<VisibleHotelsProvider> visible = s.context->providers().watch<VisibleHotelsProvider>();
        settleUntil(s, [&] { return visible->hasValue(); });
        QCOMPARE(visible->value().size(), 1);
        QCOMPARE(visible->value().first().id, QStringLiteral("demo_restaurant"));
        QVERIFY(visible->value().first().isOwner());
        const ProviderHandle<CurrentStoreOwnerProvider> owner = s.context->providers().watch<CurrentStoreOwnerProvider>();
        settleUntil(s, [&] { return owner->hasValue(); });
        QVERIFY(owner->value());
    }

    void aSecondCreationWhileOneRunsIsRefused()
    {
        AuthSession s;
        s.identity.setCurrentUser(identityUser(hotelUid, "asha@spice.in"));
        s.put("users/u1", {{"shopName", "Spice Route"}, {"ownerUid", hotelUid}});
        s.put("user_hotels/u1/hotels/u1", hotelEntry("Spice Route", "owner"));
        bool answer = false;
        s.functions = [&answer, &s](const QString&, const QVariantMap& data) -> QCoro::Task<QVariantMap> {
            while (!answer)
                co_await delay(std::chrono::milliseconds(100), s.clock);
            co_return QVariantMap{{"hotel", QVariantMap{{"id", "h7"}, {"name", data.value("name")}}}};
        };
        s.start();
        const ProviderHandle<RestaurantCreationProvider> creation = s.context->providers().watch<RestaurantCreationProvider>();
        const ProviderHandle<VisibleHotelsProvider> visible = s.context->providers().watch<VisibleHotelsProvider>();
        settleUntil(s, [&] { return visible->hasValue() && !visible->isLoading(); });
        QCOMPARE(visible->value().size(), 1);

        TaskProbe<HotelInfo> first(creation->create("Grand Palace"));
        QCOMPARE(creation->value(), QStringLiteral("Grand Palace"));
        TaskProbe<HotelInfo> second(creation->create("Other Place"));
        s.settle();
        QVERIFY(second.isDone());
        QCOMPARE(second.errorText(), QStringLiteral("A restaurant is already being created."));

        answer = true;
        s.advance(std::chrono::milliseconds(100));
        QVERIFY(first.isDone());
        QCOMPARE(first.value().id, QStringLiteral("h7"));
        QCOMPARE(creation->value(), QString());
        // Listed at once, and once only when the stream delivers it too.
        QCOMPARE(visible->value().size(), 2);
        s.put("user_hotels/u1/hotels/h7", hotelEntry("Grand Palace", "owner"));
        settleUntil(s, [&] { return s.context->providers().find<NewlyCreatedHotelsProvider>()->value().isEmpty(); });
        QCOMPARE(visible->value().size(), 2);
    }

    void addingAStoreTheListShowsChangesNothing()
    {
        AuthSession s;
        s.identity.setCurrentUser(identityUser(hotelUid, "asha@spice.in"));
        s.put("user_hotels/u1/hotels/u1", hotelEntry("Spice Route", "owner"));
        s.put("users/u1", {{"shopName", "Spice Route"}, {"ownerUid", hotelUid}});
        s.start();
        const ProviderHandle<VisibleHotelsProvider> visible = s.context->providers().watch<VisibleHotelsProvider>();
        settleUntil(s, [&] { return visible->hasValue() && !visible->isLoading(); });
        NewlyCreatedHotelsProvider* created = s.context->providers().find<NewlyCreatedHotelsProvider>();
        HotelInfo listed = visible->value().first();
        created->add(listed);
        QVERIFY(created->value().isEmpty());
        QCOMPARE(visible->value().size(), 1);
    }

    void ownershipOfTheUsersOwnStoreNeedsNoRead()
    {
        AuthSession s({{"last_hotel_id", "u1"}});
        s.identity.setCurrentUser(identityUser(hotelUid, "asha@spice.in"));
        s.put("users/u1", {{"shopName", "Spice Route"}, {"ownerUid", hotelUid}});
        s.start();
        const ProviderHandle<CurrentStoreOwnerProvider> owner = s.context->providers().watch<CurrentStoreOwnerProvider>();
        const int reads = s.cloud->documentReads;
        settleUntil(s, [&] { return owner->hasValue(); });
        QVERIFY(owner->value());
        QCOMPARE(s.cloud->documentReads, reads);
    }

    void ownershipComesFromTheStoreNotTheListEntry()
    {
        AuthSession s({{"last_hotel_id", "s9"}});
        s.identity.setCurrentUser(identityUser(hotelUid, "asha@spice.in"));
        s.put("users/u1", {{"shopName", "Spice Route"}, {"ownerUid", hotelUid}});
        s.put("user_hotels/u1/hotels/s9", hotelEntry("Other", "owner"));   // written by the user
        s.put("users/s9", {{"ownerUid", "o1"}, {"shopName", "Other"}});
        s.start();
        const ProviderHandle<CurrentHotelIdProvider> chosen = s.context->providers().watch<CurrentHotelIdProvider>();
        s.settle();
        QCOMPARE(s.context->providers().activeStoreId(), QStringLiteral("s9"));
        const ProviderHandle<CurrentStoreOwnerProvider> owner = s.context->providers().watch<CurrentStoreOwnerProvider>();
        settleUntil(s, [&] { return owner->hasValue(); });
        QVERIFY(!owner->value());
    }
};

QTEST_GUILESS_MAIN(TestHotelProviders)
#include "tst_hotel_providers.moc"
