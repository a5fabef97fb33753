/*
 * Opens member and staff permission pages in windows, drives them through their root functions and
 * models, and reads the results back from QML properties. The demo context comes from a fixture
 * that is set up and cleaned up around each case, while the live case builds a store of its own
 * and seeds it before signing in. A member picked from a model or from the members stream supplies
 * the id for the next step: a dialog, a staff record or the argument of an editor page. Loading
 * and opening take time, so those states are polled, and a model's data is used only once it is
 * ready.
 */
#include "features/admin/screens/member_permissions_screen_model.h"
#include "features/admin/screens/members_screen_model.h"
#include "features/admin/screens/permissions_overview_screen_model.h"
#include "features/staff/screens/permission_manager_screen_model.h"
#include "features/admin/providers/member_providers.h"
#include "../permissions/permission_test_store.h"
#include "support/database_test_support.h"
#include "support/page_window.h"
#include "core/services/demo/demo_data_service.h"
#include "core/modules/service_set.h"
#include "features/staff/services/staff_service.h"

#include <QDir>
#include <functional>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

namespace {

// One member page on its own in a window, as the router would show it.
struct ShownPage : PageWindow
{
    // `component` is a path below features/, and `properties` reach the page as initial values, so
    // an editor has its member or staff record from the start. Only the width varies between
    // cases.
    ShownPage(AppContext& context, const QString& component, const QVariantMap& properties = {}, int width = 1280)
        : PageWindow(context, QUrl(QStringLiteral("qrc:/qt/qml/features/") + component), QSize(width, 760), properties)
    {
    }
    // Follows QObject parents and gives null when nothing has that name. List delegates hang in
    // the visual tree only, so they can't be relied on to turn up here; shows() is for those.
    QQuickItem* find(const char* name) const { return view.rootObject()->findChild<QQuickItem*>(QString::fromLatin1(name)); }
    // Whether an item of that name shows anywhere in the scene, list delegates included.
    bool anyShows(const char* name) const { return shows(view.rootObject(), QString::fromLatin1(name)); }
    // isVisible() takes the ancestors into account, so a match under a hidden parent doesn't
    // count. A hidden match doesn't end the search either; its children and siblings are still
    // tried.
    static bool shows(const QQuickItem* item, const QString& name)
    {
        if (item->objectName() == name && item->isVisible())
            return true;
        const QList<QQuickItem*> children = item->childItems();
        return std::any_of(children.begin(), children.end(), [&](const QQuickItem* child) { return shows(child, name); });
    }
    // For dialogs, which are popups and not items, so that find() would give null for them.
    QObject* object(const char* name) const { return view.rootObject()->findChild<QObject*>(QString::fromLatin1(name)); }

    // The window as a picture, when MEMBER_PICTURES names a folder (run under X for real pictures).
    void picture(const QString& name)
    {
        const QByteArray dir = qgetenv("MEMBER_PICTURES");
        // Ordinary runs leave here and don't pay for the wait below.
        if (dir.isEmpty())
            return;
        // Gives running transitions time to end before the grab.
        QTest::qWait(400);
        view.grabWindow().save(QDir(QString::fromLocal8Bit(dir)).filePath(name + QStringLiteral(".png")));
    }
};

}

// The member pages in a window: the demo store's list, invite and change-role dialogs, the
// overview, the member editor and the staff permission manager, and a live store's list with
// an invited member. Each loads without a QML warning and shows what its model holds.
class TestMemberPages : public QObject
{
    Q_OBJECT

    DemoPageFixture m_page;

private slots:
    void initTestCase() { m_page.initTestCase(); }
    void init() { m_page.init(); }
    void cleanup() { m_page.cleanup(); }

    void theDemoMembersListAndItsDialogs()
    {
        ShownPage page(m_page.demo(), QStringLiteral("admin/screens/MembersScreen.qml"));
        auto* model = page.model<MembersScreenModel>();
        QVERIFY(model);
        QTRY_VERIFY(model->status() == ScreenModel::Status::Ready);
        // The role change further down needs a member besides the owner.
        QVERIFY(model->shownMembers().size() > 1);
        page.picture(QStringLiteral("members_demo"));

        QMetaObject::invokeMethod(page.view.rootObject(), "openInvite");
        QObject* invite = page.object("inviteDialog");
        QTRY_VERIFY(invite->property("opened").toBool());
        QVERIFY(!page.find("invitePasswords")->isVisible());
        QCOMPARE(page.object("inviteSubtitle")->property("text").toString(),
                 QStringLiteral("Create linked local staff; no cloud account"));
        page.picture(QStringLiteral("invite_dialog_demo"));
        QMetaObject::invokeMethod(invite, "close");
        // Waits for `visible` and not only for `opened`, so the closing transition is over before
        // the next dialog opens.
        QTRY_VERIFY(!invite->property("visible").toBool());

        // The iterators come from separate shownMembers() calls, so this relies on the calls
        // giving one and the same list, and `member` holds only while that list is unchanged. The
        // owner is passed over.
        const auto member = std::find_if(model->shownMembers().begin(), model->shownMembers().end(),
                                         [](const MemberRow& row) { return !row.isOwner; });
        QVERIFY(member != model->shownMembers().end());
        // The QML function takes an untyped argument, so the id has to travel as a QVariant.
        QMetaObject::invokeMethod(page.view.rootObject(), "openRoleChange", Q_ARG(QVariant, member->id));
        QObject* roles = page.object("changeRoleDialog");
        QTRY_VERIFY(roles->property("opened").toBool());
        QCOMPARE(roles->property("title").toString(), QStringLiteral("Change Role: ") + member->displayName);
        // Each choice's radio stands clear of its two lines, at the end of the row.
        int radios = 0;
        for (QQuickItem* choice : roles->property("contentItem").value<QQuickItem*>()->childItems()) {
            // The content item may hold other children than the choices; those are skipped.
            if (!choice->inherits("QQuickRadioDelegate"))
                continue;
            ++radios;
            auto* indicator = choice->property("indicator").value<QQuickItem*>();
            auto* lines = choice->property("contentItem").value<QQuickItem*>();
            QVERIFY(indicator && lines && lines->childItems().size() == 2);
            QVERIFY(indicator->x() + indicator->width() <= choice->width());
            // Takes the right end of each line into the row's own coordinates, where it can be
            // compared with the radio's left edge. A line that ran on below the radio would give a
            // larger x.
            for (QQuickItem* line : lines->childItems())
                QVERIFY(line->mapToItem(choice, QPointF(line->width(), 0)).x() <= indicator->x());
        }
        // Without this count the loop would pass with no choice found at all.
        QCOMPARE(radios, 5);
        page.picture(QStringLiteral("change_role_dialog"));
        QMetaObject::invokeMethod(roles, "close");
    }

    void theDemoOverviewAndTheMemberEditor()
    {
        ShownPage overview(m_page.demo(), QStringLiteral("admin/screens/PermissionsOverviewScreen.qml"));
        auto* model = overview.model<PermissionsOverviewScreenModel>();
        QTRY_VERIFY(model->status() == ScreenModel::Status::Ready);
        overview.picture(QStringLiteral("permissions_overview"));

        const auto member = std::find_if(model->shownMembers().begin(), model->shownMembers().end(),
                                         [](const MemberRow& row) { return !row.isOwner; });
        QVERIFY(member != model->shownMembers().end());
        // The editor doesn't look the member up by a bare id: the overview's model turns the id
        // into the argument it takes.
        ShownPage editor(m_page.demo(), QStringLiteral("admin/screens/MemberPermissionsScreen.qml"),
                         {{"member", model->editorArgument(member->id)}});
        auto* editing = editor.model<MemberPermissionsScreenModel>();
        // The mode is changed only after the member's rights have resolved, so that loading can't
        // overwrite it.
        QTRY_VERIFY(editing->resolved());
        // Index 2 is the mode that puts custom overrides on top of the role, as the hint below
        // confirms.
        editing->setModeIndex(2);
        QCOMPARE(editing->modeHint(), QStringLiteral("Starts with role template, then applies custom overrides"));
        QVERIFY(editing->canSave());   // a demo grants every right
        QVERIFY(editor.object("permissionMatrix"));
        editor.picture(QStringLiteral("member_editor_role_plus_custom"));
    }

    void theStaffPermissionManager()
    {
        // The handle is held for the whole case, since `linked` points into the list it gives
        // access to.
        ProviderHandle<MembersStreamProvider> members = m_page.demo().providers().watch<MembersStreamProvider>();
        QTRY_VERIFY(members->hasValue());
        const auto linked = std::find_if(members->value().begin(), members->value().end(),
                                         [](const StoreMember& member) { return member.role != StoreRole::owner; });
        QVERIFY(linked != members->value().end());
        // awaitTask() turns the coroutine into a plain result for this test. The optional is empty
        // when no staff record belongs to that uid, hence the check before it is dereferenced.
        const std::optional<StaffModel> staff = awaitTask(m_page.demo().services().get<const StaffService>().getStaff(linked->uid));
        QVERIFY(staff);
        ShownPage manager(m_page.demo(), QStringLiteral("staff/screens/PermissionManagerScreen.qml"),
                          {{"staff", QVariant::fromValue(*staff)}});
        auto* model = manager.model<PermissionManagerScreenModel>();
        QTRY_VERIFY(model->resolved());
        // With nothing changed there is nothing to save, so the button is hidden. One toggled row
        // brings it up within the same call, without a wait.
        QVERIFY(!manager.find("managerSaveFab")->isVisible());
        model->toggleRow(QStringLiteral("/vendors"));
        QVERIFY(manager.find("managerSaveFab")->isVisible());
        QVERIFY(model->canSave());
        manager.picture(QStringLiteral("staff_permission_manager"));
    }

    // In a narrow window both editors keep their table width and scroll it sideways, so the
    // last column can be reached.
    void narrowEditorsScrollSideways_data()
    {
        // `lastColumn` is a name prefix: the items that start with it are measured, and the one
        // furthest to the right counts.
        QTest::addColumn<QString>("editor");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("lastColumn");
        QTest::newRow("member editor") << "admin/screens/MemberPermissionsScreen.qml" << "permissionMatrix" << "cell-";
        QTest::newRow("staff permission manager") << "staff/screens/PermissionManagerScreen.qml" << "managerPanels" << "chip-";
    }

    void narrowEditorsScrollSideways()
    {
        QFETCH(QString, editor);
        QFETCH(QString, list);
        QFETCH(QString, lastColumn);
        ProviderHandle<MembersStreamProvider> members = m_page.demo().providers().watch<MembersStreamProvider>();
        QTRY_VERIFY(members->hasValue());
        const auto linked = std::find_if(members->value().begin(), members->value().end(),
                                         [](const StoreMember& member) { return member.role != StoreRole::owner; });
        QVERIFY(linked != members->value().end());
        QVariantMap properties;
        // The two editors take different input: one a staff record, the other the argument made by
        // the overview's model.
        if (editor.startsWith("staff")) {
            const std::optional<StaffModel> staff = awaitTask(m_page.demo().services().get<const StaffService>().getStaff(linked->uid));
            QVERIFY(staff);
            properties.insert("staff", QVariant::fromValue(*staff));
        } else {
            // This window closes at the end of the block, before the narrow one opens; only the
            // argument is kept.
            ShownPage overview(m_page.demo(), QStringLiteral("admin/screens/PermissionsOverviewScreen.qml"));
            auto* model = overview.model<PermissionsOverviewScreenModel>();
            QTRY_VERIFY(model->status() == ScreenModel::Status::Ready);
            properties.insert("member", model->editorArgument(linked->uid));
        }
        ShownPage page(m_page.demo(), editor, properties, 480);
        auto* view = page.view.rootObject()->findChild<QQuickItem*>(list);
        QVERIFY(view);
        // The delegates measured below exist only once the list has rows.
        QTRY_VERIFY(view->property("count").toInt() > 0);
        // The page leaves 24 pixels of margin in total, so the list is 456 wide.
        QTRY_COMPARE(view->width(), qreal(480 - 24));
        // The right edge of the rightmost control of the first rows, in the list's frame.
        const std::function<qreal(QQuickItem*)> edgeBelow = [&](QQuickItem* item) {
            // Stays 0 when no visible item matches. Positions are in the list's frame, so they
            // move left as it scrolls.
            qreal edge = 0;
            if (item->objectName().startsWith(lastColumn) && item->isVisible())
                edge = item->mapToItem(view, QPointF(item->width(), 0)).x();
            for (QQuickItem* child : item->childItems())
                edge = std::max(edge, edgeBelow(child));
            return edge;
        };
        const auto rightEdge = [&] { return edgeBelow(view); };
        // First shows that the last column really lies outside the window; otherwise the scrolling
        // below would prove nothing.
        QTRY_VERIFY(rightEdge() > view->width());
        QVERIFY(view->property("contentWidth").toReal() > view->width());
        // Scrolls to the far right end. If the content were 700 wide in the 456 pixel list,
        // contentX would become 244 and a control ending at 700 would then end at 456, just
        // inside.
        view->setProperty("contentX", view->property("contentWidth").toReal() - view->width());
        QTRY_VERIFY(rightEdge() <= view->width());
        // An edge of 0 would also pass the check above, so this makes sure a control was found.
        QVERIFY(rightEdge() > 0);
        page.picture(QStringLiteral("narrow_") + list);
        // A panel's info opens in the narrow window too, without warnings (checked after each case).
        const std::function<QQuickItem*(QQuickItem*)> infoBelow = [&](QQuickItem* item) -> QQuickItem* {
            if (item->objectName().startsWith("permission-info-") && item->isVisible())
                return item;
            for (QQuickItem* child : item->childItems()) {
                if (QQuickItem* found = infoBelow(child))
                    return found;
            }
            return nullptr;
        };
        QQuickItem* info = infoBelow(view);
        QVERIFY(info);
        // Emits the signal by name and sends no mouse event, so it doesn't matter where the button
        // lies after the scrolling.
        QVERIFY(QMetaObject::invokeMethod(info, "clicked"));
        // The dialog is a QObject child of the button, so the search starts there and can't pick
        // up the dialog of another panel.
        QObject* dialog = info->findChild<QObject*>("permissionInfoDialog");
        QVERIFY(dialog);
        QTRY_VERIFY(dialog->property("opened").toBool());
        // The dialog leaves at least 32 pixels of the window's width free, which makes 448 the
        // limit.
        QVERIFY(dialog->property("width").toReal() <= 480 - 32);
    }

    void aLiveStoreListsAnInvitedMember()
    {
        // Declared before the page, so that the store outlives the window that reads from it.
        PermissionTestStore live;
        StoreMember owner;
        owner.uid = "owner1";
        owner.email = "owner@spice.in";
        owner.displayName = "Anita Rao";
        owner.role = StoreRole::owner;
        live.seed("users/store1/members/owner1", owner.toFirestore());
        StoreMember invited;
        invited.uid = "invite_311191161";
        invited.email = "ravi.k@example.com";
        invited.displayName = "Ravi";
        invited.role = StoreRole::custom;
        invited.customRoleName = "Chef";
        invited.status = MemberStatus::invited;
        // The document's id is the member's uid, as with the owner above.
        live.seed("users/store1/members/" + invited.uid, invited.toFirestore());
        // Both documents are in place by now, and the page opens only after the sign-in and the
        // keys.
        live.signInToStore1();
        live.publishKeys();
        ShownPage page(live.context(), QStringLiteral("admin/screens/MembersScreen.qml"));
        auto* model = page.model<MembersScreenModel>();
        // Both conditions stand in one poll, because the model may be ready before the second
        // member has come in.
        QTRY_VERIFY(model->status() == ScreenModel::Status::Ready && model->shownMembers().size() == 2);
        // Index 1, as the owner comes first in the list.
        QVERIFY(model->shownMembers().at(1).invited);
        // The tag sits in a list delegate, which may be created later than the model's row, so it
        // is searched in the visual tree and waited for.
        QTRY_VERIFY(page.anyShows("invitedTag"));
        page.picture(QStringLiteral("members_live_invited"));
    }
};

// The pages are shown in real windows, which need the GUI application object.
QTEST_MAIN(TestMemberPages)
#include "tst_member_pages.moc"
