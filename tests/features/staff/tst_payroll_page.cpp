/*
 * Opens the payroll screen for one staff member in a window and drives it by object name: a helper
 * finds an item in the scene, waits until it can take a press and raises its clicked signal, while
 * the screen's model is read directly for status and row counts. One test hands the page canAdd
 * and canEdit as true; the other leaves both out and expects the buttons to be gone.
 */
#include "features/staff/screens/staff_payroll_screen_model.h"
#include "support/page_window.h"
#include "support/scene_items.h"

#include <QQuickItem>
#include <QTest>

// The payroll page over the demo restaurant: the add dialog stays open on a figure it cannot
// read and closes once a salary with its advance is saved; a row's edit button opens the edit
// dialog for that payment; read-only, neither is offered.
class TestPayrollPage : public QObject
{
    Q_OBJECT

    DemoPageFixture m_page;

    static QQuickItem* named(PageWindow& window, const char* name)
    {
        return itemNamed(window.view.contentItem(), QString::fromLatin1(name));
    }
    // Presses the item once it is shown and takes presses (a dialog's once it has opened).
    static bool press(PageWindow& window, const char* name)
    {
        QQuickItem* item = nullptr;
        // The name is looked up again on each poll, since a dialog's items may not exist until it
        // opens. The assignment inside the condition leaves the found item for the call below.
        if (!QTest::qWaitFor([&] { return (item = named(window, name)) && item->isVisible() && item->isEnabled(); }, 5000))
            return false;
        // Raises the signal by name instead of sending a mouse event, so the item's position in
        // the window plays no part.
        return QMetaObject::invokeMethod(item, "clicked");
    }

private slots:
    void initTestCase() { m_page.initTestCase(); }
    void init() { m_page.init(); }
    void cleanup() { m_page.cleanup(); }

    void addingAndEditing()
    {
        PageWindow window(m_page.demo(), QUrl("qrc:/qt/qml/features/staff/screens/StaffPayrollScreen.qml"), {1000, 700},
                          {{"staffId", "staff_0002"}, {"staffName", "Meera"}, {"canAdd", true}, {"canEdit", true}});
        auto* model = window.model<StaffPayrollScreenModel>();
        QVERIFY(model);
        QTRY_COMPARE(model->status(), ScreenModel::Status::Ready);
        QCOMPARE(named(window, "payrollTitle")->property("text").toString(), QString("Meera Payroll"));
        const qsizetype before = model->shownRows().size();

        QVERIFY(press(window, "addSalaryButton"));
        QTRY_VERIFY(named(window, "salaryField") && named(window, "salaryField")->isVisible());
        named(window, "salaryField")->setProperty("text", "1,000");
        QVERIFY(press(window, "saveSalaryButton"));
        // A refused save gives no change to wait for, so a fixed pause lets a wrongly closed
        // dialog or an added row show itself.
        QTest::qWait(100);
        QVERIFY(named(window, "salaryField")->isVisible());
        QCOMPARE(model->shownRows().size(), before);

        named(window, "salaryField")->setProperty("text", "20000");
        named(window, "addAdvanceField")->setProperty("text", "5000");
        QVERIFY(press(window, "saveSalaryButton"));
        // Closing may destroy the field or merely hide it; either counts.
        QTRY_VERIFY(!named(window, "salaryField") || !named(window, "salaryField")->isVisible());
        // One save makes two rows, the salary of 20000 and the advance of 5000.
        QTRY_COMPARE(model->shownRows().size(), before + 2);

        QVERIFY(press(window, "editPaymentButton"));
        QTRY_VERIFY(named(window, "amountField") && named(window, "amountField")->isVisible());
        QVERIFY(!named(window, "amountField")->property("text").toString().isEmpty());
    }

    void readOnly()
    {
        PageWindow window(m_page.demo(), QUrl("qrc:/qt/qml/features/staff/screens/StaffPayrollScreen.qml"), {1000, 700},
                          {{"staffId", "staff_0002"}, {"staffName", "Meera"}});
        auto* model = window.model<StaffPayrollScreenModel>();
        QTRY_COMPARE(model->status(), ScreenModel::Status::Ready);
        // Without rows there would be no edit button to find, and the last check would pass for
        // nothing.
        QVERIFY(!model->shownRows().isEmpty());
        QVERIFY(!named(window, "addSalaryButton")->isVisible());
        QQuickItem* edit = named(window, "editPaymentButton");
        QVERIFY(!edit || !edit->isVisible());
    }
};

QTEST_MAIN(TestPayrollPage)
#include "tst_payroll_page.moc"
