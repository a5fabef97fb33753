#include "quick_items.h"
#include "running_app.h"

#include "core/utils/formatters.h"
#include "features/auth/providers/auth_providers.h"
#include "features/auth/providers/firebase_auth_notifier.h"
#include "features/billing/providers/cart_provider.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QStandardPaths>
#include <QTest>

namespace {

QString textOf(QQuickItem* item)
{
    return item ? item->property("text").toString() : QString();
}

}

// The desktop till of the demo restaurant, driven through its page: a tapped product becomes
// a cart line, and the panel's total follows.
class TestTillScreen : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void tappedProductLandsInTheCartPanel()
    {
        RunningApp app;
        QVERIFY(app.start());
        QQuickView* view = app.view();
        AppContext* context = app.context();
        Router& router = app.router();

        QTRY_VERIFY_WITH_TIMEOUT(findItem(view, "demoButton") && findItem(view, "demoButton")->isEnabled(), 10000);
        QMetaObject::invokeMethod(findItem(view, "demoButton"), "clicked");
        QTRY_VERIFY_WITH_TIMEOUT(findItem(view, "openButton") && findItem(view, "openButton")->isEnabled(), 10000);
        QMetaObject::invokeMethod(findItem(view, "openButton"), "clicked");
        QTRY_COMPARE_WITH_TIMEOUT(router.location(), QStringLiteral("/billing"), 60000);

        QTRY_VERIFY_WITH_TIMEOUT(findItem(view, "productGrid") && findItem(view, "productGrid")->isVisible(), 20000);
        QQuickItem* grid = findItem(view, "productGrid");
        QTRY_VERIFY(grid->property("count").toInt() > 0);
        QCOMPARE(textOf(findItem(view, "cartItemCount")), QStringLiteral("0 Items"));

        // The grid's first tile.
        QTRY_VERIFY(grid->property("currentItem").value<QQuickItem*>());
        QQuickItem* card = grid->property("currentItem").value<QQuickItem*>();
        const QString productId = card->objectName().mid(QStringLiteral("productCard_").size());
        QMetaObject::invokeMethod(card, "clicked");

        QTRY_VERIFY(findItem(view, "cartLine_" + productId));
        QQuickItem* line = findItem(view, "cartLine_" + productId);
        const CartItem item = context->cart().value().items.constFirst();
        QCOMPARE(item.productId, productId);
        QCOMPARE(textOf(findIn(line, "lineName")), item.name);
        QCOMPARE(textOf(findIn(line, "lineQuantity")), QStringLiteral("1"));
        QCOMPARE(textOf(findIn(line, "lineDetail")), Formatters::currency(item.price) + " x 1");
        QCOMPARE(textOf(findItem(view, "cartItemCount")), QStringLiteral("1 Items"));
        QCOMPARE(textOf(findItem(view, "subtotalText")), Formatters::currency(item.price));
        // The demo owner charges GST: the total carries the tax shown above it.
        const double tax = item.price * context->providers().watch<CurrentUserProvider>()->value()->settings.taxRate / 100;
        QCOMPARE(textOf(findItem(view, "taxText")), Formatters::currency(tax));
        QCOMPARE(textOf(findItem(view, "totalText")), Formatters::currency(item.price + tax));

        // A second tap raises the same line.
        QMetaObject::invokeMethod(card, "clicked");
        QTRY_COMPARE(textOf(findIn(findItem(view, "cartLine_" + productId), "lineQuantity")), QStringLiteral("2"));
        QCOMPARE(textOf(findItem(view, "cartItemCount")), QStringLiteral("2 Items"));
        QCOMPARE(textOf(findItem(view, "totalText")), Formatters::currency(2 * (item.price + tax)));
    }
};

QTEST_MAIN(TestTillScreen)
#include "tst_till_screen.moc"
