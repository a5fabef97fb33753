/*
 * Runs the demo's shell window from end to end: a test opens it on "/billing", presses items found
 * by object name or label, then asks the shell for the screen model at the route it should have
 * reached. Checks are made on that model, and on the visibility of buttons where the rights or the
 * kind of view matter. Pages load asynchronously, so the loaded state is awaited before the data
 * that depends on it is read. Going back with the router's pop comes before the second shortcut,
 * as both shortcuts sit on the same page.
 */
#include "features/staff/providers/logged_in_staff_notifier.h"
#include "features/staff/screens/cash_register_screen_model.h"
#include "features/staff/screens/shift_schedule_screen_model.h"
#include "features/staff/screens/staff_screen_model.h"
#include "support/demo_shell_window.h"

#include <QTest>

namespace {

// The visible item of that name inside the visible item named `within`.
QQuickItem* inside(const DemoShellWindow& shell, const QString& within, const QString& name)
{
    // Scoping by container is needed because the staff cards repeat the same shortcut names;
    // "cardShortcut/Shift" alone would not say whose card is meant.
    return shell.find([&](QQuickItem* item) {
        if (item->objectName() != name || !item->isVisible())
            return false;
        // The walk starts at the parent, so an item cannot serve as its own container. The nearest
        // ancestor of that name decides: if it is hidden, outer ones are not tried.
        for (QQuickItem* up = item->parentItem(); up; up = up->parentItem())
            if (up->objectName() == within)
                return up->isVisible();
        return false;
    });
}

// The sidebar's entry of that label.
QQuickItem* sidebar(const DemoShellWindow& shell, const QString& label)
{
    // An entry may carry its text in either property. Reading a property an item lacks gives an
    // invalid QVariant, whose string is empty, so both can be asked of any item.
    return shell.find([&](QQuickItem* item) {
        return item->isVisible() && item->objectName().startsWith(QLatin1String("sidebar"))
            && (item->property("label").toString() == label || item->property("text").toString() == label);
    });
}

}  // namespace

// The staff pages through the demo's own routes, reached by pressing what a person presses: a
// staff card's shortcuts open that person's register and the schedule with them preselected;
// a PIN waiter's own-attendance chips open "My Shift" and their own register, neither the
// home page nor the overview.
class TestStaffRoutes : public QObject
{
    Q_OBJECT

    DemoShellFixture m_page;

private slots:
    // QTest calls only the slots of the test class itself, so the fixture's set-up and clean-up
    // have to be forwarded by hand.
    void initTestCase() { m_page.initTestCase(); }
    void init() { m_page.init(); }
    void cleanup() { m_page.cleanup(); }

    void aStaffCardsShortcuts()
    {
        DemoShellWindow shell(m_page.demo(), QStringLiteral("/billing"), {1280, 800});
        QVERIFY(shell.press([&] { return sidebar(shell, "Staff"); }));
        auto* staff = shell.pageAt<StaffScreenModel>("/staff");
        QVERIFY2(staff, qPrintable(shell.router.location() + " " + sidebar(shell, "Staff")->objectName()));
        QTRY_COMPARE_WITH_TIMEOUT(staff->status(), ScreenModel::Status::Ready, 10000);
        // During a demo every member is linked to a staff record, so only the staff group shows.
        QVERIFY(staff->shownMembers().isEmpty());
        // Copied by value, since it is compared with models of other pages after this one is left.
        // It is the first row, matching "staffCard0" below.
        const StaffCardRow first = staff->shownStaff().first();
        QVERIFY(first.detail.contains("PIN "));

        QVERIFY(shell.press([&] { return inside(shell, "staffCard0", "cardShortcut/Cash Register"); }));
        auto* reg = shell.pageAt<CashRegisterScreenModel>("/cash-register");
        QVERIFY(reg && reg->personal());
        // Id and name are compared before waiting for Ready: the route must hand them over without
        // help from the loaded register.
        QCOMPARE(reg->staffId(), first.id);
        QCOMPARE(reg->staffName(), first.name);
        QTRY_VERIFY_WITH_TIMEOUT(reg->status() == ScreenModel::Status::Ready, 10000);
        QVERIFY(shell.named("registerHistoryButton")->isVisible());

        // Back to the staff list, where the same card offers its other shortcut.
        QVERIFY(shell.router.pop());
        QVERIFY(shell.press([&] { return inside(shell, "staffCard0", "cardShortcut/Shift"); }));
        auto* shifts = shell.pageAt<ShiftScheduleScreenModel>("/shifts");
        // The full schedule, not the personal view, although a person is preselected in it.
        QVERIFY(shifts && !shifts->personalView());
        QCOMPARE(shifts->staffId(), first.id);
        QVERIFY(shell.press([&] { return shell.named("addShiftButton"); }));
        // The whole expression is evaluated again on each try, so the null test comes first for a
        // sheet that does not exist yet.
        QTRY_VERIFY_WITH_TIMEOUT(shell.object("newShiftSheet") && shell.object("newShiftSheet")->property("opened").toBool(),
                                 10000);
        // The index is -1 when there is no one to choose, so it is checked before it is used in
        // at().
        QVERIFY(shifts->assigneeIndex() >= 0);
        QCOMPARE(shifts->candidates().at(shifts->assigneeIndex()).id, first.id);
        QVERIFY2(shifts->startText().startsWith("Start: ") && shifts->startText().contains("6:00")
                     && !shifts->startText().contains("6:00:00"),
                 qPrintable(shifts->startText()));
        // "Create Shift" writes it for the preselected person; today's list shows it and the
        // sheet closes.
        const qsizetype before = shifts->shownShifts().size();
        QVERIFY(shell.press([&] { return shell.named("createShiftButton"); }));
        QTRY_COMPARE_WITH_TIMEOUT(shifts->shownShifts().size(), before + 1, 10000);
        QTRY_VERIFY(!shell.object("newShiftSheet")->property("opened").toBool());
        const auto created = std::find_if(shifts->shownShifts().begin(), shifts->shownShifts().end(),
                                          [&](const ShiftRow& row) { return row.name == first.name; });
        QVERIFY(created != shifts->shownShifts().end());
        // No shift type was picked in the sheet, so this also pins Morning as its starting choice.
        QVERIFY(created->subtitle.startsWith(QStringLiteral("Morning • ")));
    }

    void aPinWaitersOwnPages()
    {
        DemoShellWindow shell(m_page.demo(), QStringLiteral("/billing"), {1280, 800});
        const QuerySnapshot team =
            awaitTask(shell.context.database().database().collection("users/demo_restaurant/staff").get());
        // The waiter with the lowest id is taken, so the choice does not hang on the order in
        // which the documents arrive.
        std::optional<StaffModel> waiter;
        for (const DocumentSnapshot& doc : team.docs()) {
            StaffModel member = StaffModel::fromFirestore(doc.id(), doc.data().value_or(QVariantMap())).take();
            if (member.role == StaffRole::waiter && (!waiter || member.id < waiter->id))
                waiter = member;
        }
        QVERIFY(waiter);
        // The login is told to both the notifier and the shell's session, with the same record,
        // before anything is pressed. The session is read, changed and set again so that its other
        // fields stay as they were.
        shell.context.services().get<LoggedInStaffNotifier>().login(*waiter);
        ShellSession session = shell.sources.session();
        session.staff = *waiter;
        shell.sources.setSession(session);

        QVERIFY(shell.press([&] { return sidebar(shell, "My Profile"); }));
        QTRY_COMPARE_WITH_TIMEOUT(shell.router.location(), QStringLiteral("/my-attendance"), 10000);
        QVERIFY(shell.press([&] { return shell.named("shortcut/Shift"); }));
        auto* own = shell.pageAt<ShiftScheduleScreenModel>("/my-attendance/shift");
        QVERIFY(own && own->personalView());
        QCOMPARE(own->title(), QString("My Shift"));
        QCOMPARE(own->staffId(), waiter->id);
        // The button is expected to exist but be hidden, as the lookup's result is used directly.
        QVERIFY(!shell.named("addShiftButton")->isVisible());

        QVERIFY(shell.router.pop());
        QVERIFY(shell.press([&] { return shell.named("shortcut/Cash Register"); }));
        auto* reg = shell.pageAt<CashRegisterScreenModel>("/my-attendance/cash-register");
        QVERIFY(reg && reg->personal());
        QCOMPARE(reg->staffId(), waiter->id);
        // Which button is expected depends on the register found, so its lookup must be resolved
        // before hasRegister() is asked.
        QTRY_VERIFY_WITH_TIMEOUT(reg->resolved() && reg->status() == ScreenModel::Status::Ready, 10000);
        QCOMPARE(reg->staffName(), waiter->name);
        // Its buttons follow the rights on "/cash-register", which during a demo are all held.
        const QString button = reg->hasRegister() ? (reg->registerOpen() ? "cashInButton" : "openNewRegisterButton")
                                                  : "openRegisterButton";
        // No register gives "openRegisterButton", an open one "cashInButton", and one that is not
        // open "openNewRegisterButton".
        QQuickItem* shown = shell.named(button);
        QVERIFY(shown && shown->isVisible());
        QCOMPARE(shown->isEnabled(), reg->canCreate());
    }
};

// The window's items need a GUI application, which this main sets up. The moc include is required
// because the Q_OBJECT class is defined in a .cpp.
QTEST_MAIN(TestStaffRoutes)
#include "tst_staff_routes.moc"
