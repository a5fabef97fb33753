// The shared card, dialog, switch, text field, chip, outlined button and snack bar in the light
// and the dark theme: each draws with the theme's own colours, corners and shadow, a page's own snack-bar message
// too, and the switch follows the primary colour when it changes.
#include "core/services/snack_bar_messenger.h"
#include "core/widgets/snack_bar_host.h"
#include "support/qml_warnings.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

namespace shared_components {

// Ids can't be reached from C++, so the page exposes each part as a property alias, and
// setPrimary() passes a colour on to AppColors. `bar` is fed by the host, while `pageBar` has none
// and is shown by calling it directly.
const char* pageSource = R"(
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import core.design
import core.widgets
Item {
    id: page
    property bool dark: false
    width: 800; height: 600
    Material.theme: dark ? Material.Dark : Material.Light
    property alias card: card
    property alias dialog: dialog
    property alias on: on
    property alias off: off
    property alias field: field
    property alias host: host
    property alias bar: bar
    property alias pageBar: pageBar
    property alias chosen: chosen
    property alias other: other
    property alias outlined: outlined
    function setPrimary(hex) { AppColors.updatePrimary(hex) }
    Column {
        AppCard { id: card; width: 200; height: 80 }
        AppSwitch { id: on; checked: true; text: "On" }
        AppSwitch { id: off; text: "Off" }
        AppTextField { id: field; width: 200; label: "Name" }
        AppChip { id: chosen; label: "Inter"; selected: true }
        AppChip { id: other; label: "Lato" }
        AppOutlinedButton { id: outlined; text: "Secondary" }
    }
    AppDialog { id: dialog; Material.theme: page.Material.theme; title: "Delete?"; standardButtons: Dialog.Ok | Dialog.Cancel; width: 300 }
    SnackBarHost { id: host }
    SnackBar { id: bar; host: host; width: 300; anchors.bottom: parent.bottom; anchors.bottomMargin: 16 }
    SnackBar { id: pageBar; width: 300; anchors.top: parent.top }
}
)";

// Depth-first search of the visual tree, the root included, giving the first match or null. It
// follows childItems() because parts of a control may have no QObject parent within it. The root
// itself must not be null.
QQuickItem* named(QQuickItem* root, const char* name)
{
    if (root->objectName() == QLatin1String(name))
        return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = named(child, name))
            return found;
    return nullptr;
}

// A missing item gives an invalid colour instead of a crash. Its rgba() reads as opaque black,
// which no check here expects, so the comparison then fails as it should.
QColor colorOf(QObject* object, const char* property = "color")
{
    return object ? object->property(property).value<QColor>() : QColor();
}

// fromRgb() ignores the alpha byte of `rgb` and gives an opaque colour, so only `alpha` counts.
// With 0.4 the 8-bit alpha is 102, with 0.15 it is 38.
QColor withAlpha(QRgb rgb, double alpha)
{
    QColor color = QColor::fromRgb(rgb);
    color.setAlphaF(alpha);
    return color;
}

// Colours compared as 8-bit channels: QML hands alphas back rounded to them.
bool same(const QColor& a, const QColor& b)
{
    // The == of QColor compares 16-bit channels, where a rounded alpha would differ from the exact
    // one.
    return a.rgba() == b.rgba();
}

}

using shared_components::colorOf;
using shared_components::named;
using shared_components::same;
using shared_components::withAlpha;

class TestSharedComponents : public QObject
{
    Q_OBJECT

    QmlWarningCheck m_warnings;
    // Owns the engine and, once show() has set the content, the page as well; m_page is then a
    // plain pointer that is no longer valid after a reset.
    std::unique_ptr<QQuickView> m_view;
    QQuickItem* m_page = nullptr;

    // Gives null for an alias that isn't a QQuickItem. The dialog is a popup, not an item, so it
    // has to be read through object().
    QQuickItem* part(const char* name) const { return m_page->property(name).value<QQuickItem*>(); }
    QObject* object(const char* name) const { return m_page->property(name).value<QObject*>(); }

    // Builds a fresh engine, page and window for each call. The import path has to be in place
    // before the source is compiled, or the core modules aren't found.
    void show(bool dark)
    {
        m_view = std::make_unique<QQuickView>();
        m_view->engine()->addImportPath("qrc:/qt/qml");
        QQmlComponent component(m_view->engine());
        // The source comes from memory; the URL gives it a base for relative names and a place to
        // show in error messages.
        component.setData(shared_components::pageSource, QUrl("qrc:/tests/SharedComponentsPage.qml"));
        m_page = qobject_cast<QQuickItem*>(component.create());
        QVERIFY2(m_page, qPrintable(component.errorString()));
        m_page->setProperty("dark", dark);
        // The item exists already, so there is no source URL or component to hand over. The local
        // component may go at the end of this method, as the page doesn't depend on it.
        m_view->setContent(QUrl(), nullptr, m_page);
        m_view->resize(800, 600);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    }

private slots:
    void initTestCase() { m_warnings.initTestCase(); }
    void init() { m_warnings.init(); }
    void cleanup()
    {
        // The page goes before the warnings' own cleanup, so that warnings raised while it is torn
        // down still come in time.
        m_view.reset();
        m_page = nullptr;
        m_warnings.cleanup();
    }

    // Values are 0xAARRGGBB. In the light row `text` and `snackBar` are the same 0xFF1E293B, so
    // only the dark row can tell a mix-up of those two.
    void eachComponentTakesTheThemesValues_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QRgb>("surface");
        QTest::addColumn<QRgb>("muted");
        QTest::addColumn<QRgb>("border");
        QTest::addColumn<QRgb>("inputFill");
        QTest::addColumn<QRgb>("snackBar");
        QTest::addColumn<double>("shadowAlpha");
        QTest::addColumn<QRgb>("text");
        QTest::newRow("light") << false << QRgb(0xFFFFFFFF) << QRgb(0xFF64748B) << QRgb(0xFFE2E8F0) << QRgb(0xFFF1F5F9)
                               << QRgb(0xFF1E293B) << 0.08 << QRgb(0xFF1E293B);
        QTest::newRow("dark") << true << QRgb(0xFF1E293B) << QRgb(0xFFCBD5E1) << QRgb(0xFF475569) << QRgb(0xFF253248)
                              << QRgb(0xFF334155) << 0.30 << QRgb(0xFFF8FAFC);
    }
    void eachComponentTakesTheThemesValues()
    {
        QFETCH(bool, dark);
        QFETCH(QRgb, surface);
        QFETCH(QRgb, muted);
        QFETCH(QRgb, border);
        QFETCH(QRgb, inputFill);
        QFETCH(QRgb, snackBar);
        QFETCH(double, shadowAlpha);
        QFETCH(QRgb, text);
        show(dark);
        // Not a column of the table, because the primary colour is the same in both themes.
        const QColor primary = QColor::fromRgb(0xFF10B981);

        // The card: surface, corners of 12, the theme's card shadow two pixels down.
        QQuickItem* face = named(part("card"), "cardFace");
        QVERIFY(face);
        QVERIFY(same(colorOf(face), QColor::fromRgb(surface)));
        QCOMPARE(face->property("radius").toReal(), 12.0);
        // The shadow is a QML object value, which is read here as a map by key.
        const QVariantMap shadow = part("card")->property("shadow").toMap();
        // Black in both themes, only the strength differs: 0.08 gives an 8-bit alpha of 20.
        QVERIFY(same(shadow.value("color").value<QColor>(), withAlpha(0xFF000000, shadowAlpha)));
        QCOMPARE(shadow.value("offsetY").toInt(), 2);

        // The dialog: surface, corners of 16; its title and buttons lie on that face.
        QObject* dialog = object("dialog");
        QMetaObject::invokeMethod(dialog, "open");
        // `opened` turns true only when the enter transition has ended, so it is waited for.
        QTRY_VERIFY(dialog->property("opened").toBool());
        auto* dialogFace = dialog->property("background").value<QQuickItem*>();
        QVERIFY(same(colorOf(dialogFace), QColor::fromRgb(surface)));
        QCOMPARE(dialogFace->property("radius").toReal(), 16.0);
        auto* header = dialog->property("header").value<QQuickItem*>();
        // A header without a background lets the dialog's face show through, rounded corners
        // included.
        QVERIFY(header && !header->property("background").value<QQuickItem*>());
        auto* footer = dialog->property("footer").value<QQuickItem*>();
        QVERIFY(footer && footer->isVisible());
        // The footer does have a background, but not a rectangle, which would lay a flat colour
        // over the lower corners of the face.
        QVERIFY(!footer->property("background").value<QQuickItem*>()->inherits("QQuickRectangle"));

        // The switches: thumb primary and track primary at 40 % when on, muted and border off.
        QVERIFY(same(colorOf(named(part("on"), "switchThumb")), primary));
        QVERIFY(same(colorOf(named(part("on"), "switchTrack")), withAlpha(primary.rgb(), 0.4)));
        QVERIFY(same(colorOf(named(part("off"), "switchThumb")), QColor::fromRgb(muted)));
        QVERIFY(same(colorOf(named(part("off"), "switchTrack")), QColor::fromRgb(border)));

        // The text field: filled, corners of 10, a faint border-coloured outline while idle.
        auto* fieldBackground = part("field")->property("field").value<QQuickItem*>()->property("background").value<QQuickItem*>();
        QVERIFY(same(colorOf(fieldBackground), QColor::fromRgb(inputFill)));
        QCOMPARE(fieldBackground->property("radius").toReal(), 10.0);
        // `border` is a grouped property whose type isn't public, so it is read as a plain
        // QObject.
        const QColor outline = fieldBackground->property("border").value<QObject*>()->property("color").value<QColor>();
        QVERIFY(same(outline, withAlpha(border, 0.3)));

        // The chips: the surface with a border-coloured outline and corners of 8, the chosen one
        // tinted with the primary at 15 %; both labels in the text colour.
        QVERIFY(same(colorOf(part("other")), QColor::fromRgb(surface)));
        QVERIFY(same(colorOf(part("chosen")), withAlpha(primary.rgb(), 0.15)));
        // Outline, corners and label are the same for both chips; being selected changes the fill
        // alone.
        for (const char* chip : {"chosen", "other"}) {
            QCOMPARE(part(chip)->property("radius").toReal(), 8.0);
            QVERIFY(same(part(chip)->property("border").value<QObject*>()->property("color").value<QColor>(),
                         QColor::fromRgb(border)));
            QVERIFY(same(colorOf(named(part(chip), "chipLabel")), QColor::fromRgb(text)));
        }

        // The outlined button: the text colour on a border-coloured outline with corners of 10.
        auto* outlinedFace = part("outlined")->property("background").value<QQuickItem*>();
        // Shows that the button paints its own face and not the default background of the style.
        QCOMPARE(outlinedFace->objectName(), QStringLiteral("outlinedButtonFace"));
        QCOMPARE(outlinedFace->property("radius").toReal(), 10.0);
        QVERIFY(same(outlinedFace->property("border").value<QObject*>()->property("color").value<QColor>(),
                     QColor::fromRgb(border)));
        QVERIFY(same(colorOf(part("outlined")->property("contentItem").value<QQuickItem*>()), QColor::fromRgb(text)));

        // The snack bar: a plain message on the theme's snack-bar colour, a toned one in its tone,
        // white text, corners of 8.
        auto* host = qobject_cast<SnackBarHost*>(object("host"));
        QVERIFY(host);
        QQuickItem* bar = part("bar");
        // A bar is hidden until its first message, so the wait below can't pass on its initial
        // state.
        QVERIFY(!bar->isVisible());
        host->showSnackBar(SnackBarMessage{QStringLiteral("Saved")});
        QTRY_VERIFY(bar->isVisible());
        QVERIFY(same(colorOf(bar), QColor::fromRgb(snackBar)));
        QCOMPARE(bar->property("radius").toReal(), 8.0);
        QVERIFY(same(colorOf(named(bar, "snackBarText")), Qt::white));
        SnackBarMessage failed{QStringLiteral("Failed")};
        failed.tone = SnackBarTone::error;
        host->showSnackBar(failed);
        // No wait here: the second message takes the place of the first at once and isn't queued
        // behind it.
        QVERIFY(same(colorOf(bar), QColor::fromRgb(0xFFEF4444)));

        // A page's own message, without a host: the theme's colour unless it names one.
        QQuickItem* pageBar = part("pageBar");
        QVERIFY(!pageBar->isVisible());
        // A QML function called by name takes each argument as a QVariant, and the number must
        // match. The third is the colour; an invalid variant leaves the choice to the theme.
        QMetaObject::invokeMethod(pageBar, "show", Q_ARG(QVariant, QStringLiteral("Syncing...")), Q_ARG(QVariant, 10000),
                                  Q_ARG(QVariant, QVariant()), Q_ARG(QVariant, QVariant()), Q_ARG(QVariant, true));
        QVERIFY(pageBar->isVisible());
        QVERIFY(same(colorOf(pageBar), QColor::fromRgb(snackBar)));
        QCOMPARE(named(pageBar, "snackBarText")->property("text").toString(), QStringLiteral("Syncing..."));
        // Replaces the message that is still showing. This time a colour is named, and it wins
        // over the theme's.
        QMetaObject::invokeMethod(pageBar, "show", Q_ARG(QVariant, QStringLiteral("Synced")), Q_ARG(QVariant, 3000),
                                  Q_ARG(QVariant, QStringLiteral("#16A34A")), Q_ARG(QVariant, QVariant()), Q_ARG(QVariant, false));
        QVERIFY(same(colorOf(pageBar), QColor::fromRgb(0xFF16A34A)));
    }

    // A new primary colour reaches a switch already shown.
    void theSwitchFollowsThePrimaryColour()
    {
        // One theme is enough, since the primary colour doesn't depend on it.
        show(false);
        QMetaObject::invokeMethod(m_page, "setPrimary", Q_ARG(QVariant, QStringLiteral("#3B82F6")));
        // Read straight after the call, so the bindings must have updated within it; a colour
        // animation on the thumb or the track would make these checks fail.
        QVERIFY(same(colorOf(named(part("on"), "switchThumb")), QColor::fromRgb(0xFF3B82F6)));
        QVERIFY(same(colorOf(named(part("on"), "switchTrack")), withAlpha(0xFF3B82F6, 0.4)));
    }
};

// Real windows are shown, so this needs the GUI application object and not the guiless one.
QTEST_MAIN(TestSharedComponents)
#include "tst_shared_components.moc"
