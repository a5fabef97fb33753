/*
 * Runs one long test that registers an account, sets up its shop, opens the store, invites a
 * member and creates a second store, all through the app's services. Each step builds on the one
 * before: the uid from registration and the id of the opened store form the path of the owner's
 * member document. The results are checked in stored documents and in the sent mail, so the test
 * covers what was written as well as what the services return.
 */
#include "../auth/accounts_cloud.h"
#include "store_member_rights.h"

#include "core/modules/service_set.h"
#include "features/admin/services/member_service.h"
#include "features/hotels/services/hotel_opener.h"
#include "features/hotels/services/hotel_service.h"

#include <QTest>

// The name an owner registers with, against the local cloud: the account keeps it, and the owner
// member, the invitation mail and a second store carry it instead of a stand-in.
class TestOwnerName : public QObject
{
    Q_OBJECT
private slots:
    void theRegisteredNameIsTheOwnersEverywhere()
    {
        AccountsCloud s(storeMemberRights, storeMemberRules());
        s.start();
        // The name goes in with a space at each end, so the comparison with "Asha Rao" below also
        // proves that it is trimmed.
        QVERIFY(awaitTask(s.auth().registerAccount(QStringLiteral("named.owner@spice.in"), QStringLiteral(" Asha Rao "),
                                                   QStringLiteral("secret-1"))));
        QVERIFY(s.waitFor([&] { return s.state().isLoggedIn && !s.state().isLoading; }));
        QCOMPARE(s.state().firebaseUser->displayName, QStringLiteral("Asha Rao"));
        const QString uid = s.state().firebaseUser->uid;

        const FirebaseAuthNotifier::ShopSetup shop{QStringLiteral("Spice & Co."), QString(), QStringLiteral("+919876543210"),
                                                   QStringLiteral("12 MG Road"), QString()};
        QVERIFY(awaitTask(s.auth().completeShopSetup(shop)));
        const ServiceSet& services = s.context->services();
        SnapshotRecorder<QList<HotelInfo>> stores(services.get<const HotelService>().hotelsStream());
        // The stream may deliver an empty list before the new store arrives, so the wait ends at a
        // last value that holds a store. Calling first() on an empty list would be invalid.
        QVERIFY(s.waitFor([&] { return !stores.values().isEmpty() && !stores.values().last().isEmpty(); }));
        const HotelInfo first = stores.values().last().first();
        const HotelOpener::Outcome opened = awaitTask(HotelOpener::open(services, first));
        QVERIFY2(!opened.route.isEmpty(), qPrintable(opened.message));

        const MemberService& members = services.get<const MemberService>();
        awaitTask(members.ensureOwnerMember());
        // The member document's id is the account uid, which ties it to the registered account.
        const std::optional<QVariantMap> owner = s.stored("users/" + first.id + "/members/" + uid);
        QVERIFY(owner);
        QCOMPARE(owner->value("displayName").toString(), QStringLiteral("Asha Rao"));

        awaitTask(members.inviteMember(QStringLiteral("ravi@spice.in"), QStringLiteral("Ravi"), QStringLiteral("tandoor-9"),
                                       QString()));
        const QString invitation = s.lastMailTo(QStringLiteral("ravi@spice.in"));
        QVERIFY2(invitation.contains(QStringLiteral("Asha Rao has invited you to join Spice & Co.")), qPrintable(invitation));

        const HotelInfo second = awaitTask(services.get<const HotelService>().createHotel(QStringLiteral("Spice Two")));
        const std::optional<QVariantMap> secondStore = s.stored("users/" + second.id);
        QVERIFY(secondStore);
        QCOMPARE(secondStore->value("ownerName").toString(), QStringLiteral("Asha Rao"));
    }
};

QTEST_MAIN(TestOwnerName)
#include "tst_owner_name.moc"
