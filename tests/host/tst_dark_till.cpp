/*
 * Measures in the running program whether texts are readable on what lies behind them, and whether
 * a popup shades the page in the expected colour. For texts, backdropOf and inkOf supply the two
 * colours that checkContrast compares; for popups, shaded predicts a pixel and near compares it
 * with a grabbed one. The three tests begin alike: openDarkTill brings up the till in the wanted
 * theme, the cart is emptied, and a click on the grid's current product gives the cart texts and
 * sheets a line to show.
 */
#include "quick_items.h"
#include "running_app.h"
#include "till_steps.h"

#include "features/billing/providers/cart_provider.h"
#include "features/settings/providers/theme_provider.h"
#include "core/modules/service_set.h"

#include <QColor>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickView>
#include <QStandardPaths>
#include <QTest>
#include <algorithm>
#include <cmath>

namespace {

// The least contrast a text keeps against what it is drawn on (the large-text minimum).
constexpr double minimumContrast = 3.0;

// Undoes the sRGB curve for one channel from 0 to 1, as luminance has to be summed from linear
// light: 0.5 becomes about 0.214.
double linear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& c)
{
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

// The order of the colours doesn't matter, because the lighter one always goes on top of the
// fraction. Black and white give 1.05 / 0.05 = 21, and two equal colours give 1.
double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Accepts null and answers false, so a caller can pass on a property that held no item. The item's
// opacity and its colour's alpha are tested separately, since either one can let the surface below
// show through.
bool opaqueRectangle(QQuickItem* item)
{
    return item && item->inherits("QQuickRectangle") && item->isVisible() && item->opacity() > 0.99
           && item->property("color").value<QColor>().alphaF() > 0.99;
}

// The colour of the nearest opaque surface under the item: an ancestor rectangle or an
// ancestor control's background.
QColor backdropOf(QQuickItem* item)
{
    for (QQuickItem* up = item->parentItem(); up; up = up->parentItem()) {
        if (opaqueRectangle(up))
            return up->property("color").value<QColor>();
        // An ancestor without a `background` property yields a null pointer here, and the climb
        // goes on.
        const auto background = up->property("background").value<QQuickItem*>();
        if (opaqueRectangle(background))
            return background->property("color").value<QColor>();
    }
    // The default QColor is invalid, which checkContrast reports as a text that sits on no
    // surface.
    return {};
}

// The text's colour as drawn over its backdrop.
QColor inkOf(QQuickItem* text, const QColor& backdrop)
{
    const QColor c = text->property("color").value<QColor>();
    // Colour alpha and item opacity multiply: white text with alpha 0.8 and opacity 0.5 covers
    // 0.4, so over black it counts as a grey of 0.4.
    const double a = c.alphaF() * text->opacity();
    return QColor::fromRgbF(c.redF() * a + backdrop.redF() * (1 - a), c.greenF() * a + backdrop.greenF() * (1 - a),
                            c.blueF() * a + backdrop.blueF() * (1 - a));
}

// Missing, hidden and empty texts fail before anything is measured. A failure leaves this function
// only, so a caller's loop goes on to the remaining names and one run can report several texts.
void checkContrast(QQuickItem* text, const QString& name)
{
    QVERIFY2(text && text->isVisible(), qPrintable(name + " is not shown"));
    QVERIFY2(!text->property("text").toString().isEmpty(), qPrintable(name + " is empty"));
    const QColor backdrop = backdropOf(text);
    QVERIFY2(backdrop.isValid(), qPrintable(name + " sits on no surface"));
    const QColor ink = inkOf(text, backdrop);
    const double ratio = contrast(ink, backdrop);
    QVERIFY2(ratio >= minimumContrast, qPrintable(QStringLiteral("%1: %2 on %3, contrast %4")
                                                      .arg(name, ink.name(), backdrop.name())
                                                      .arg(ratio, 0, 'f', 2)));
}

bool namedShown(QQuickView* view, const QString& name)
{
    QQuickItem* item = findItem(view, name);
    return item && item->isVisible();
}

// The real program in the demo restaurant's till at that size, switched to the dark (or the
// light) theme there.
bool openDarkTill(RunningApp& app, QSize size, const QString& gridName, bool darkMode = true)
{
    if (!app.start(size))
        return false;
    if (!TillSteps::enterDemoTill(app, gridName))
        return false;
    // The theme is switched after the till is open, so the wait below also proves that a live page
    // follows the setting.
    app.context()->providers().watch<ThemeSettingsNotifier>()->setDarkMode(darkMode);
    QQuickItem* root = findItem(app.view(), "nurvApp");
    const auto dark = [root] {
        // Material.theme is an attached property, so it is read by evaluating QML in the root's
        // own context.
        return QQmlExpression(qmlContext(root), root, QStringLiteral("Material.theme === Material.Dark"))
            .evaluate()
            .toBool();
    };
    // `root` is tested first because the lambda uses it unchecked; without a root item the result
    // is false.
    return root && QTest::qWaitFor([&] { return dark() == darkMode; }, 5000);
}

// A popup of the running program by its object name (popups are not in the visual tree).
QObject* popupNamed(QQuickView* view, const QString& name)
{
    // Searches the view's QObject children first, then those of the root item, and gives null when
    // neither has the name.
    if (QObject* found = view->findChild<QObject*>(name))
        return found;
    return view->rootObject() ? view->rootObject()->findChild<QObject*>(name) : nullptr;
}

// `opened` turns true when the enter transition is over, which is later than `visible`.
bool popupOpened(QQuickView* view, const QString& name)
{
    QObject* popup = popupNamed(view, name);
    return popup && popup->property("opened").toBool();
}

// `shade` laid over `under`.
QColor shaded(QColor shade, QColor under)
{
    // Mixes each channel by the shade's alpha. The dark shade 0xB3020617 has alpha 179 / 255,
    // about 0.70, so over white it gives 77, 80, 92.
    const double a = shade.alphaF();
    const auto over = [a](int s, int u) { return qRound(s * a + u * (1 - a)); };
    return QColor(over(shade.red(), under.red()), over(shade.green(), under.green()), over(shade.blue(), under.blue()));
}

// Allows three steps per channel for rounding in the rendering: 77 matches 80 but not 81.
bool near(QColor a, QColor b)
{
    return qAbs(a.red() - b.red()) <= 3 && qAbs(a.green() - b.green()) <= 3 && qAbs(a.blue() - b.blue()) <= 3;
}

}  // namespace

// In the dark theme the till's texts stand out from the surfaces they are drawn on: product
// cards, the cart panel, the cart bar and the sheets.
class TestDarkTill : public QObject
{
    Q_OBJECT
private slots:
    // Sends QStandardPaths to its test locations before a RunningApp exists, which keeps the
    // user's own settings and data out of the run.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void tillTextsStandOut_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("grid");
        // The first name in each list is also the one the test waits for after the click, so it
        // has to be a text that shows the cart has been filled.
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("desktop") << QSize(1280, 800) << "productGrid"
                                 << QStringList{"cartItemCount", "lineName", "lineTotal", "totalText"};
        QTest::newRow("tablet") << QSize(800, 1280) << "billingProductGrid"
                                << QStringList{"cartPanelTitle", "cartPanelTotal"};
        QTest::newRow("phone") << QSize(400, 800) << "billingProductGrid"
                               << QStringList{"cartBarCount", "cartBarTotal"};
    }

    // The first product's name and price, and with it in the cart, the cart's texts.
    void tillTextsStandOut()
    {
        QFETCH(QSize, size);
        QFETCH(QString, grid);
        QFETCH(QStringList, texts);
        RunningApp app;
        QVERIFY(openDarkTill(app, size, grid));
        QQuickView* view = app.view();
        app.context()->services().get<CartNotifier>().clearCart();
        // The grid's `currentItem` serves as the product card; findIn then looks for the name and
        // price inside that card alone.
        QQuickItem* card = findItem(view, grid)->property("currentItem").value<QQuickItem*>();
        QMetaObject::invokeMethod(card, "clicked");
        QTRY_VERIFY(namedShown(view, texts.first()));

        checkContrast(findIn(card, "cardName"), "cardName");
        checkContrast(findIn(card, "cardPrice"), "cardPrice");
        for (const QString& name : texts)
            checkContrast(findItem(view, name), name);
    }

    // The phone's cart sheet and payment sheet.
    void phoneSheetsStandOut()
    {
        RunningApp app;
        QVERIFY(openDarkTill(app, {400, 800}, "billingProductGrid"));
        QQuickView* view = app.view();
        app.context()->services().get<CartNotifier>().clearCart();
        QMetaObject::invokeMethod(findItem(view, "billingProductGrid")->property("currentItem").value<QQuickItem*>(),
                                  "clicked");
        QTRY_VERIFY(namedShown(view, "mobileCartBar"));

        QMetaObject::invokeMethod(findItem(view, "cartBarOpen"), "clicked");
        QTRY_VERIFY(namedShown(view, "cartSheetPay"));
        for (const char* name : {"cartSheetTitle", "cartSheetTotal"})
            checkContrast(findItem(view, name), name);
        // The line's object name ends in the product id. The cart was emptied before the click, so
        // the first item is the clicked product.
        const QString productId = app.context()->services().get<CartNotifier>().value().items.first().productId;
        checkContrast(findItem(view, "lineTotal_" + productId), "lineTotal");

        QMetaObject::invokeMethod(findItem(view, "cartSheetPay"), "clicked");
        QTRY_VERIFY(namedShown(view, "paymentTitle"));
        // The title can be visible before the total is filled in, and checkContrast fails at once
        // on an empty text.
        QTRY_VERIFY(!findItem(view, "paymentTotal")->property("text").toString().isEmpty());
        for (const char* name : {"paymentTitle", "paymentTotal"})
            checkContrast(findItem(view, name), name);
    }

    // The shade a sheet or dialog lays over the page: dark in the dark theme (Material's own is
    // near white there), Material's grey in the light one.
    void theShadeBehindASheetFollowsTheTheme_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("popup");
        QTest::newRow("payment sheet, dark") << true << "paymentModal";
        QTest::newRow("payment sheet, light") << false << "paymentModal";
        QTest::newRow("bill complete, dark") << true << "billCompleteDialog";
        QTest::newRow("sign out, dark") << true << "signOutDialog";
    }
    void theShadeBehindASheetFollowsTheTheme()
    {
        QFETCH(bool, dark);
        QFETCH(QString, popup);
        RunningApp app;
        QVERIFY(openDarkTill(app, {400, 800}, "billingProductGrid", dark));
        QQuickView* view = app.view();
        app.context()->services().get<CartNotifier>().clearCart();
        QMetaObject::invokeMethod(findItem(view, "billingProductGrid")->property("currentItem").value<QQuickItem*>(),
                                  "clicked");
        QTRY_VERIFY(namedShown(view, "mobileCartBar"));
        // Taken before a popup opens, as the expected colour is computed from the bare page. The
        // pixel near the corner has to stay clear of the sheet or dialog itself.
        const QColor under = view->grabWindow().pixelColor(4, 4);

        if (popup == "signOutDialog") {
            // Signing out needs no payment, so the dialog is asked for directly on the app bar's
            // parent; the other cases go through the pay button.
            QMetaObject::invokeMethod(findItem(view, "phoneAppBar")->parentItem(), "showLogoutDialog");
        } else {
            QMetaObject::invokeMethod(findItem(view, "payButton"), "clicked");
            QTRY_VERIFY(popupOpened(view, "paymentModal"));
            if (popup == "billCompleteDialog") {
                QMetaObject::invokeMethod(findItem(view, "method_cash"), "clicked");
                QTRY_VERIFY(findItem(view, "completeBill")->isEnabled());
                QMetaObject::invokeMethod(findItem(view, "completeBill"), "clicked");
                QTRY_VERIFY_WITH_TIMEOUT(popupOpened(view, popup), 20000);
                // Two shades would stack: over white the red channel is 77 under one dark layer
                // but 24 under two. The payment sheet therefore has to be gone before the dialog's
                // shade is measured.
                QTRY_VERIFY(!popupNamed(view, "paymentModal")->property("visible").toBool());
            }
        }
        QTRY_VERIFY(popupOpened(view, popup));

        const QColor shade = dark ? QColor::fromRgba(0xB3020617) : QColor::fromRgba(0x99303030);
        const QColor expected = shaded(shade, under);
        // Each poll grabs a new frame, since the shade may still be fading in when the popup
        // already counts as opened.
        QTRY_VERIFY2(near(view->grabWindow().pixelColor(4, 4), expected),
                     qPrintable(view->grabWindow().pixelColor(4, 4).name() + " for " + expected.name()));
    }
};

QTEST_MAIN(TestDarkTill)
#include "tst_dark_till.moc"
