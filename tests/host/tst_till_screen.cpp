#include "running_app.h"
#include "till_steps.h"

#include "core/utils/formatters.h"
#include "features/auth/providers/auth_providers.h"
#include "features/auth/providers/firebase_auth_notifier.h"
#include "features/billing/models/pos_grid_layout.h"
#include "features/billing/providers/cart_provider.h"
#include "features/billing/screens/pos_web_screen_model.h"
#include "features/billing/screens/web_cart_section_model.h"
#include "features/settings/providers/theme_provider.h"
#include "features/settings/providers/printer_provider.h"
#include "core/data/db/database.h"
#include "support/database_test_support.h"
#include "support/fake_printing.h"
#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "core/modules/service_set.h"

#include <QColor>
#include <QDir>
#include <functional>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

namespace {

// The first item of that name that is shown, an open sheet's among them.
QQuickItem* visibleItem(QQuickView* view, const QString& name)
{
    const std::function<QQuickItem*(QQuickItem*)> search = [&](QQuickItem* item) -> QQuickItem* {
        if (!item->isVisible())
            return nullptr;
        if (item->objectName() == name)
            return item;
        for (QQuickItem* child : item->childItems())
            if (QQuickItem* found = search(child))
                return found;
        return nullptr;
    };
    return search(view->contentItem());
}

// Every shown tile's name label under `root`: named, as wide as something of its text, and
// inside its tile. Empty when all are; otherwise the first one that is not.
QString misplacedName(QQuickItem* root)
{
    const std::function<QString(QQuickItem*)> check = [&](QQuickItem* item) -> QString {
        if (!item->isVisible())
            return {};
        if (item->objectName() == QLatin1String("cardName")) {
            QQuickItem* card = item;
            while (card && !card->property("face").isValid())
                card = card->parentItem();
            const QRectF inCard = item->mapRectToItem(card, item->boundingRect());
            const QString text = item->property("text").toString();
            if (text.isEmpty() || item->width() < 1 || inCard.right() > card->width() + 0.5)
                return QStringLiteral("\"%1\" at %2..%3 in a tile of %4")
                    .arg(text).arg(inCard.left()).arg(inCard.right()).arg(card->width());
            return {};
        }
        for (QQuickItem* child : item->childItems())
            if (const QString fault = check(child); !fault.isEmpty())
                return fault;
        return {};
    };
    return check(root);
}

// The window as a picture, when TILL_PICTURES names a folder (run under X for real pictures).
void saveTillPicture(QQuickView* view, const QString& name)
{
    if (const QByteArray dir = qgetenv("TILL_PICTURES"); !dir.isEmpty()) {
        QTest::qWait(500);
        view->grabWindow().save(QDir(QString::fromLocal8Bit(dir)).filePath(name));
    }
}

}

using TillSteps::click;
using TillSteps::textOf;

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
        QVERIFY(TillSteps::enterDemoTill(app, "productGrid"));
        QQuickView* view = app.view();
        AppContext* context = app.context();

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
        const CartItem item = context->services().get<CartNotifier>().value().items.constFirst();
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

        // A combo from its sheet is a line of its own, and a second pick raises that line.
        QString comboId;
        for (int pick = 1; pick <= 2; ++pick) {
            click(findItem(view, "combosButton"));
            QQuickItem* rows = nullptr;
            QTRY_VERIFY((rows = visibleItem(view, "sheetRows"))
                        && rows->property("currentItem").value<QQuickItem*>());
            QQuickItem* row = rows->property("currentItem").value<QQuickItem*>();
            QVERIFY(textOf(findIn(row, "rowSubtitle")).contains(QStringLiteral(" items • ₹")));
            comboId = row->objectName().mid(QStringLiteral("sheetRow_").size());
            click(row);
            QTRY_VERIFY(findItem(view, "cartLine_" + comboId));
            QTRY_COMPARE(textOf(findIn(findItem(view, "cartLine_" + comboId), "lineQuantity")), QString::number(pick));
            QTRY_VERIFY(!visibleItem(view, "sheetRows"));
        }
        const CartItem combo = context->services().get<CartNotifier>().value().items.constLast();
        QCOMPARE(combo.productId, comboId);
        QCOMPARE(combo.unit, QStringLiteral("combo"));
        QCOMPARE(context->services().get<CartNotifier>().value().items.size(), 2);

        // The panel's messages show on the page's snack bar, on the light theme's snack-bar colour.
        click(findItem(view, "method_upi"));
        QTRY_VERIFY(findItem(view, "paymentLinkButton") && findItem(view, "paymentLinkButton")->isVisible());
        click(findItem(view, "paymentLinkButton"));
        QQuickItem* snackBar = findItem(view, "tillSnackBar");
        QTRY_VERIFY(snackBar->isVisible());
        QCOMPARE(textOf(findIn(snackBar, "snackBarText")), QStringLiteral("Please select a guest first"));
        QCOMPARE(snackBar->property("color").value<QColor>(), QColor(0x1E, 0x29, 0x3B));
    }

    // The tiles grow with the user's text scale as their text does: at 8 columns the text sets
    // their height, and at 1.4 they stay as tall as their text needs instead of overlapping.
    void tilesFollowTheTextScale()
    {
        RunningApp app;
        QVERIFY(app.start());
        QVERIFY(TillSteps::enterDemoTill(app, "productGrid"));
        QQuickView* view = app.view();
        const auto settings = app.context()->providers().watch<ThemeSettingsNotifier>();
        const double scaleBefore = settings->value().fontSizeScale;
        const auto restoreScale = qScopeGuard([&] { settings->setFontSizeScale(scaleBefore); });
        settings->setFontSizeScale(1.0);

        QQuickItem* grid = findItem(view, "productGrid");
        QTRY_VERIFY(grid->property("count").toInt() > 0);
        PosWebScreenModel* products = nullptr;
        for (QQuickItem* item = grid; !products && item; item = item->parentItem())
            products = item->property("viewModel").value<PosWebScreenModel*>();
        QVERIFY(products);
        while (products->columnCount() != PosGridLayout::maxColumns)
            products->cycleColumns();
        const double regionWidth = grid->parentItem()->width();
        const double gap = PosGridLayout::spacing(PosGridLayout::maxColumns);
        for (const double scale : {1.0, 1.4}) {
            settings->setFontSizeScale(scale);
            const QSizeF tile = PosGridLayout::tileSize(regionWidth, PosGridLayout::maxColumns, scale);
            QTRY_COMPARE(grid->property("cellHeight").toDouble(), tile.height() + gap);
            QQuickItem* card = nullptr;
            QTRY_VERIFY((card = grid->property("currentItem").value<QQuickItem*>()) != nullptr);
            QTRY_COMPARE(card->height(), tile.height());
            // Long names wrap inside the tile: none vanishes, none runs into the next tile.
            QTRY_COMPARE(misplacedName(grid), QString());
            saveTillPicture(view, QStringLiteral("till_text_scale_%1.png").arg(scale, 0, 'f', 1));
        }
        QVERIFY(PosGridLayout::tileSize(regionWidth, PosGridLayout::maxColumns, 1.4).height()
                > PosGridLayout::tileSize(regionWidth, PosGridLayout::maxColumns, 1.0).height());
    }

    // One line raised by the stepper past a coupon's minimum, a coupon from the picker applied,
    // a cash checkout through the reward road: the bill is in the demo store under the next
    // number with the coupon booked, and the completion dialog shows it. The demo sends no receipt out: its "Print" reaches no printer.
    void couponedCashSaleIsSavedWithTheNextNumber()
    {
        FakeSunmiPrinting* printer = nullptr;
        RunningApp app([&printer](PlatformRegistry& platform) {
            auto fake = std::make_unique<FakeSunmiPrinting>();
            fake->available = true;
            printer = fake.get();
            platform.provide<SunmiPrinting>(std::move(fake));
        });
        QVERIFY(app.start());
        QVERIFY(TillSteps::enterDemoTill(app, "productGrid"));
        QQuickView* view = app.view();
        AppContext* context = app.context();
        CartNotifier& cart = context->services().get<CartNotifier>();

        // The device's printer settings outlive the test: the built-in printer only for it.
        PrinterProvider& printerSettings = context->printer();
        const PrinterTypeOption printerTypeBefore = printerSettings.value().printerType;
        awaitTask(printerSettings.setPrinterType(PrinterTypeOption::sunmi));
        const auto restorePrinter = qScopeGuard([&] { awaitTask(printerSettings.setPrinterType(printerTypeBefore)); });
        QVERIFY(!printerSettings.value().autoPrint);

        QQuickItem* card = findItem(view, "productGrid")->property("currentItem").value<QQuickItem*>();
        const QString productId = card->objectName().mid(QStringLiteral("productCard_").size());
        click(card);
        click(card);
        QTRY_VERIFY(findItem(view, "cartLine_" + productId));
        QCOMPARE(cart.value().items.size(), 1);
        QCOMPARE(cart.value().items.first().quantity, qint64(2));

        // The demo coupons ask for ₹300: the stepper raises the line until what is left after
        // the discount still reaches it.
        const double price = cart.value().items.first().price;
        QVERIFY(price > 0);
        CouponModel chosen;
        TillSteps::raiseLineAndPickCoupon(view, *context, productId, 400, chosen);
        if (QTest::currentTestFailed())
            return;
        const qint64 quantity = cart.value().items.first().quantity;
        QTRY_COMPARE(textOf(findItem(view, "couponValue")),
                     "-" + Formatters::currency(chosen.calculateDiscount(price * quantity)));
        const double discount = chosen.calculateDiscount(price * quantity);
        QVERIFY(discount > 0);
        QVERIFY(price * quantity - discount >= 300);

        // The highest bill number in the store before the sale.
        Database database = context->database().database();
        const QString bills = context->activeStore().basePath() + "/bills";
        const QuerySnapshot last = awaitTask(database.collection(bills).orderBy(FieldPath("billNumber"), true).limit(1).get());
        const qint64 lastNumber = last.isEmpty() ? 0 : last.docs().first().data()->value("billNumber").toLongLong();
        // The store counter's last issued number (a demo without one numbers from 3001): the
        // sale takes the one after it.
        const QString counterPath = context->activeStore().basePath() + "/counters/billing";
        const std::optional<QVariantMap> counter = awaitTask(database.doc(counterPath).get()).data();
        const qint64 counterBefore = counter ? counter->value("billNumber").toLongLong() : 3000;
        const QString couponPath = context->activeStore().basePath() + "/coupons/" + chosen.id;
        const auto couponUses = [&] {
            return awaitTask(database.doc(couponPath).get()).data().value_or(QVariantMap()).value("usedCount").toLongLong();
        };
        const qint64 usesBefore = couponUses();

        auto* panel = findItem(view, "cartPanel")->property("viewModel").value<WebCartSectionModel*>();
        QVERIFY(panel);
        QCOMPARE(panel->sale()->paymentMethod(), PaymentMethod::cash);
        QSignalSpy completed(panel, &WebCartSectionModel::billCompleted);
        QSignalSpy messages(panel, &WebCartSectionModel::message);
        QVERIFY(!findItem(view, "billCompleteTitle") || !findItem(view, "billCompleteTitle")->isVisible());
        QVERIFY(findItem(view, "checkoutButton")->isEnabled());
        click(findItem(view, "checkoutButton"));
        QTRY_VERIFY_WITH_TIMEOUT(!completed.isEmpty() || !messages.isEmpty(), 10000);
        QCOMPARE(messages.isEmpty() ? QString() : messages.first().first().toString(), QString());
        QCOMPARE(completed.size(), 1);
        const BillModel bill = completed.first().first().value<BillModel>();
        // The demo's counter runs above every seeded bill, and the sale takes its next number.
        QVERIFY(bill.billNumber > lastNumber);
        QCOMPARE(bill.billNumber, counterBefore + 1);
        QCOMPARE(awaitTask(database.doc(counterPath).get()).data()->value("billNumber").toLongLong(), bill.billNumber);
        QVERIFY(cart.value().items.isEmpty());

        QTRY_VERIFY(awaitTask(database.doc(bills + "/" + bill.id).get()).exists());
        const QVariantMap stored = *awaitTask(database.doc(bills + "/" + bill.id).get()).data();
        QCOMPARE(stored.value("billNumber").toLongLong(), bill.billNumber);
        QCOMPARE(stored.value("paymentMethod").toString(), QStringLiteral("cash"));
        QCOMPARE(stored.value("items").toList().size(), 1);
        QCOMPARE(stored.value("items").toList().first().toMap().value("quantity").toLongLong(), quantity);
        QCOMPARE(bill.couponCode.value_or(QString()), chosen.code);
        QCOMPARE(stored.value("couponCode").toString(), chosen.code);
        QCOMPARE(stored.value("couponId").toString(), chosen.id);
        QCOMPARE(stored.value("discount").toDouble(), discount);
        QTRY_COMPARE(couponUses(), usesBefore + 1);
        QVERIFY(!cart.value().couponCode);

        // The completion dialog over the page; nothing printed until "Print" is pressed.
        const auto dialogShown = [view] {
            QQuickItem* title = findItem(view, "billCompleteTitle");
            return title && title->isVisible();
        };
        QTRY_VERIFY(dialogShown());
        QCOMPARE(textOf(findItem(view, "billCompleteTitle")), QStringLiteral("Bill Complete!"));
        QCOMPARE(textOf(findItem(view, "billCompleteNumber")), "Bill No: #" + QString::number(bill.billNumber));
        QCOMPARE(textOf(findItem(view, "billCompleteTotal")), Formatters::currency(bill.total));
        QVERIFY(!findItem(view, "billCompleteSms")->isVisible());
        QVERIFY(!findItem(view, "billCompletePdf")->isVisible());
        QVERIFY(printer->printed.isEmpty());
        click(findItem(view, "billCompletePrint"));
        QTRY_VERIFY(!dialogShown());

        // The next sale takes the next number. The sale lowered the stock, so the grid has new tiles.
        click(findItem(view, "productCard_" + productId));
        QTRY_VERIFY(findItem(view, "checkoutButton")->isEnabled());
        click(findItem(view, "checkoutButton"));
        QTRY_COMPARE_WITH_TIMEOUT(completed.size(), 2, 10000);
        const BillModel next = completed.last().first().value<BillModel>();
        QCOMPARE(next.billNumber, bill.billNumber + 1);
        QTRY_COMPARE(textOf(findItem(view, "billCompleteNumber")), "Bill No: #" + QString::number(next.billNumber));
        QTRY_VERIFY(dialogShown());
        // "NEW BILL" only closes the dialog.
        click(findItem(view, "billCompleteNewBill"));
        QTRY_VERIFY(!dialogShown());
        QVERIFY(cart.value().items.isEmpty());
        // The built-in printer was there and chosen, and the demo never woke it.
        QCOMPARE(printer->binds, 0);
        QVERIFY(printer->printed.isEmpty());
    }
};

QTEST_MAIN(TestTillScreen)
#include "tst_till_screen.moc"
