#include "quick_items.h"
#include "running_app.h"
#include "till_steps.h"

#include "app/app_context.h"
#include "core/modules/service_set.h"
#include "core/widgets/date_range_picker_model.h"
#include "features/staff/providers/logged_in_staff_notifier.h"
#include "features/staff/screens/cash_register_record_screen_model.h"
#include "features/staff/screens/cash_register_screen_model.h"
#include "features/staff/screens/staff_payroll_screen_model.h"
#include "features/staff/services/staff_service.h"
#include "router/router.h"
#include "support/database_test_support.h"

#include <QLocale>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

namespace {

// The shown item of that name, not one on a hidden page under the top one; waits for it
// unless told not to.
QQuickItem* onTop(QQuickView* view, const QString& name, bool wait = true)
{
    QQuickItem* found = nullptr;
    QTest::qWaitFor([&] {
        const std::function<QQuickItem*(QQuickItem*)> walk = [&](QQuickItem* item) -> QQuickItem* {
            if (!item->isVisible())
                return nullptr;
            if (item->objectName() == name)
                return item;
            for (QQuickItem* child : item->childItems())
                if (QQuickItem* hit = walk(child))
                    return hit;
            return nullptr;
        };
        found = walk(view->contentItem());
        return found != nullptr;
    }, wait ? 20000 : 0);
    return found;
}

}  // namespace

// The cash register and the own payroll in the running program's demo: the sidebar's "Cash
// Register" opens the overview, today's row a person's register, which closes through its
// dialog, and an earlier day's row its record; a PIN staff member's "My Profile" opens their
// attendance, whose "Payroll" chip shows their payments read-only.
class TestRegisterRoad : public QObject
{
    Q_OBJECT
private slots:
    void fromTheSidebar()
    {
        RunningApp app;
        QVERIFY(app.start({1280, 800}));
        QVERIFY(TillSteps::enterDemoTill(app, "productGrid"));
        QQuickView* view = app.view();

        TillSteps::click(shownItem(view, "sidebarLink/cash-register"));
        QTRY_COMPARE(app.router().location(), QStringLiteral("/cash-register"));
        QQuickItem* list = onTop(view, "registerList");
        QVERIFY(list);
        auto* overview = viewModelAbove<CashRegisterScreenModel>(list);
        QVERIFY(overview && !overview->personal());
        QTRY_COMPARE_WITH_TIMEOUT(overview->status(), ScreenModel::Status::Ready, 10000);
        QCOMPARE(overview->shownRegisters().size(), 7);
        QVERIFY(!findItem(view, "registerTodayButton")->isVisible());
        const RegisterRow first = overview->shownRegisters().first();
        QVERIFY(first.open);
        lingerForPicture("register overview");

        // Today's open register: that person's page, closed through its dialog.
        TillSteps::click(onTop(view, "registerRow0"));
        QQuickItem* closeButton = onTop(view, "closeRegisterButton");
        QVERIFY(closeButton);
        auto* register_ = viewModelAbove<CashRegisterScreenModel>(closeButton);
        QVERIFY(register_ && register_->personal());
        QCOMPARE(register_->staffName(), first.staffName);
        QTRY_VERIFY(register_->mayClose());
        lingerForPicture("register page");
        TillSteps::click(closeButton);
        QQuickItem* counted = onTop(view, "countedCash");
        QVERIFY(counted);
        counted->setProperty("text", "1000");
        TillSteps::click(onTop(view, "confirmCloseButton"));
        QTRY_VERIFY(!register_->registerOpen());
        QCOMPARE(register_->closeError(), QString());

        // An earlier day, chosen in the range picker: its row opens the register's record.
        TillSteps::click(shownItem(view, "sidebarLink/cash-register"));
        QTRY_VERIFY((list = onTop(view, "registerList")) && !viewModelAbove<CashRegisterScreenModel>(list)->personal());
        overview = viewModelAbove<CashRegisterScreenModel>(list);
        TillSteps::click(onTop(view, "registerRangeButton"));
        TillSteps::click(onTop(view, "rangeEdit"));
        const QString yesterday =
            QLocale(QLocale::English).toString(QDate::currentDate().addDays(-1), DateRangePickerModel::typedFormat);
        onTop(view, "rangeStartField")->setProperty("text", yesterday);
        onTop(view, "rangeEndField")->setProperty("text", yesterday);
        TillSteps::click(onTop(view, "rangeSave"));
        QTRY_VERIFY(!overview->todayOnly());
        QTRY_COMPARE_WITH_TIMEOUT(overview->status(), ScreenModel::Status::Ready, 10000);
        QVERIFY(onTop(view, "registerTodayButton"));
        QVERIFY(!overview->shownRegisters().first().open);
        TillSteps::click(onTop(view, "registerRow0"));
        QTRY_COMPARE(app.router().location(), QStringLiteral("/cash-register/record"));
        QQuickItem* name = onTop(view, "recordStaffName");
        QVERIFY(name);
        QCOMPARE(name->property("text").toString(), overview->shownRegisters().first().staffName);
        QVERIFY(onTop(view, "recordClosed"));
        lingerForPicture("register record");

        // A PIN staff member's own payroll, from their attendance page.
        AppContext* context = app.context();
        const std::optional<StaffModel> staff =
            awaitTask(context->services().get<const StaffService>().getStaff(QStringLiteral("staff_0001")));
        QVERIFY(staff);
        context->services().get<LoggedInStaffNotifier>().login(*staff);
        // A waiter may not see the register's record: the shell takes them to their start.
        QTRY_VERIFY_WITH_TIMEOUT(app.router().location() != QStringLiteral("/cash-register/record"), 10000);
        QTest::qWait(200);
        QQuickItem* profile = nullptr;
        QTRY_VERIFY((profile = sidebarEntry(view, "My Profile")));
        QMetaObject::invokeMethod(profile, "clicked");
        QTRY_COMPARE(app.router().location(), QStringLiteral("/my-attendance"));
        TillSteps::click(onTop(view, "shortcut/Payroll"));
        QTRY_COMPARE(app.router().location(), QStringLiteral("/my-attendance/payroll"));
        QQuickItem* title = onTop(view, "payrollTitle");
        QVERIFY(title);
        QCOMPARE(title->property("text").toString(), staff->name + " Payroll");
        auto* payroll = viewModelAbove<StaffPayrollScreenModel>(title);
        QVERIFY(payroll);
        QTRY_COMPARE_WITH_TIMEOUT(payroll->status(), ScreenModel::Status::Ready, 10000);
        QVERIFY(!payroll->canAdd() && !payroll->canEdit());
        QVERIFY(!findItem(view, "addSalaryButton")->isVisible());
        QVERIFY(!onTop(view, "editPaymentButton", false));
        lingerForPicture("payroll");
    }
};

QTEST_MAIN(TestRegisterRoad)
#include "tst_register_road.moc"
