#include "../auth/accounts_cloud.h"
#include "store_member_rights.h"

#include "features/admin/admin_module.h"
#include "features/admin/screens/member_permissions_screen_model.h"
#include "features/hotels/services/hotel_opener.h"
#include "features/hotels/services/hotel_service.h"
#include "features/permissions/providers/current_member_provider.h"
#include "features/permissions/services/module_permission_denied.h"
#include "features/permissions/services/permission_center.h"
#include "features/hotels/hotels_module.h"

#include <QTest>
#include <QUrlQuery>

namespace {

// What the identity service's action page posts for the verification link of the newest mail.
void verifyWithLinkFrom(AccountsCloud& cloud, const QString& email, const QString& idToken)
{
    cloud.rest("sendOobCode", {{"requestType", "VERIFY_EMAIL"}, {"idToken", idToken}});
    const QString mail = cloud.lastMailTo(email);
    const QUrl link(QRegularExpression(QStringLiteral("http://127\\.0\\.0\\.1:\\d+/__/auth/action\\?\\S+")).match(mail).captured(0));
    QUrlQuery form;
    form.addQueryItem("mode", QUrlQuery(link).queryItemValue("mode"));
    form.addQueryItem("oobCode", QUrlQuery(link).queryItemValue("oobCode"));
    QUrl action = link;
    action.setQuery(QString());
    NetworkHttpClient raw;
    const HttpRequest request{action, {{"Content-Type", "application/x-www-form-urlencoded"}}, form.toString(QUrl::FullyEncoded).toUtf8()};
    awaitTask(raw.post(request));
}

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

// The members road on the real composition, two devices against the local cloud on loopback,
// as new users would take it: the owner registers, verifies with the link from the outbox,
// creates and opens the store, and invites a member with a password; the member signs in on
// another desktop, verifies, opens the store and has only the minimal rights; the owner makes
// them a cashier in "Role Only" and the member's rights follow without a restart.
class TestMemberRoad : public QObject
{
    Q_OBJECT

private slots:
    void anInvitedMemberWorksWithTheRightsTheOwnerGives()
    {
        AccountsCloud owner(storeMemberRights, storeMemberRules());
        const AccountsCloud::Account registered = owner.signUp("owner@spice.in");
        verifyWithLinkFrom(owner, registered.email, registered.idToken);
        owner.start();
        QVERIFY(awaitTask(owner.auth().signIn(registered.email, registered.password)));
        QVERIFY(owner.waitFor([&] { return owner.state().isLoggedIn && owner.state().isEmailVerified; }));

        const HotelInfo store = awaitTask(owner.context->hotels().hotels().createHotel(QStringLiteral("Spice & Co.")));
        const HotelOpener::Outcome opened = awaitTask(HotelOpener::open(*owner.context, store));
        QVERIFY2(!opened.route.isEmpty(), qPrintable(opened.message));

        const MemberService& members = owner.context->admin().members();
        const MemberService::Invitation invitation =
            awaitTask(members.inviteMember(QStringLiteral("Ravi@Spice.in"), QStringLiteral("Ravi"), QStringLiteral("tandoor-9"), QString()));
        QCOMPARE(invitation.member.status, MemberStatus::active);
        QVERIFY(!owner.lastMailTo("ravi@spice.in").contains("tandoor-9"));
        const QString memberUid = invitation.member.uid;

        // The member's own desktop.
        CloudAppDevice desk;
        desk.start(owner.cloud(), owner.clock, owner.fixture.functionsBaseUrl());
        FirebaseAuthNotifier& memberAuth = desk.context->auth();
        QVERIFY(awaitTask(memberAuth.signIn(QStringLiteral("ravi@spice.in"), QStringLiteral("tandoor-9"))));
        QVERIFY(owner.waitFor([&] { return memberAuth.state().isLoggedIn; }));
        QVERIFY(!memberAuth.state().isEmailVerified);
        const AccountsCloud::Account memberAccount = owner.signInOverRest("ravi@spice.in", "tandoor-9");
        QCOMPARE(memberAccount.uid, memberUid);
        verifyWithLinkFrom(owner, memberAccount.email, memberAccount.idToken);
        QVERIFY(awaitTask(memberAuth.refreshVerificationStatus()));
        QVERIFY(owner.waitFor([&] { return memberAuth.state().isEmailVerified; }));

        // The store list holds the entry the invitation wrote; opening it lands on the home route
        // the minimal rights give.
        SnapshotRecorder<QList<HotelInfo>> listed(desk.context->hotels().hotels().hotelsStream());
        QVERIFY(owner.waitFor([&] { return !listed.values().isEmpty() && !listed.values().last().isEmpty(); }));
        const HotelInfo entry = listed.values().last().first();
        QCOMPARE(entry.id, store.id);
        const HotelOpener::Outcome memberOpened = awaitTask(HotelOpener::open(*desk.context, entry));
        QCOMPARE(memberOpened.route, QStringLiteral("/my-attendance"));
        ProviderHandle<CurrentMemberProvider> current = desk.context->providers().watch<CurrentMemberProvider>();
        QVERIFY(owner.waitFor([&] { return current->value().has_value(); }));
        QVERIFY(!PermissionCenter::canView(false, "/members", &*current->value()));
        QCOMPARE(navOf(*current->value()), QList<int>{navIndexOf("/my-attendance")});

        // Through the member's own service the guard refuses before anything is sent.
        const int sent = desk.http.sent;
        QString refusal;
        try {
            awaitTask(desk.context->admin().members().updateRole(memberUid, StoreRole::manager));
        } catch (const ModulePermissionDenied& denied) {
            refusal = denied.message();
        }
        QCOMPARE(refusal, PermissionCenter::deniedActionMessage("/members", PermissionAction::update));
        QCOMPARE(desk.http.sent, sent);

        // The owner makes them a cashier and picks "Role Only" in the member editor.
        awaitTask(members.updateRole(memberUid, StoreRole::cashier));
        SnapshotRecorder<QList<StoreMember>> list(members.membersStream());
        QVERIFY(owner.waitFor([&] {
            return !list.values().isEmpty()
                && std::any_of(list.values().last().begin(), list.values().last().end(),
                               [&](const StoreMember& m) { return m.uid == memberUid && m.role == StoreRole::cashier; });
        }));
        const QList<StoreMember> latest = list.values().last();
        const StoreMember cashier = *std::find_if(latest.begin(), latest.end(), [&](const StoreMember& m) { return m.uid == memberUid; });
        MemberPermissionsScreenModel editor(*owner.context, cashier);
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

QTEST_GUILESS_MAIN(TestMemberRoad)
#include "tst_member_road.moc"
