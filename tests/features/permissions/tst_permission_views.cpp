/*
 * Loads small QML snippets built around the permission views and checks texts, widths and
 * visibility through properties of children found by object name. One engine serves the tests, and
 * initTestCase must give it the import path and the warning hook before the first load. Warnings
 * gather in m_warnings, which init empties and cleanup requires to be empty, so a view that looks
 * right but warns still fails.
 */
#include "domain/permissions/permission_panels.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <memory>

// The permission views load without warnings and show the texts they are given.
class TestPermissionViews : public QObject
{
    Q_OBJECT

    QQmlEngine m_engine;
    QList<QtMsgType> m_warnings;

    // Gives the caller ownership of the root item, or null after logging the reason when the QML
    // cannot be created. Callers check the result before using it.
    std::unique_ptr<QQuickItem> load(const QByteArray& qml)
    {
        QQmlComponent component(&m_engine);
        component.setData(qml, QUrl("qrc:/tests/PermissionViewsTest.qml"));
        std::unique_ptr<QObject> object(component.create());
        if (!object)
            qWarning("%s", qPrintable(component.errorString()));
        return std::unique_ptr<QQuickItem>(qobject_cast<QQuickItem*>(object.release()));
    }

    // Searches the whole object tree below root by objectName and returns null if nothing matches.
    template <typename T = QObject>
    static T* child(QObject* root, const QString& name)
    {
        return root->findChild<T*>(name);
    }

private slots:
    void initTestCase()
    {
        m_engine.addImportPath("qrc:/qt/qml");
        connect(&m_engine, &QQmlEngine::warnings, this, [this](const QList<QQmlError>& warnings) {
            for (const QQmlError& warning : warnings) {
                qWarning("%s", qPrintable(warning.toString()));
                m_warnings.append(warning.messageType());
            }
        });
    }

    void init() { m_warnings.clear(); }
    // Runs after each data row, so a warning is charged to the row that caused it.
    void cleanup() { QVERIFY(m_warnings.isEmpty()); }

    void deniedViewShowsTitleAndMessage_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("cardWidth");
        // The card stops growing at 460 on the wide page. On the narrow one it is the page width
        // less 32: 300 - 32 = 268.
        QTest::newRow("wide page") << 800 << 460;
        QTest::newRow("narrow page") << 300 << 268;
    }

    void deniedViewShowsTitleAndMessage()
    {
        QFETCH(int, width);
        QFETCH(int, cardWidth);
        auto view = load(QStringLiteral(R"(
            import QtQuick
            import features.permissions
            PermissionDeniedView {
                width: %1; height: 600
                message: PermissionCatalog.deniedViewMessage("/khata")
            })").arg(width).toUtf8());
        QVERIFY(view);
        QCOMPARE(child(view.get(), "permissionDeniedTitle")->property("text").toString(),
                 QString("You have no permission"));
        QCOMPARE(child(view.get(), "permissionDeniedMessage")->property("text").toString(),
                 QString("You do not have permission to view Khata Ledger."));
        QCOMPARE(child(view.get(), "permissionDeniedCard")->property("width").toInt(), cardWidth);
    }

    void infoButtonShowsScopesWhenNoDescription_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::newRow("billing") << "/billing" << "bills, bill_items, payments" << "POS Billing";
        // /combos has no panel of its own; it shows the texts of the panel it folds onto.
        QTest::newRow("products") << "/combos" << "Menu items, combos, daily specials and ingredients"
                                  << "Menu & Ingredient Management";
    }

    void infoButtonShowsScopesWhenNoDescription()
    {
        QFETCH(QString, route);
        QFETCH(QString, text);
        QFETCH(QString, title);
        // Declared before root so that it is destroyed after the item placed inside it.
        QQuickWindow window;
        auto root = load(QStringLiteral(R"(
            import QtQuick
            import QtQuick.Controls
            import features.permissions
            Item {
                width: 800; height: 600
                property string tip: info.ToolTip.text
                PanelInfoButton { id: info; panel: PermissionCatalog.panelForRoute("%1") }
            })").arg(route).toUtf8());
        QVERIFY(root);
        // A Qt Quick popup needs a window to open in. This sets the visual parent only; root still
        // owns the item.
        root->setParentItem(window.contentItem());
        const PermissionPanelDef* panel = PermissionPanels::panelForRoute(route);
        // The button is named after the panel's route, which for /combos differs from the route
        // asked for.
        QObject* button = child(root.get(), "permission-info-" + panel->route);
        QVERIFY(button);
        QCOMPARE(root->property("tip").toString(), text);
        // Emits the signal directly, so the window need not be shown or receive mouse input.
        QMetaObject::invokeMethod(button, "clicked");
        QObject* dialog = child(root.get(), "permissionInfoDialog");
        QVERIFY(dialog);
        // Opening and closing may involve a transition, so visibility is waited for.
        QTRY_VERIFY(dialog->property("visible").toBool());
        QCOMPARE(dialog->property("title").toString(), title);
        QCOMPARE(child(root.get(), "permissionInfoText")->property("text").toString(), text);
        QMetaObject::invokeMethod(child(root.get(), "permissionInfoClose"), "clicked");
        QTRY_VERIFY(!dialog->property("visible").toBool());
    }

    void modeCardSwitchesLayoutAt680_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        // The two widths sit on either side of the switch: 679 is still narrow, 680 is already
        // wide.
        QTest::newRow("narrow") << 679 << false;
        QTest::newRow("wide") << 680 << true;
    }

    void modeCardSwitchesLayoutAt680()
    {
        QFETCH(int, width);
        QFETCH(bool, wide);
        auto card = load(QStringLiteral(R"(
            import QtQuick
            import QtQuick.Controls
            import features.permissions
            PermissionModeCard {
                width: %1
                description: "Role defaults only."
                modeSelector: ComboBox { model: ["Role only", "Custom only", "Role + custom"] }
            })").arg(width).toUtf8());
        QVERIFY(card);
        QCOMPARE(card->property("wide").toBool(), wide);
        QCOMPARE(child(card.get(), "permissionModeDescription")->property("text").toString(),
                 QString("Role defaults only."));
        QCOMPARE(child(card.get(), "panelCountLabel")->property("text").toString(), QString("19 panels"));
        // Wide: the selector with its badge in a 330-pixel area beside the text; narrow: a
        // full-width row below it.
        const int rowWidth = child(card.get(), "permissionModeSelectorRow")->property("width").toInt();
        // The available width is the card's width without its padding, which is what a full-width
        // row can fill.
        const int contentWidth = card->property("availableWidth").toInt();
        QCOMPARE(rowWidth, wide ? 330 : contentWidth);
    }
};

// Needs the GUI application, unlike the other permission tests, because it creates a QQuickWindow
// and Quick items.
QTEST_MAIN(TestPermissionViews)
#include "tst_permission_views.moc"
