/*
 * Feeds the kitchen page with order cards and sends the cooks' taps to the order service. The
 * watched provider drives showList(), which replaces the cards, the status and the count; a clock
 * timer separately bumps a counter so ages and colours are computed again. Taps start writes that
 * leave the cards alone: a new line status appears only when the provider reports it. The colour
 * and text helpers work from the order they are given, with the clock deciding what is overdue.
 */
#include "features/kitchen/screens/kitchen_display_screen_model.h"

#include "core/modules/service_set.h"
#include "core/async/clock_timer.h"
#include "core/utils/formatters.h"
#include "features/orders/services/order_service.h"
#include "features/permissions/services/refusal_text.h"
#include "core/providers/provider_scope.h"
#include "core/utils/clock.h"

namespace {

OrderModel orderFrom(const QVariant& value)
{
    // A variant that holds no order gives a default-constructed one, so the helpers below still
    // return something.
    return value.value<OrderModel>();
}

QCoro::Task<> lineAdvanced(OrderService* service, QString orderId, int index, OrderItemStatus status)
{
    // The id is a by-value parameter and so stays alive in the coroutine after the tap's handler
    // has returned.
    co_await service->updateItemStatus(std::move(orderId), index, status);
}

QCoro::Task<> allMadeReady(OrderService* service, QString orderId)
{
    co_await service->markAllItemsReady(std::move(orderId));
}

}  // namespace

KitchenDisplayScreenModel::KitchenDisplayScreenModel(QObject* parent) : ScreenModel(parent)
{
    connect(this, &ScreenModel::message, &m_snackBar, &SnackBarHost::showMessage);
}

KitchenDisplayScreenModel::KitchenDisplayScreenModel(const ServiceSet& services, QObject* parent)
    : KitchenDisplayScreenModel(parent)
{
    attachTo(&services);
}

KitchenDisplayScreenModel::~KitchenDisplayScreenModel() = default;

void KitchenDisplayScreenModel::attach(const ServiceSet* services)
{
    if (!services)
        return;
    m_clock = &services->get<Clock>();
    m_service = services->find<OrderService>();
    m_redraw = std::make_unique<ClockTimer>(*m_clock, redrawInterval);
    connect(m_redraw.get(), &ClockTimer::timeout, this, [this] {
        // The number itself means nothing to the page; its change makes the bindings that read it
        // run again.
        ++m_redraws;
        emit redrawn();
    });
    m_redraw->start();
    m_list = services->get<ProviderScope>().watch<KitchenOrdersProvider>();
    connect(m_list.get(), &ProviderBase::changed, this, &KitchenDisplayScreenModel::showList);
    // Called once by hand, because a list that is already loaded may not signal a change.
    showList();
}

void KitchenDisplayScreenModel::showList()
{
    // When the provider's state does not let the list be shown, the previous records stay in the
    // model and only the count is worked out again.
    if (showProviderState(*m_list, QStringLiteral("Error: ") + m_list->errorText())) {
        m_orders.setRecords(m_list->value());
        setStatus(m_orders.records().isEmpty() ? Status::Empty : Status::Ready);
    }
    showCount();
}

// The count follows the cards on show, whichever list they came from, not only a new status.
void KitchenDisplayScreenModel::showCount()
{
    const QString text = status() == Status::Loading || status() == Status::Failed
                             ? QString()
                             : QString::number(m_orders.rowCount()) + QStringLiteral(" orders");
    if (text == m_countText)
        return;
    m_countText = text;
    emit countChanged();
}

QString KitchenDisplayScreenModel::countText() const
{
    return m_countText;
}

qint64 KitchenDisplayScreenModel::minutesOf(const OrderModel& order) const
{
    // Before the clock is attached each order counts as new, so none is overdue.
    if (!m_clock)
        return 0;
    // Integer division drops the started minute: 899,999,999 microseconds give 14, and 900,000,000
    // give 15, the first overdue value.
    return order.elapsedMicroseconds(*m_clock) / 60'000'000;
}

bool KitchenDisplayScreenModel::isOverdue(const QVariant& order) const
{
    return minutesOf(orderFrom(order)) >= overdueMinutes;
}

QString KitchenDisplayScreenModel::ageText(const QVariant& order) const
{
    return Formatters::elapsedMinutes(minutesOf(orderFrom(order)));
}

QColor KitchenDisplayScreenModel::headerColor(const QVariant& value) const
{
    // Being overdue outranks the status, so a late order looks the same whether placed or
    // preparing.
    if (isOverdue(value))
        return QColor(0xC6, 0x28, 0x28);
    switch (orderFrom(value).status) {
    case OrderStatus::placed:
        return QColor(0x38, 0x8E, 0x3C);
    case OrderStatus::preparing:
        return QColor(0xEF, 0x6C, 0x00);
    default:
        return QColor(0x61, 0x61, 0x61);
    }
}

QColor KitchenDisplayScreenModel::borderColor(const QVariant& value) const
{
    const OrderModel order = orderFrom(value);
    // The order of these checks is the priority: an order that is both rush and VIP gets the rush
    // colour, and a VIP order keeps its own colour even when overdue. An order with none of the
    // marks takes its header's colour.
    if (order.isRush)
        return QColor(0xF4, 0x43, 0x36);
    if (order.isVip)
        return QColor(0xFF, 0xA0, 0x00);
    if (isOverdue(value))
        return QColor(0xF4, 0x43, 0x36);
    return headerColor(value);
}

qreal KitchenDisplayScreenModel::borderWidth(const QVariant& value) const
{
    const OrderModel order = orderFrom(value);
    return order.isRush || order.isVip || isOverdue(value) ? 2.5 : 1.0;
}

QColor KitchenDisplayScreenModel::ageColor(const QVariant& order) const
{
    return isOverdue(order) ? QColor(0xEF, 0x9A, 0x9A) : QColor(Qt::white);
}

QString KitchenDisplayScreenModel::titleOf(const QVariant& value)
{
    const OrderModel order = orderFrom(value);
    return order.tableName ? *order.tableName : QStringLiteral("#") + QString::number(order.orderNumber);
}

QString KitchenDisplayScreenModel::notesOf(const QVariant& value)
{
    return orderFrom(value).notes.value_or(QString()).trimmed();
}

QString KitchenDisplayScreenModel::lineColor(const QString& lineStatus)
{
    switch (enumFromString<OrderItemStatus>(lineStatus)) {
    case OrderItemStatus::pending:
        return {};
    case OrderItemStatus::preparing:
        return QStringLiteral("#F57C00");
    case OrderItemStatus::ready:
        return QStringLiteral("#43A047");
    case OrderItemStatus::served:
        // This is a word and not a colour value; the page has to map it to the theme's muted text.
        return QStringLiteral("muted");
    }
    // The switch has no default, so a compiler can warn when a status is added; this covers values
    // outside the enum.
    return {};
}

int KitchenDisplayScreenModel::columnsFor(qreal width)
{
    // Each limit belongs to the wider layout: 480 already gives two columns, 700 three and 1100
    // four.
    if (width < 480)
        return 1;
    if (width < 700)
        return 2;
    if (width < 1100)
        return 3;
    return 4;
}

qreal KitchenDisplayScreenModel::tileAspectFor(qreal width)
{
    // The ratio changes at the same width as the third column appears. At 0.68 a tile 340 wide is
    // 500 high; at 0.75 one 300 wide is 400 high.
    return width < 700 ? 0.68 : 0.75;
}

void KitchenDisplayScreenModel::advanceLine(const QString& orderId, int index)
{
    if (!m_service)
        return;
    for (const OrderModel& order : m_orders.records()) {
        // The index is checked against the order as shown now, since the list may have changed
        // since the card was drawn; one out of range does nothing.
        if (order.id != orderId || index < 0 || index >= order.items.size())
            continue;
        // The next step follows from the status on show, so a second tap before the list is
        // refreshed sends the same step again and does not skip one.
        const OrderItemStatus now = order.items.at(index).status;
        if (now == OrderItemStatus::pending)
            start(lineAdvanced(m_service, orderId, index, OrderItemStatus::preparing));
        else if (now == OrderItemStatus::preparing)
            start(lineAdvanced(m_service, orderId, index, OrderItemStatus::ready));
        return;
    }
}

void KitchenDisplayScreenModel::markAllReady(const QString& orderId)
{
    if (m_service)
        start(allMadeReady(m_service, orderId));
}

void KitchenDisplayScreenModel::start(QCoro::Task<> write)
{
    // Nobody waits for the write: refusalText() turns its failure into a text, empty when it went
    // through. With this model as context, the callback is dropped if the page is gone first.
    QCoro::connect(refusalText(std::move(write)), this, [this](const QString& problem) {
        if (!problem.isEmpty())
            say(problem, SnackBarTone::error);
    });
}
