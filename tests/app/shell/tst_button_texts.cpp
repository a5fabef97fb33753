// Button texts read as written: the Material style prints a plain button's text in capitals,
// so every screen's buttons go through the shared button that keeps the case.
#include "app/app_context_parts.h"
#include "support/fake_clock.h"
#include "support/memory_key_value_store.h"

#include <QFont>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QTest>

class TestButtonTexts : public QObject
{
    Q_OBJECT

    // The rendered button showing `text` under `root`, among items and popups alike.
    static QObject* buttonWithText(QObject* root, const QString& text)
    {
        QList<QObject*> objects = root->findChildren<QObject*>();
        objects.prepend(root);
        for (QObject* object : objects) {
            if (object->inherits("QQuickAbstractButton") && object->property("text").toString() == text)
                return object;
        }
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        QQuickStyle::setStyle("Material");
    }

    void buttonsKeepTheirTextsCase_data()
    {
        QTest::addColumn<QString>("qml");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("capitalization");

        const int asWritten = QFont::MixedCase;
        QTest::newRow("plain Material button (what the shared one mends)")
            << "import QtQuick.Controls.Material\nButton { text: \"Reset\" }" << "Reset" << int(QFont::AllUppercase);
        QTest::newRow("AppButton") << "import core.widgets\nAppButton { label: \"Sign In\" }" << "Sign In" << asWritten;
        QTest::newRow("EmptyState action")
            << "import core.widgets\nEmptyState { title: \"No items\"; actionLabel: \"Add Item\"; action: () => {} }"
            << "Add Item" << asWritten;
        QTest::newRow("ErrorState retry") << "import core.widgets\nErrorState { message: \"Failed\"; retry: () => {} }"
                                          << "Retry" << asWritten;
        QTest::newRow("demo banner reset") << "import features.auth\nDemoModeBanner {}" << "Reset" << asWritten;
        QTest::newRow("demo banner register") << "import features.auth\nDemoModeBanner {}" << "Register" << asWritten;
        QTest::newRow("demo exit dialog") << "import features.auth\nDemoModeBanner {}" << "Exit Demo" << asWritten;
        QTest::newRow("maintenance") << "import app\nMaintenanceScreen {}" << "↻  Try Again" << asWritten;
        // The info dialog is made at the first press.
        QTest::newRow("panel info close") << "import features.permissions\nPanelInfoButton { Component.onCompleted: clicked() }"
                                          << "Close" << asWritten;
    }
    void buttonsKeepTheirTextsCase()
    {
        QFETCH(QString, qml);
        QFETCH(QString, text);
        QFETCH(int, capitalization);

        FakeClock clock;
        MemoryKeyValueStore device;
        AppContext context({clock, device, {}});
        QQmlEngine engine;
        engine.addImportPath("qrc:/qt/qml");
        context.attachTo(engine);
        QQmlComponent component(&engine);
        component.setData(("import QtQuick\n" + qml).toUtf8(), QUrl("qrc:/button_texts.qml"));
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));

        QObject* button = buttonWithText(root.get(), text);
        QVERIFY2(button, qPrintable("no button reads " + text));
        QCOMPARE(int(button->property("font").value<QFont>().capitalization()), capitalization);
    }

    // A dialog over the window, as every screen's dialogs stand, takes the root page's accent and
    // theme and keeps its buttons' case, where the style alone gives pink and capitals.
    void dialogsTakeTheRootsColoursAndCase()
    {
        QQuickView view;
        view.engine()->addImportPath("qrc:/qt/qml");
        view.resize(600, 400);
        QQmlComponent component(view.engine());
        component.setData(QByteArray(
                          "import QtQuick\n"
                          "import QtQuick.Controls\n"
                          "import QtQuick.Controls.Material\n"
                          "import core.design\n"
                          "Page {\n"
                          "    id: root\n"
                          "    Material.accent: \"#008B50\"\n"
                          "    Material.theme: Material.Dark\n"
                          "    font.capitalization: Font.MixedCase\n"
                          "    WindowStyle { material: root.Material }\n"
                          "    property Dialog dialog: Dialog {\n"
                          "        parent: Overlay.overlay\n"
                          "        footer: DialogButtonBox { Button { objectName: \"dialogCancel\"; text: \"Cancel\" } }\n"
                          "    }\n"
                          "    readonly property color dialogAccent: dialog.Material.accent\n"
                          "    readonly property bool dialogDark: dialog.Material.theme === Material.Dark\n"
                          "}\n"),
                          QUrl("qrc:/window_style.qml"));
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        QObject* made = root.get();
        auto* page = qobject_cast<QQuickItem*>(made);
        page->setParentItem(view.contentItem());
        page->setSize(QSizeF(600, 400));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QObject* dialog = made->property("dialog").value<QObject*>();
        QMetaObject::invokeMethod(dialog, "open");
        QTRY_VERIFY(dialog->property("opened").toBool());
        QObject* cancel = made->findChild<QObject*>("dialogCancel");
        QVERIFY(cancel);
        QCOMPARE(cancel->property("font").value<QFont>().capitalization(), QFont::MixedCase);
        QTRY_COMPARE(made->property("dialogAccent").value<QColor>(), QColor("#008B50"));
        QCOMPARE(made->property("dialogDark").toBool(), true);
    }
};

QTEST_MAIN(TestButtonTexts)
#include "tst_button_texts.moc"
