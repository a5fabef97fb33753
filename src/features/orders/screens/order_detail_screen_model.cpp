/*
 * Shows one order live and turns the page's actions into writes or navigation requests. Once both
 * the services and an order id are there, watchOrder() subscribes to the order's provider, and
 * each change runs showOrder(), which refreshes the order, the line rows and the status that the
 * getters read. Actions leave the shown order untouched: they start a write on a service, and the
 * result comes back through the provider. Refusals go to the page's own snack bar, or to the
 * shell's when the page closes or is replaced right after the write.
 */
#include "features/orders/screens/order_detail_screen_model.h"

#include "core/modules/service_set.h"
#include "core/routing/route_location.h"
#include "core/utils/formatters.h"
#include "features/orders/services/order_service.h"
#include "features/permissions/services/permission_center.h"
#include "features/permissions/services/refusal_text.h"
#include "features/tables/services/table_service.h"
#include "core/providers/provider_scope.h"

namespace {
const QString detailOrdersRoute = QStringLiteral("/orders");
const QString detailBillingRoute = QStringLiteral("/billing");

// There is no default label, so a compiler that warns about unhandled enumerators can point at a
// state added later. The return after the switch covers a value outside the enumerators and reuses
// the pending blue.
QColor lineStateColor(OrderItemStatus status)
{
    switch (status) {
    case OrderItemStatus::pending:
        return QColor(0x21, 0x96, 0xF3);
    case OrderItemStatus::preparing:
        return QColor(0xFF, 0x98, 0x00);
    case OrderItemStatus::ready:
        return QColor(0x4C, 0xAF, 0x50);
    case OrderItemStatus::served:
        return QColor(0x00, 0x96, 0x88);
    }
    return QColor(0x21, 0x96, 0xF3);
}

// Builds the rows in the order of order.items, because a row's index is the position that
// setLineStatus() later uses to address the item. Sorting or filtering here would make a status
// change hit another line.
QList<OrderLineRow> lineRowsOf(const OrderModel& order)
{
    QList<OrderLineRow> rows;
    rows.reserve(order.items.size());
    for (qsizetype position = 0; position < order.items.size(); ++position) {
        const OrderItem& item = order.items.at(position);
        OrderLineRow row;
        row.id = QString::number(position);
        row.index = int(position);
        row.title = QString::number(item.quantity) + QStringLiteral("× ") + item.name;
        // The amount is for the whole line, not per piece: a price of 95 and a quantity of 3 give
        // 285, shown as "₹285 • KOT #2" for a line of ticket 2.
        row.amountText = Formatters::wholeRupees(item.price * double(item.quantity)) + QStringLiteral(" • KOT #") +
                         QString::number(item.kotNumber);
        row.notes = item.itemNotes.value_or(QString());
        row.status = enumName(item.status);
        // The chooser's place is the enumerator's numeric value, so the enum must keep the order
        // that lineStates() lists.
        row.statusIndex = int(item.status);
        row.statusLabel = enumLabel(item.status);
        row.statusColor = lineStateColor(item.status);
        rows.append(row);
    }
    return rows;
}

QVariantMap headRow(const QString& label, const QString& value)
{
    return {{QStringLiteral("label"), label}, {QStringLiteral("value"), value}};
}

QVariantMap menuEntry(const QString& key, const QString& text, bool danger)
{
    return {{QStringLiteral("key"), key}, {QStringLiteral("text"), text}, {QStringLiteral("danger"), danger}};
}
}  // namespace

OrderDetailScreenModel::OrderDetailScreenModel(QObject* parent) : ScreenModel(parent)
{
    // Connected in this constructor because the other one delegates to it, so both ways of
    // creating the model get the connection.
    connect(this, &ScreenModel::message, &m_snackBar, &SnackBarHost::showMessage);
}

OrderDetailScreenModel::OrderDetailScreenModel(const ServiceSet& services, QObject* parent) : OrderDetailScreenModel(parent)
{
    // The delegated constructor has finished by now, so the members and the snack bar connection
    // exist before any provider reports.
    attachTo(&services);
}

OrderDetailScreenModel::~OrderDetailScreenModel() = default;

// m_services has to be set before watchOrder(), which returns without it. The rights are watched
// first, so the first showOrder() already announces menu and button states that take them into
// account.
void OrderDetailScreenModel::attach(const ServiceSet* services)
{
    if (!services)
        return;
    m_services = services;
    m_orders = services->find<OrderService>();
    m_tables = services->find<TableService>();
    m_shellSnackBar = &services->get<SnackBarHost>();
    m_orderRights = services->get<ProviderScope>().watch<RoutePermissionProvider>(detailOrdersRoute);
    connect(m_orderRights.get(), &ProviderBase::changed, this, &OrderDetailScreenModel::changed);
    m_billingRights = services->get<ProviderScope>().watch<RoutePermissionProvider>(detailBillingRoute);
    connect(m_billingRights.get(), &ProviderBase::changed, this, &OrderDetailScreenModel::changed);
    watchOrder();
}

// The id may arrive before or after the services. Both this setter and attach() call watchOrder(),
// and whichever comes second starts the watch.
void OrderDetailScreenModel::setOrderId(const QString& id)
{
    if (id == m_orderId)
        return;
    m_orderId = id;
    emit argumentsChanged();
    watchOrder();
}

void OrderDetailScreenModel::setTableId(const QString& id)
{
    if (id == m_tableId)
        return;
    m_tableId = id;
    emit argumentsChanged();
    emit changed();
}

void OrderDetailScreenModel::watchOrder()
{
    if (!m_services || m_orderId.isEmpty())
        return;
    // Replacing the handle need not end the old provider if something else holds it. Without the
    // disconnect its changes would still run showOrder(), and watching the same provider again
    // would connect it twice.
    if (m_live)
        disconnect(m_live.get(), nullptr, this, nullptr);
    m_live = m_services->get<ProviderScope>().watch<OrderDetailProvider>(m_orderId);
    connect(m_live.get(), &ProviderBase::changed, this, &OrderDetailScreenModel::showOrder);
    // The connection reports later changes only, so a value the provider already holds is shown
    // here.
    showOrder();
}

// While showProviderState() returns false, the last order and its rows stay as they were. A
// delivered value without an order clears the rows and sets Empty, which is what
// showsTableActions() waits for. The signal goes out in either case, since the getters also depend
// on the status.
void OrderDetailScreenModel::showOrder()
{
    if (showProviderState(*m_live, QStringLiteral("Error: ") + m_live->errorText())) {
        m_order = m_live->value();
        m_lines.setRecords(m_order ? lineRowsOf(*m_order) : QList<OrderLineRow>());
        setStatus(m_order ? Status::Ready : Status::Empty);
    }
    emit changed();
}

QString OrderDetailScreenModel::title() const
{
    // The status is checked as well because m_order can still hold the last order while the page
    // shows another state.
    if (status() != Status::Ready || !m_order)
        return QStringLiteral("Order");
    return QStringLiteral("Order #") + QString::number(m_order->orderNumber);
}

QString OrderDetailScreenModel::formatTime(const QDateTime& time)
{
    return time.toString(QStringLiteral("HH:mm"));
}

// "N/A" appears only when the table name is absent. Waiter is left out when absent, and Notes when
// absent or empty, so the number of rows varies between three fixed ones plus Placed and two more.
QVariantList OrderDetailScreenModel::headRows() const
{
    if (!m_order)
        return {};
    const OrderModel& order = *m_order;
    QVariantList rows{headRow(QStringLiteral("Table"), order.tableName.value_or(QStringLiteral("N/A"))),
                      headRow(QStringLiteral("Type"), enumLabel(order.orderType)),
                      headRow(QStringLiteral("Status"), enumLabel(order.status))};
    if (order.waiterName)
        rows.append(headRow(QStringLiteral("Waiter"), *order.waiterName));
    rows.append(headRow(QStringLiteral("Placed"), formatTime(order.createdAt.toDateTime())));
    if (order.notes && !order.notes->isEmpty())
        rows.append(headRow(QStringLiteral("Notes"), *order.notes));
    return rows;
}

bool OrderDetailScreenModel::editable() const
{
    return m_order && m_order->status != OrderStatus::billed && m_order->status != OrderStatus::cancelled;
}

// Two decimals here, unlike the whole rupees of the lines: 285 becomes "₹285.00". Without an order
// the text is empty.
QString OrderDetailScreenModel::totalText() const
{
    return m_order ? QStringLiteral("₹") + QString::number(m_order->total(), 'f', 2) : QString();
}

bool OrderDetailScreenModel::mayAmend() const
{
    return m_orderRights && m_orderRights->value().canUpdate;
}

bool OrderDetailScreenModel::mayCancel() const
{
    return m_orderRights && m_orderRights->value().canDelete;
}

// Needs the create right of "/billing", not a right of "/orders", and then either every item
// served or the order itself marked served. Billed and cancelled orders are not ruled out here;
// showsMenu() and showsGenerateBill() add editable() for that.
bool OrderDetailScreenModel::mayBill() const
{
    if (!m_order || !m_billingRights || !m_billingRights->value().canCreate)
        return false;
    return m_order->allItemsServed() || m_order->status == OrderStatus::served;
}

bool OrderDetailScreenModel::showsMenu() const
{
    return editable() && (mayAmend() || mayCancel() || mayBill());
}

QVariantList OrderDetailScreenModel::menuEntries() const
{
    // showsMenu() includes editable(), which is true only with an order present. The dereference
    // of m_order below relies on this check.
    if (!showsMenu())
        return {};
    QVariantList entries;
    if (mayAmend() && m_order->status != OrderStatus::served)
        entries.append(menuEntry(QStringLiteral("add_items"), QStringLiteral("Add Items"), false));
    if (mayBill())
        entries.append(menuEntry(QStringLiteral("generate_bill"), QStringLiteral("Generate Bill"), false));
    if (mayCancel())
        entries.append(menuEntry(QStringLiteral("cancel"), QStringLiteral("Cancel Order"), true));
    return entries;
}

QStringList OrderDetailScreenModel::menuKeys() const
{
    QStringList keys;
    for (const QVariant& entry : menuEntries())
        keys.append(entry.toMap().value(QStringLiteral("key")).toString());
    return keys;
}

// An order whose own status is still preparing also qualifies once allItemsReady() holds for its
// items. editable() comes first because it proves that m_order has a value.
bool OrderDetailScreenModel::showsMarkServed() const
{
    if (!editable() || m_order->status == OrderStatus::served)
        return false;
    return m_order->status == OrderStatus::ready || m_order->allItemsReady();
}

bool OrderDetailScreenModel::showsGenerateBill() const
{
    return editable() && mayBill();
}

bool OrderDetailScreenModel::showsTableActions() const
{
    return status() == Status::Empty && !m_tableId.isEmpty();
}

QString OrderDetailScreenModel::cancelQuestion() const
{
    const QString number = m_order ? QString::number(m_order->orderNumber) : QString();
    return QStringLiteral("Cancel order #") + number + QStringLiteral("? This cannot be undone.");
}

QVariantList OrderDetailScreenModel::lineStates()
{
    QVariantList states;
    for (OrderItemStatus state : {OrderItemStatus::pending, OrderItemStatus::preparing, OrderItemStatus::ready,
                                  OrderItemStatus::served})
        states.append(QVariantMap{{QStringLiteral("name"), enumName(state)}, {QStringLiteral("label"), enumLabel(state)}});
    return states;
}

void OrderDetailScreenModel::handleAction(const QString& action)
{
    if (!m_order)
        return;
    // The rights are read at the moment of the action, as they may have changed since the menu was
    // drawn. Before attach() has run there are no handles, and the unresolved state takes their
    // place.
    const RoutePermissionState orders = m_orderRights ? m_orderRights->value() : RoutePermissionState::unresolved();
    const RoutePermissionState billing = m_billingRights ? m_billingRights->value() : RoutePermissionState::unresolved();
    if (action == QStringLiteral("add_items")) {
        if (!orders.canUpdate) {
            say(PermissionCenter::deniedActionMessage(detailOrdersRoute, PermissionAction::update), SnackBarTone::error);
            return;
        }
        RouteLocation next{QStringLiteral("/orders/new"), {}};
        // The order id puts NewOrderScreenModel into amendment mode, and a table id hides its type
        // menu. Table id and name are optional in the order and are passed on only when present.
        next.with(QStringLiteral("orderId"), m_order->id)
            .with(QStringLiteral("orderNumber"), QString::number(m_order->orderNumber));
        if (m_order->tableId)
            next.with(QStringLiteral("tableId"), *m_order->tableId);
        if (m_order->tableName)
            next.with(QStringLiteral("tableName"), *m_order->tableName);
        emit pushRequested(next.full());
    } else if (action == QStringLiteral("generate_bill")) {
        if (!billing.canCreate) {
            say(PermissionCenter::deniedActionMessage(detailBillingRoute, PermissionAction::create), SnackBarTone::error);
            return;
        }
        emit pushRequested(QStringLiteral("/orders/") + RouteLocation::encoded(m_order->id) + QStringLiteral("/bill"));
    } else if (action == QStringLiteral("cancel")) {
        if (!orders.canDelete) {
            say(PermissionCenter::deniedActionMessage(detailOrdersRoute, PermissionAction::delete_), SnackBarTone::error);
            return;
        }
        // Nothing is cancelled yet: the page asks first, and the confirmation calls cancelOrder().
        emit cancelConfirmationRequested();
    }
}

// The index is checked against the current items, since the order can change while the chooser is
// open: with three lines, 0 to 2 pass. Choosing the state the line already has starts no write.
void OrderDetailScreenModel::setLineStatus(int index, const QString& statusName)
{
    if (!m_orders || !editable() || index < 0 || index >= m_order->items.size())
        return;
    const OrderItemStatus chosen = enumFromString<OrderItemStatus>(statusName);
    if (chosen == m_order->items.at(index).status)
        return;
    showRefusal(m_orders->updateItemStatus(m_orderId, index, chosen));
}

void OrderDetailScreenModel::markServed()
{
    // Checks the button's own condition again, because the order may have moved on since the
    // button was drawn.
    if (m_orders && showsMarkServed())
        showRefusal(m_orders->markAllItemsServed(m_orderId));
}

void OrderDetailScreenModel::cancelOrder()
{
    if (!m_orders || !editable())
        return;
    // The page is asked to close without waiting for the write, so a refusal has to appear on the
    // shell.
    showRefusalOnShell(m_orders->cancelOrder(m_orderId));
    emit closeRequested();
}

void OrderDetailScreenModel::freeTable()
{
    if (m_tables && !m_tableId.isEmpty())
        showRefusalOnShell(m_tables->updateTableStatus(m_tableId, TableStatus::available));
}

// showsTableActions() guarantees a table id for the route. The table's release is started first
// but not awaited, so the new page can open before it is done.
void OrderDetailScreenModel::startNewOrderForTable()
{
    if (!showsTableActions())
        return;
    freeTable();
    emit replaceRequested(RouteLocation{QStringLiteral("/orders/new"), {}}.with(QStringLiteral("tableId"), m_tableId).full());
}

void OrderDetailScreenModel::markTableAvailable()
{
    if (!showsTableActions())
        return;
    freeTable();
    emit closeRequested();
}

void OrderDetailScreenModel::showRefusal(QCoro::Task<> write)
{
    // With this as the context, the callback is dropped if the page is destroyed before the write
    // ends. An empty text means there is nothing to report.
    QCoro::connect(refusalText(std::move(write)), this, [this](const QString& problem) {
        if (!problem.isEmpty())
            say(problem, SnackBarTone::error);
    });
}

// For writes the page leaves behind: the shell outlives it.
void OrderDetailScreenModel::showRefusalOnShell(QCoro::Task<> write)
{
    if (!m_shellSnackBar)
        return;
    SnackBarHost* shell = m_shellSnackBar;
    // The shell is the context here, so the callback outlives the page and captures nothing of it.
    // The raw pointer is used only while the shell exists, because the callback is dropped along
    // with its context.
    QCoro::connect(refusalText(std::move(write)), shell, [shell](const QString& problem) {
        if (!problem.isEmpty())
            shell->showMessage(problem, SnackBarTone::error, 4000);
    });
}
