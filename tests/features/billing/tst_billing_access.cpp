/*
 * Loads the real billing page into a window and checks which part of it is visible for each state
 * of the user's rights and each window width. A test store supplies the signed-in user and member
 * record, showTill() wires that store into the QML engine and loads the page, and shows() looks up
 * items by object name. Rights arrive asynchronously, so the checks wait for the page's view-model
 * to report them as resolved, except in the state where they never do.
 */
#include "app/engine_services.h"
#include "core/design/app_fonts.h"
#include "features/billing/screens/billing_screen_model.h"
#include "features/permissions/permission_test_store.h"
#include "../../host/quick_items.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

namespace {

enum class Access { unresolved, denied, allowed };

}  // namespace

// Lets QVariant carry the enum, which addColumn and QFETCH need. The macro has to stand at global
// scope, hence outside the namespace.
Q_DECLARE_METATYPE(Access)

// "/billing" before its rights are known, without the view right and with it, on a phone, a
// tablet and a desktop window: only a progress indicator, then only the denial, then the till
// of the width.
class TestBillingAccess : public QObject
{
    Q_OBJECT

    // The till page in a window `width` wide, on the store's context.
    static void showTill(QQuickView& view, PermissionTestStore& store, int width)
    {
        QQmlEngine& engine = *view.engine();
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        store.context().attachTo(engine);
        new EngineServices(engine);
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(width, 800);
        // Comes after the engine set-up because the page is created here and resolves its imports
        // and context at once.
        view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/features/billing/screens/BillingScreen.qml")));
        view.show();
    }

    // A missing item and a hidden one both give false, so a negative check holds whether the page
    // hides a part or never creates it. isVisible() also takes hidden ancestors into account.
    static bool shows(QQuickView& view, const char* name)
    {
        const QQuickItem* item = view.rootObject()->findChild<QQuickItem*>(QString::fromLatin1(name));
        return item && item->isVisible();
    }

private slots:
    void initTestCase() { AppFonts::load(); }

    void accessStates_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<Access>("access");
        // One width for each window class, times three states, gives nine rows.
        for (const int width : {400, 800, 1280}) {
            QTest::newRow(qPrintable(QString("%1, unresolved").arg(width))) << width << Access::unresolved;
            QTest::newRow(qPrintable(QString("%1, no view right").arg(width))) << width << Access::denied;
            QTest::newRow(qPrintable(QString("%1, owner").arg(width))) << width << Access::allowed;
        }
    }
    void accessStates()
    {
        QFETCH(int, width);
        QFETCH(Access, access);
        PermissionTestStore store;
        // A staff member with a record but no granted view right is the denied case, and the
        // store's owner the allowed one. In the unresolved case nobody signs in, so there are no
        // rights to wait for.
        if (access == Access::denied) {
            store.signInToStore1("member1");
            store.context().providers().setKeys({"store1", "member1", 0});
            store.seed("users/store1/members/member1", memberRecord(StoreRole::staff).toFirestore());
        } else if (access == Access::allowed) {
            store.openStore1AsOwner();
        }
        // Declared after the store, so it is destroyed first and the page never outlives the data
        // it reads.
        QQuickView view;
        showTill(view, store, width);
        QVERIFY2(view.status() == QQuickView::Ready, qPrintable(view.errors().value(0).toString()));
        auto* till = view.rootObject()->property("till").value<BillingScreenModel*>();
        QVERIFY(till);
        if (access != Access::unresolved)
            QTRY_VERIFY(till->resolved());

        QCOMPARE(shows(view, "billingProgress"), access == Access::unresolved);
        QCOMPARE(shows(view, "billingDenied"), access == Access::denied);
        // The desktop layout starts at 1024, so 400 and 800 both use the item named "phoneTill"
        // and only 1280 activates the desktop one.
        const bool desktop = width >= 1024;
        QCOMPARE(shows(view, "phoneTill"), access == Access::allowed && !desktop);
        // The desktop item must exist in every row and is judged by its "active" property, which
        // is true only for an allowed user at desktop width.
        const QQuickItem* desktopTill = view.rootObject()->findChild<QQuickItem*>("desktopTill");
        QVERIFY(desktopTill);
        QCOMPARE(desktopTill->property("active").toBool(), access == Access::allowed && desktop);
        QVERIFY(!shows(view, "mobileCartBar"));
        QCOMPARE(buttonsSpellingIcons(view.contentItem()), QStringList());
        if (access == Access::denied) {
            QCOMPARE(view.rootObject()->findChild<QQuickItem*>("billingDenied")->property("message").toString(),
                     BillingScreenModel::deniedText());
            QVERIFY(BillingScreenModel::deniedText().startsWith("You do not have permission to view "));
            QVERIFY(shows(view, "permissionDeniedCard"));
        }
        // The checklist may be absent, so it is tested only when found; without access it must not
        // be allowed to appear.
        const QQuickItem* checklist = view.rootObject()->findChild<QQuickItem*>("onboardingChecklist");
        if (checklist && access != Access::allowed)
            QVERIFY(!checklist->property("allowed").toBool());
    }

    // A tap off the search field takes its keyboard focus away; a tap into it keeps it.
    void aTapDropsTheKeyboardFocus()
    {
        PermissionTestStore store;
        store.openStore1AsOwner();
        QQuickView view;
        showTill(view, store, 400);
        QVERIFY(view.status() == QQuickView::Ready);
        // Clicks and keyboard focus need a window that is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QQuickItem* field = view.rootObject()->findChild<QQuickItem*>("productSearch");
        QVERIFY(field);
        QTRY_VERIFY(field->isVisible());
        // mouseClick takes window coordinates, so the centre of the field is mapped from its own
        // coordinates to the scene.
        const QPoint inField = field->mapToScene(QPointF(field->width() / 2, field->height() / 2)).toPoint();
        QTest::mouseClick(&view, Qt::LeftButton, {}, inField);
        QTRY_VERIFY(field->hasActiveFocus());
        // The second tap guards against a handler that drops the focus on any tap, the field's own
        // included.
        QTest::mouseClick(&view, Qt::LeftButton, {}, inField);
        QVERIFY(field->hasActiveFocus());
        // Halfway across the 400-wide window and 20 above the bottom of its 800, well away from
        // the field.
        QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(200, 780));
        QTRY_VERIFY(!field->hasActiveFocus());
    }
};

QTEST_MAIN(TestBillingAccess)
#include "tst_billing_access.moc"
