#include "features/permissions/services/member_reads.h"
#include "../auth/web_app_cloud.h"
#include "store_member_rights.h"

#include "features/admin/screens/member_permissions_screen_model.h"
#include "features/hotels/services/hotel_opener.h"
#include "features/hotels/services/hotel_service.h"
#include "features/permissions/providers/current_member_provider.h"
#include "features/permissions/services/module_permission_denied.h"
#include "features/permissions/services/permission_center.h"
#include "core/modules/service_set.h"
#include "features/admin/services/member_service.h"

#include <QTest>

namespace {

int navIndexOf(const QString& route)
{
    for (const auto& [path, index] : PermissionCenter::navRoutes()) {
        if (path == route)
            return index;
    }
    return -1;
}

QList<int> navOf(const StoreMember& member)
{
    return PermissionCenter::visibleNavIndices(false, &member, nullptr);
}

}

// The members road on the real composition, two desktops with their web app windows against
// the local cloud on loopback, as new users would take it: the owner registers through the bridge
// page, verifies with the link from the outbox, completes set-up, opens the new store and invites
// a member with a password; the member signs in on another desktop through its bridge page,
// passes the e-mail step, opens the store and has only the minimal rights; the owner makes them a
// cashier in "Role Only" and the member's rights follow without a restart.
class TestMemberRoad : public QObject
{
    Q_OBJECT

private slots:
    void anInvitedMemberWorksWithTheRightsTheOwnerGives()
    {
        WebAppCloud owner(storeMemberRights, storeMemberRules());
        owner.startBoth();
        QCoro::Task<bool> ownerHandoff = owner.auth().signInDesktop(false, true);
        QQuickView* ownerPage = owner.bridgeWindowOfTheHandoff();
        QVERIFY(ownerPage);
        QVERIFY(owner.registerOnThePage(ownerPage, "Asha Rao", "owner@spice.in", "secret-1"));
        const QString ownerMail = owner.mailOfTheEmailStep(ownerPage, "owner@spice.in");
        QVERIFY(!ownerMail.isEmpty());
        QVERIFY(owner.confirmTheEmailStep(ownerPage, ownerMail));
        QQuickView* phonePage = owner.phonePageOfTheSetup(ownerPage, "9876543210");
        QVERIFY(phonePage);
        QVERIFY(owner.confirmPhoneCode(phonePage, owner.sendPhoneCode(phonePage, "+919876543210")));
        QVERIFY(owner.fillTheShopStep(ownerPage, "Spice & Co.", QString()));
        QVERIFY(AccountSteps::click(ownerPage, "getStartedButton"));
        QVERIFY(owner.confirmTheCode(ownerPage));
        const QString ownerUid = owner.webAuth().state().firebaseUser->uid;
        QVERIFY(owner.desktopSignedInAs(std::move(ownerHandoff), ownerUid));
        QVERIFY(owner.state().isEmailVerified);

        // The desktop's store list holds the shop set up on the page; the owner opens it.
        SnapshotRecorder<QList<HotelInfo>> ownerStores(owner.context->services().get<const HotelService>().hotelsStream());
        QVERIFY(owner.waitFor([&] { return !ownerStores.values().isEmpty() && !ownerStores.values().last().isEmpty(); }));
        const HotelInfo store = ownerStores.values().last().first();
        QCOMPARE(store.name, QStringLiteral("Spice & Co."));
        const HotelOpener::Outcome opened = awaitTask(HotelOpener::open(owner.context->services(), store));
        QVERIFY2(!opened.route.isEmpty(), qPrintable(opened.message));

        const MemberService& members = owner.context->services().get<const MemberService>();
        const MemberService::Invitation invitation =
            awaitTask(members.inviteMember(QStringLiteral("Ravi@Spice.in"), QStringLiteral("Ravi"), QStringLiteral("tandoor-9"), QString()));
        QCOMPARE(invitation.member.status, MemberStatus::active);
        const QString invitationMail = owner.lastMailTo("ravi@spice.in");
        QVERIFY(!invitationMail.isEmpty());
        QVERIFY(!invitationMail.contains("tandoor-9"));
        const QString memberUid = invitation.member.uid;

        // The member's own desktop and its web app: the sign-in goes through the bridge page,
        // whose e-mail step verifies the address.
        CloudAppDevice desk;
        WebAppDesktop deskWeb(owner, desk);
        deskWeb.attachWebApp();
        desk.start(owner.cloud(), owner.clock, owner.fixture.functionsBaseUrl());
        owner.settle();
        owner.advance(FirebaseAuthNotifier::lastCheck);
        FirebaseAuthNotifier& memberAuth = desk.context->auth();
        QCoro::Task<bool> memberHandoff = memberAuth.signInDesktop();
        QQuickView* memberPage = deskWeb.bridgeWindowOfTheHandoff();
        QVERIFY(memberPage);
        QVERIFY(WebAppDesktop::signInOnThePage(memberPage, QStringLiteral("ravi@spice.in"), QStringLiteral("tandoor-9")));
        const QString memberMail = deskWeb.mailOfTheEmailStep(memberPage, "ravi@spice.in");
        QVERIFY(!memberMail.isEmpty());
        QCOMPARE(deskWeb.webAuth().state().firebaseUser->uid, memberUid);
        QVERIFY(deskWeb.confirmTheEmailStep(memberPage, memberMail));
        QVERIFY(deskWeb.confirmTheCode(memberPage));
        QVERIFY(deskWeb.desktopSignedInAs(std::move(memberHandoff), memberUid));
        QVERIFY(memberAuth.state().isEmailVerified);

        // The store list holds the entry the invitation wrote; opening it lands on the home route
        // the minimal rights give.
        SnapshotRecorder<QList<HotelInfo>> listed(desk.context->services().get<const HotelService>().hotelsStream());
        QVERIFY(owner.waitFor([&] { return !listed.values().isEmpty() && !listed.values().last().isEmpty(); }));
        const HotelInfo entry = listed.values().last().first();
        QCOMPARE(entry.id, store.id);
        const HotelOpener::Outcome memberOpened = awaitTask(HotelOpener::open(desk.context->services(), entry));
        QCOMPARE(memberOpened.route, QStringLiteral("/my-attendance"));
        ProviderHandle<CurrentMemberProvider> current = desk.context->providers().watch<CurrentMemberProvider>();
        QVERIFY(owner.waitFor([&] { return current->value().has_value(); }));
        QVERIFY(!PermissionCenter::canView(false, "/members", &*current->value()));
        QCOMPARE(navOf(*current->value()), QList<int>{navIndexOf("/my-attendance")});

        // Through the member's own service the guard refuses before anything is sent.
        const int sent = desk.http.sent;
        QString refusal;
        try {
            awaitTask(desk.context->services().get<const MemberService>().updateRole(memberUid, StoreRole::manager));
        } catch (const ModulePermissionDenied& denied) {
            refusal = denied.message();
        }
        QCOMPARE(refusal, PermissionCenter::deniedActionMessage("/members", PermissionAction::update));
        QCOMPARE(desk.http.sent, sent);

        // The owner makes them a cashier and picks "Role Only" in the member editor.
        awaitTask(members.updateRole(memberUid, StoreRole::cashier));
        SnapshotRecorder<QList<StoreMember>> list(owner.context->services().get<const MemberReads>().membersStream());
        QVERIFY(owner.waitFor([&] {
            return !list.values().isEmpty()
                && std::any_of(list.values().last().begin(), list.values().last().end(),
                               [&](const StoreMember& m) { return m.uid == memberUid && m.role == StoreRole::cashier; });
        }));
        const QList<StoreMember> latest = list.values().last();
        const StoreMember cashier = *std::find_if(latest.begin(), latest.end(), [&](const StoreMember& m) { return m.uid == memberUid; });
        MemberPermissionsScreenModel editor(owner.context->services(), cashier);
        QVERIFY(owner.waitFor([&] { return editor.resolved(); }));
        editor.setModeIndex(0);
        QCOMPARE(editor.modeHint(), QStringLiteral("Uses Cashier template only"));
        editor.save();
        QVERIFY(owner.waitFor([&] { return !editor.saving(); }));
        QCOMPARE(editor.snackBar()->text(), QStringLiteral("Permissions saved"));

        // The member's shell follows at once.
        QVERIFY(owner.waitFor([&] {
            return current->value() && current->value()->role == StoreRole::cashier
                && current->value()->permissionMode == PermissionMode::roleOnly;
        }));
        const QList<int> cashierEntries = navOf(*current->value());
        QVERIFY(cashierEntries.contains(navIndexOf("/billing")));
        QVERIFY(cashierEntries.contains(navIndexOf("/my-attendance")));
        QVERIFY(!PermissionCenter::canView(false, "/members", &*current->value()));
    }
};

QTEST_MAIN(TestMemberRoad)
#include "tst_member_road.moc"
