#pragma once
#include "quick_items.h"
#include "running_app.h"

#include "app/app_context.h"
#include "features/billing/providers/active_coupons_provider.h"
#include "features/billing/providers/cart_provider.h"
#include "features/billing/screens/web_cart_section_model.h"
#include "core/modules/service_set.h"

#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>

// Steps on the desktop till's cart panel, shared by the till tests. A step that fails marks the
// running test failed; the caller checks QTest::currentTestFailed() before going on.
namespace TillSteps {

inline QString textOf(QQuickItem* item)
{
    return item ? item->property("text").toString() : QString();
}

// The demo entered from the start page, its store opened on the till.
inline bool enterDemo(RunningApp& app)
{
    QQuickView* view = app.view();
    const auto ready = [view](const char* name) {
        return QTest::qWaitFor([&] { return findItem(view, name) && findItem(view, name)->isEnabled(); }, 10000);
    };
    if (!ready("demoButton"))
        return false;
    QMetaObject::invokeMethod(findItem(view, "demoButton"), "clicked");
    if (!ready("openButton"))
        return false;
    QMetaObject::invokeMethod(findItem(view, "openButton"), "clicked");
    return QTest::qWaitFor([&] { return app.router().location() == QStringLiteral("/billing"); }, 60000);
}

// From the sign-in page into the demo restaurant's till, the named product grid filled.
inline bool enterDemoTill(RunningApp& app, const QString& gridName)
{
    QQuickView* view = app.view();
    return enterDemo(app)
           && QTest::qWaitFor([&] {
                  QQuickItem* grid = findItem(view, gridName);
                  return grid && grid->isVisible() && grid->property("currentItem").value<QQuickItem*>();
              }, 20000);
}

inline void click(QQuickItem* item)
{
    QVERIFY(item);
    QMetaObject::invokeMethod(item, "clicked");
}

// The line's stepper raises its quantity until the cart's subtotal reaches `subtotal` (the line
// shows the quantity reached); then a coupon valid at any hour is chosen from the picker and
// applied to the cart.
inline void raiseLineAndPickCoupon(QQuickView* view, AppContext& context, const QString& productId, double subtotal,
                                   CouponModel& chosen)
{
    CartNotifier& cart = context.services().get<CartNotifier>();
    while (cart.value().subtotal() < subtotal) {
        const qint64 before = cart.value().items.first().quantity;
        click(findIn(findItem(view, "cartLine_" + productId), "increment"));
        QTRY_COMPARE(cart.value().items.first().quantity, before + 1);
    }
    QTRY_COMPARE(textOf(findIn(findItem(view, "cartLine_" + productId), "lineQuantity")),
                 QString::number(cart.value().items.first().quantity));

    auto active = context.providers().watch<ActiveCouponsProvider>();
    QTRY_VERIFY(active->hasValue() && !active->value().isEmpty());
    const auto coupon = std::find_if(active->value().cbegin(), active->value().cend(),
                                     [](const CouponModel& c) { return !c.isHappyHour; });
    QVERIFY(coupon != active->value().cend());
    chosen = *coupon;
    click(findItem(view, "couponButton"));
    QTRY_VERIFY(findItem(view, "couponOption_" + chosen.id));
    click(findItem(view, "couponOption_" + chosen.id));
    QTRY_COMPARE(cart.value().couponCode.value_or(QString()), chosen.code);
}

// The checkout of the cart as it stands, by the cart panel's button; the completed bill.
inline std::optional<BillModel> checkout(QQuickView* view)
{
    auto* panel = findItem(view, "cartPanel")->property("viewModel").value<WebCartSectionModel*>();
    if (!panel)
        return std::nullopt;
    QSignalSpy completed(panel, &WebCartSectionModel::billCompleted);
    QSignalSpy messages(panel, &WebCartSectionModel::message);
    if (!QTest::qWaitFor([&] { return findItem(view, "checkoutButton")->isEnabled(); }, 10000))
        return std::nullopt;
    QMetaObject::invokeMethod(findItem(view, "checkoutButton"), "clicked");
    if (!QTest::qWaitFor([&] { return !completed.isEmpty() || !messages.isEmpty(); }, 20000) || completed.isEmpty()) {
        qWarning().noquote() << "checkout failed:" << (messages.isEmpty() ? QString() : messages.first().first().toString());
        return std::nullopt;
    }
    return completed.first().first().value<BillModel>();
}

// Waits for the completion dialog and closes it, so the till takes the next sale.
inline void closeCompletion(QQuickView* view)
{
    QTRY_VERIFY(findItem(view, "billCompleteTitle") && findItem(view, "billCompleteTitle")->isVisible());
    click(findItem(view, "billCompleteNewBill"));
    QTRY_VERIFY(!findItem(view, "billCompleteTitle") || !findItem(view, "billCompleteTitle")->isVisible());
}

}
