/*
 * Runs the staff list model for one signed-in member under four sets of rights. Each row seeds the
 * member and a single staff record, signs in, publishes the keys and waits for the rights to
 * resolve; then it checks the flags behind the menus, tries a delete and, where update is held, an
 * activation toggle.
 */
#include "features/permissions/services/permission_center.h"
#include "features/staff/screens/staff_screen_model.h"
#include "../permissions/permission_test_store.h"

#include <QTest>

// The staff list under a member's rights on "/staff": what the cards' menus offer, delete's
// denial or confirmation, and activation.
class TestStaffListRights : public QObject
{
    Q_OBJECT

private slots:
    void menusFollowTheRights_data()
    {
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("update");
        QTest::addColumn<bool>("remove");
        QTest::newRow("none: not shown") << QStringList{} << false << false << false;
        QTest::newRow("view: every card, empty menus") << QStringList{"view"} << true << false << false;
        QTest::newRow("view and update") << QStringList{"view", "update"} << true << true << false;
        QTest::newRow("view and delete") << QStringList{"view", "delete"} << true << false << true;
    }
    void menusFollowTheRights()
    {
        QFETCH(QStringList, rights);
        QFETCH(bool, shown);
        QFETCH(bool, update);
        QFETCH(bool, remove);
        PermissionTestStore store;
        StoreMember member = memberRecord(StoreRole::staff);
        member.permissionMode = PermissionMode::customOnly;
        member.permissions = PermissionMap{{"/staff", rights}};
        store.seed("users/store1/members/member1", member.toFirestore());
        store.seed("users/store1/staff/s1", staffRecord(StaffRole::waiter).toFirestore());
        store.signInToStore1("member1");
        store.publishKeys();
        StaffScreenModel page(store.context().services());
        // Before the rights are resolved, a false flag could mean not yet known instead of denied.
        QTRY_VERIFY(page.resolved());
        QCOMPARE(page.mayView(), shown);
        QCOMPARE(page.canUpdate(), update);
        QCOMPARE(page.canDelete(), remove);
        // The list is checked just for rows that hold view.
        if (!shown)
            return;
        QTRY_COMPARE(page.status(), ScreenModel::Status::Ready);
        QCOMPARE(page.shownStaff().size(), 1);

        // This deletes nothing yet: true means that a question follows and confirmDelete does the
        // work, false that the denial is already in the snack bar.
        const bool confirming = page.requestDelete("s1");
        QCOMPARE(confirming, remove);
        if (!remove) {
            QCOMPARE(page.snackBar()->text(), PermissionCenter::deniedActionMessage("/staff", PermissionAction::delete_));
        } else {
            QCOMPARE(page.deleteQuestion("s1"), QString("Are you sure you want to delete Ravi?"));
            page.confirmDelete("s1");
            QTRY_COMPARE(page.snackBar()->text(), QString("Ravi deleted"));
            QTRY_VERIFY(page.shownStaff().isEmpty());
        }
        // No row holds both update and delete, so the record is still there to toggle, and one
        // toggle must leave it inactive.
        if (update) {
            page.toggleActive("s1");
            QTRY_VERIFY(!page.shownStaff().isEmpty() && !page.shownStaff().first().active);
        }
    }
};

QTEST_MAIN(TestStaffListRights)
#include "tst_staff_list_rights.moc"
