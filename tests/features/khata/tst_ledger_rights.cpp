/*
 * Loads the customer's page or the side panel from QML in a real window and looks at the controls
 * a user would see. The table test seeds a staff member with custom rights, switches the store and
 * the providers' keys to that member, opens the surface at a size that selects its layout, and
 * waits for the ledger model to settle before it judges the control. That order matters, because a
 * control looked at too early shows the loading state and not the member's rights. The last test
 * opens the page as the owner at phone width and measures the delete dialog.
 */
#include "features/khata/screens/customer_ledger_model.h"
#include "features/permissions/permission_test_store.h"
#include "ledger_store.h"
#include "support/page_window.h"
#include "support/qml_warnings.h"

#include <QQuickItem>
#include <QTest>

namespace {

// The customer's page or the ledger's side panel on its own in a window, over the ledger store.
struct LedgerSurface : PageWindow
{
    // The customer id is fixed to "c1", the one seedCustomer writes, and component is a file name
    // within the screens folder of the resources.
    LedgerSurface(AppContext& context, const QString& component, QSize size)
        : PageWindow(context, QUrl(QStringLiteral("qrc:/qt/qml/features/khata/screens/") + component), size,
                     {{QStringLiteral("customerId"), QStringLiteral("c1")}})
    {
    }
};

// Asha, owing 500, as "users/store1/customers/c1".
void seedCustomer(LedgerStore& store)
{
    CustomerModel customer;
    customer.id = "c1";
    customer.name = "Asha";
    customer.phone = "9876543210";
    customer.balance = 500;
    // The time comes from the store's own clock and not the system's, so it agrees with what the
    // store's code takes as now.
    customer.createdAt = store.clock.now();
    store.seed("users/store1/customers/c1", customer.toFirestore());
}

}  // namespace

// Which control of the customer's page (wide and phone) and of the ledger's side panel a member
// of "/khata" gets for each set of rights, as drawn in the window: enabled, shown but disabled,
// or not there; and the delete question on a narrow phone. Each surface loads without a QML
// warning.
class TestLedgerRights : public QObject
{
    Q_OBJECT

    QmlWarningCheck m_warnings;

private slots:
    // Qt Test calls init and cleanup around each data row and not once per function, so the
    // warning check covers each opened surface separately.
    void initTestCase() { m_warnings.initTestCase(); }
    void init() { m_warnings.init(); }
    void cleanup() { m_warnings.cleanup(); }

    void eachControlFollowsItsRight_data()
    {
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<QString>("surface");
        QTest::addColumn<QString>("control");
        // The state must be exactly "enabled", "disabled" or "absent": the test compares only with
        // "absent" and "enabled", so another word would be taken as disabled.
        QTest::addColumn<QString>("state");
        const QStringList viewing{"view"};
        const QStringList all{"view", "create", "update", "delete"};
        // The customer's page, wide.
        QTest::newRow("page: content with view") << viewing << "page" << "customerWide" << "enabled";
        // This row and the next are two sides of one case: without view the denial takes the place
        // of the content.
        QTest::newRow("page: denied without view") << QStringList{} << "page" << "customerDenied" << "enabled";
        QTest::newRow("page: no content without view") << QStringList{} << "page" << "customerWide" << "absent";
        QTest::newRow("page: edit with update") << QStringList{"view", "update"} << "page" << "customerEdit" << "enabled";
        // Every right but update is granted, so the disabled state can come only from the missing
        // one.
        QTest::newRow("page: edit without update") << QStringList{"view", "create", "delete"} << "page" << "customerEdit" << "disabled";
        QTest::newRow("page: Udhaar with create") << QStringList{"view", "create"} << "page" << "udhaarButton" << "enabled";
        QTest::newRow("page: Udhaar without create") << QStringList{"view", "update", "delete"} << "page" << "udhaarButton" << "disabled";
        // Taking a payment goes by the update right, whereas giving Udhaar goes by create.
        QTest::newRow("page: Pay with update") << QStringList{"view", "update"} << "page" << "payButton" << "enabled";
        QTest::newRow("page: Pay without update") << QStringList{"view", "create", "delete"} << "page" << "payButton" << "disabled";
        // Even with all four rights the wide page has no delete control, so here the layout
        // decides and not the right.
        QTest::newRow("page: no delete when wide") << all << "page" << "phoneDelete" << "absent";
        // Link, Remind and the navigation ask for no right beyond view.
        QTest::newRow("page: Link with view alone") << viewing << "page" << "linkButton" << "enabled";
        QTest::newRow("page: Remind with view alone") << viewing << "page" << "remindButton" << "enabled";
        QTest::newRow("page: navigation with view alone") << viewing << "page" << "customerNav0" << "enabled";
        // The customer's page on a phone.
        QTest::newRow("phone: delete with delete") << QStringList{"view", "delete"} << "phone" << "phoneDelete" << "enabled";
        // Delete disappears when its right is missing, while edit, Udhaar and Pay stay in sight
        // but disabled.
        QTest::newRow("phone: no delete without it") << QStringList{"view", "create", "update"} << "phone" << "phoneDelete" << "absent";
        QTest::newRow("phone: call with view alone") << viewing << "phone" << "phoneCall" << "enabled";
        QTest::newRow("phone: Udhaar without create") << QStringList{"view", "update"} << "phone" << "udhaarButton" << "disabled";
        QTest::newRow("phone: Pay with update") << QStringList{"view", "update"} << "phone" << "payButton" << "enabled";
        // The ledger's side panel.
        QTest::newRow("panel: delete with delete") << QStringList{"view", "delete"} << "panel" << "panelDelete" << "enabled";
        // The panel keeps the same rule as the phone: no right to delete, no delete control.
        QTest::newRow("panel: no delete without it") << QStringList{"view", "create", "update"} << "panel" << "panelDelete" << "absent";
        QTest::newRow("panel: edit with update") << QStringList{"view", "update"} << "panel" << "panelEdit" << "enabled";
        QTest::newRow("panel: edit without update") << QStringList{"view", "create", "delete"} << "panel" << "panelEdit" << "disabled";
        QTest::newRow("panel: Give Udhaar with create") << QStringList{"view", "create"} << "panel" << "panelGiveUdhaar" << "enabled";
        QTest::newRow("panel: Give Udhaar without create") << QStringList{"view", "update", "delete"} << "panel" << "panelGiveUdhaar" << "disabled";
        QTest::newRow("panel: Receive Pay with update") << QStringList{"view", "update"} << "panel" << "panelReceivePay" << "enabled";
        QTest::newRow("panel: Receive Pay without update") << QStringList{"view", "create", "delete"} << "panel" << "panelReceivePay" << "disabled";
        QTest::newRow("panel: WhatsApp with view alone") << viewing << "panel" << "panelWhatsApp" << "enabled";
        QTest::newRow("panel: Call with view alone") << viewing << "panel" << "panelCall" << "enabled";
    }
    void eachControlFollowsItsRight()
    {
        QFETCH(QStringList, actions);
        QFETCH(QString, surface);
        QFETCH(QString, control);
        QFETCH(QString, state);
        LedgerStore store;
        store.start();
        seedCustomer(store);
        StoreMember member = memberRecord(StoreRole::staff);
        // With customOnly the map below is all the member gets. The rows with an empty list rely
        // on it, as they expect even a staff member to be denied the page.
        member.permissionMode = PermissionMode::customOnly;
        member.permissions = PermissionMap{{"/khata", actions}};
        store.seed("users/store1/members/member1", member.toFirestore());
        // The uid has to match the id of the member document just seeded and the user in the keys
        // below, or the rights would be looked up for somebody else.
        store.user.uid = "member1";
        // The keys change before the window opens, so the page starts with this member. The demo
        // generation is handed back as it stands.
        store.context->providers().setKeys({"store1", "member1", store.context->providers().demoGeneration()});

        const bool panel = surface == "panel";
        // "page" and "phone" load the same file and differ only in width: 1280 gives the wide
        // layout and 599 the phone's. The panel has a file of its own and is opened 420 wide.
        LedgerSurface shown(*store.context, panel ? "CustomerDetailPanel.qml" : "CustomerDetailScreen.qml",
                            QSize(surface == "phone" ? 599 : panel ? 420 : 1280, 800));
        auto* ledger = shown.model<CustomerLedgerModel>();
        QVERIFY(ledger);
        // The rights, the status and canView have to settle first. Otherwise an "absent" row could
        // pass at once on a page that has not drawn its controls yet.
        QTRY_VERIFY(ledger->resolved());
        QTRY_COMPARE(ledger->status(), ScreenModel::Status::Ready);
        QTRY_COMPARE(ledger->canView(), actions.contains("view"));
        if (state == "absent") {
            // The test ends here, since there is no visible control whose enabled state could be
            // compared.
            QTRY_VERIFY(!shown.shows(control));
            return;
        }
        QTRY_VERIFY(shown.shows(control));
        QCOMPARE(shown.item(control)->isEnabled(), state == "enabled");
    }

    // On a narrow phone the delete question opens within the window.
    void theDeleteQuestionFitsANarrowPhone()
    {
        LedgerStore store;
        store.start();
        seedCustomer(store);
        // No member document is seeded for owner1, and the delete button is still expected to be
        // enabled.
        store.context->providers().setKeys({"store1", "owner1", store.context->providers().demoGeneration()});
        LedgerSurface shown(*store.context, "CustomerDetailScreen.qml", QSize(360, 740));
        auto* ledger = shown.model<CustomerLedgerModel>();
        QVERIFY(ledger);
        QTRY_COMPARE(ledger->status(), ScreenModel::Status::Ready);
        // shows comes first in the condition, so item is asked for the button only once it is
        // there.
        QTRY_VERIFY(shown.shows("phoneDelete") && shown.item("phoneDelete")->isEnabled());
        // Emitting the button's clicked signal presses it without depending on where it lies in
        // the window.
        QMetaObject::invokeMethod(shown.item("phoneDelete"), "clicked");
        // The dialog is found by its object name and read through properties, so the test needs no
        // C++ type for it.
        QObject* question = shown.view.rootObject()->findChild<QObject*>("deleteCustomerDialog");
        QVERIFY(question);
        QTRY_VERIFY(question->property("opened").toBool());
        // The dialog has to leave 32 of the window's width free: 328 of 360.
        QCOMPARE(question->property("width").toReal(), 360.0 - 32);
    }
};

// The surfaces are drawn in windows, so this test needs a GUI application and not the guiless
// main.
QTEST_MAIN(TestLedgerRights)
#include "tst_ledger_rights.moc"
