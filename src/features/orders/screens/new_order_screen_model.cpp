/*
 * Runs the page where an order is put together and sent, or where items are added to an existing
 * order. The watched products feed showMenu(), which sets the page status and refills m_shown;
 * search and category changes refill it too. Product taps and line edits change m_lines, from
 * which the totals are worked out on demand. placeOrder() sends those lines, and sent() then
 * confirms, starts the kitchen ticket and emits placed(). Printing runs apart from the model, so
 * its outcome does not change whether the order counts as placed.
 */
#include "features/orders/screens/new_order_screen_model.h"

#include "core/modules/service_set.h"
#include "core/utils/error_text.h"
#include "core/utils/formatters.h"
#include "features/orders/services/order_service.h"
#include "features/permissions/services/permission_center.h"
#include "core/providers/provider_scope.h"

#include <QDebug>
#include <algorithm>

namespace {

// Declared ahead because the two functions call each other: printTicket() offers a Retry that goes
// through reportTicket().
void reportTicket(KitchenTickets* tickets, QPointer<SnackBarHost> shell, OrderModel order,
                  std::optional<QList<OrderItem>> added);

// Prints the ticket without holding up the page; one that did not print says so with a Retry.
QCoro::Task<> printTicket(KitchenTickets* tickets, QPointer<SnackBarHost> shell, OrderModel order,
                          std::optional<QList<OrderItem>> added)
{
    KitchenTickets::Outcome outcome = KitchenTickets::Outcome::notSent;
    try {
        if (added)
            outcome = co_await tickets->printAmendmentTicket(order, *added);
        else
            outcome = co_await tickets->printOrderTicket(order);
    } catch (...) {
        // The exception stops here, since the order is already stored and a printing fault must
        // not look like a failed order. It is logged and turned into the failed outcome.
        const QString lead = added ? QStringLiteral("⚠️ Amendment KOT print failed (items already added): ")
                                   : QStringLiteral("⚠️ KOT print failed (order already placed): ");
        qDebug().noquote() << lead + errorText(std::current_exception());
        outcome = KitchenTickets::Outcome::failed;
    }
    // A notSent outcome stays silent; a warning is shown for failed alone, and only if the shell's
    // snack bar still exists.
    if (outcome != KitchenTickets::Outcome::failed || !shell)
        co_return;
    SnackBarMessage message;
    message.text = QStringLiteral("Kitchen ticket did not print.");
    message.tone = SnackBarTone::warning;
    message.duration = std::nullopt;
    message.actionLabel = QStringLiteral("Retry");
    // The action holds its own copies of the order and added items, so Retry works after the page
    // has gone. It repeats the whole path, so another failure offers Retry again.
    message.action = [tickets, shell, order, added] { reportTicket(tickets, shell, order, added); };
    shell->showSnackBar(message);
}

void reportTicket(KitchenTickets* tickets, QPointer<SnackBarHost> shell, OrderModel order,
                  std::optional<QList<OrderItem>> added)
{
    // The returned task is dropped on purpose of not waiting: a QCoro coroutine starts at once and
    // runs on without its task object. The tickets pointer is not guarded and has to outlive the
    // printing.
    printTicket(tickets, std::move(shell), std::move(order), std::move(added));
}

// Takes the request by value, so the coroutine has its own copy and later edits on the page do not
// reach the order being sent.
QCoro::Task<OrderModel> created(OrderService* orders, OrderRequest request)
{
    co_return co_await orders->createOrder(std::move(request));
}

QCoro::Task<OrderModel> amended(OrderService* orders, QString orderId, QList<OrderItem> lines)
{
    co_return co_await orders->addItemsToOrder(std::move(orderId), std::move(lines));
}

}  // namespace

NewOrderScreenModel::NewOrderScreenModel(QObject* parent) : ScreenModel(parent)
{
    connect(this, &ScreenModel::message, &m_snackBar, &SnackBarHost::showMessage);
}

NewOrderScreenModel::NewOrderScreenModel(const ServiceSet& services, QObject* parent) : NewOrderScreenModel(parent)
{
    attachTo(&services);
}

NewOrderScreenModel::~NewOrderScreenModel() = default;

void NewOrderScreenModel::attach(const ServiceSet* services)
{
    if (!services)
        return;
    m_orders = services->find<OrderService>();
    m_tickets = services->find<KitchenTickets>();
    // The shell's snack bar, apart from the page's own m_snackBar, carries the order confirmation
    // and the ticket warning.
    m_shellSnackBar = &services->get<SnackBarHost>();
    m_rights = services->get<ProviderScope>().watch<RoutePermissionProvider>(QStringLiteral("/orders"));
    connect(m_rights.get(), &ProviderBase::changed, this, &NewOrderScreenModel::changed);
    m_products = services->get<ProviderScope>().watch<ProductsProvider>();
    connect(m_products.get(), &ProviderBase::changed, this, &NewOrderScreenModel::showMenu);
    // Called once by hand because products that have already loaded may bring no further change
    // signal.
    showMenu();
    emit changed();
}

void NewOrderScreenModel::setTableId(const QString& id)
{
    if (id == m_tableId)
        return;
    m_tableId = id;
    // The order type follows the table: an id such as t1 gives dine-in and an empty id gives
    // takeaway. A type chosen earlier is overwritten when the table changes.
    m_orderType = id.isEmpty() ? OrderType::takeaway : OrderType::dineIn;
    emit argumentsChanged();
    emit changed();
}

void NewOrderScreenModel::setTableName(const QString& name)
{
    if (name == m_tableName)
        return;
    m_tableName = name;
    emit argumentsChanged();
    emit changed();
}

void NewOrderScreenModel::setOrderId(const QString& id)
{
    if (id == m_orderId)
        return;
    m_orderId = id;
    emit argumentsChanged();
    emit changed();
}

void NewOrderScreenModel::setOrderNumber(const QString& number)
{
    if (number == m_orderNumber)
        return;
    m_orderNumber = number;
    emit argumentsChanged();
    emit changed();
}

QVariantList NewOrderScreenModel::typeEntries()
{
    QVariantList entries;
    // The name entry is what selectType() turns back into an enum value; the text entry is for
    // display.
    for (OrderType type : {OrderType::dineIn, OrderType::takeaway, OrderType::delivery})
        entries.append(QVariantMap{{QStringLiteral("name"), enumName(type)},
                                   {QStringLiteral("text"), enumEmoji(type) + QLatin1Char(' ') + enumLabel(type)}});
    return entries;
}

void NewOrderScreenModel::selectType(const QString& name)
{
    if (!showsTypeMenu())
        return;
    m_orderType = enumFromString<OrderType>(name);
    emit changed();
}

QString NewOrderScreenModel::title() const
{
    // Adding items takes precedence over the table name, and the table name over the order type.
    // With a table named T4 a new order reads "New Order — T4".
    if (amendmentMode())
        return QStringLiteral("Add Items — Order #") + m_orderNumber;
    if (!m_tableName.isEmpty())
        return QStringLiteral("New Order — ") + m_tableName;
    return QStringLiteral("New ") + enumLabel(m_orderType) + QStringLiteral(" Order");
}

QString NewOrderScreenModel::sendLabel() const
{
    return amendmentMode() ? QStringLiteral("Add Items") : QStringLiteral("Place Order");
}

QVariantList NewOrderScreenModel::lines() const
{
    QVariantList list;
    for (const OrderItem& item : m_lines)
        list.append(QVariant::fromValue(item));
    return list;
}

QString NewOrderScreenModel::headerText() const
{
    // Counts lines, not pieces: two lines with quantities 3 and 1 give "Order (2 items)".
    return QStringLiteral("Order (%1 items)").arg(m_lines.size());
}

double NewOrderScreenModel::total() const
{
    // A throwaway order holds the lines so that the sum comes from OrderModel::total() and not
    // from a second formula here.
    OrderModel draft;
    draft.items = m_lines;
    return draft.total();
}

QString NewOrderScreenModel::totalText() const
{
    // Two decimals are kept here, so 249.5 reads ₹249.50, whereas cartText() uses the whole-rupee
    // format.
    return QStringLiteral("₹") + QString::number(total(), 'f', 2);
}

QString NewOrderScreenModel::cartText() const
{
    return Formatters::wholeRupees(total());
}

QString NewOrderScreenModel::lineText(const QVariant& value)
{
    const OrderItem item = value.value<OrderItem>();
    // A price of 120 with quantity 3 gives a line amount of 360.
    return Formatters::wholeRupees(item.price) + QStringLiteral(" × ") + QString::number(item.quantity) +
           QStringLiteral(" = ") + Formatters::wholeRupees(item.price * double(item.quantity));
}

void NewOrderScreenModel::setSearchText(const QString& text)
{
    if (text == m_search)
        return;
    m_search = text;
    refilter();
    emit changed();
}

void NewOrderScreenModel::selectCategory(const QString& category)
{
    m_category = category;
    refilter();
    emit changed();
}

QStringList NewOrderScreenModel::categories() const
{
    // An error hides the categories even if products from before it are still held, in step with
    // refilter().
    if (!m_products || !m_products->hasValue() || m_products->hasError())
        return {};
    QStringList names;
    for (const ProductModel& product : m_products->value()) {
        // Products without a category add no entry, and a repeated category is listed once.
        if (product.category && !names.contains(*product.category))
            names.append(*product.category);
    }
    // QString's plain ordering is case-sensitive, so "Tea" sorts before "bakery".
    std::sort(names.begin(), names.end());
    return names;
}

QVariantList NewOrderScreenModel::products() const
{
    QVariantList list;
    for (const ProductModel& product : m_shown)
        list.append(QVariant::fromValue(product));
    return list;
}

QString NewOrderScreenModel::menuNotice() const
{
    if (m_products && m_products->hasError())
        return QStringLiteral("Error: ") + m_products->errorText();
    // While loading, the empty list means nothing yet, so "No items found" is held back.
    if (status() == Status::Loading)
        return {};
    return m_shown.isEmpty() ? QStringLiteral("No items found") : QString();
}

void NewOrderScreenModel::showMenu()
{
    // The error is tested first, so a failure shows even if older products are still held. Empty
    // refers to the whole menu, not to a search without matches.
    if (m_products->hasError())
        setStatus(Status::Failed, m_products->errorText());
    else if (!m_products->hasValue())
        setStatus(Status::Loading);
    else
        setStatus(m_products->value().isEmpty() ? Status::Empty : Status::Ready);
    refilter();
}

// Rebuilds m_shown from the provider's products. A product must pass both tests: with search "tea"
// and category "Drinks", "Iced Tea" in Drinks stays while "Tea Cake" in Bakery is left out by the
// category test. Without usable products the list ends up empty.
void NewOrderScreenModel::refilter()
{
    m_shown.clear();
    if (m_products && m_products->hasValue() && !m_products->hasError()) {
        const QString search = m_search.toLower();
        for (const ProductModel& product : m_products->value()) {
            // A missing category is treated as empty text, so such a product disappears once a
            // category is chosen. An empty m_category turns that test off.
            const QString category = product.category.value_or(QString());
            if (!search.isEmpty() && !product.name.toLower().contains(search) && !category.toLower().contains(search))
                continue;
            if (!m_category.isEmpty() && category != m_category)
                continue;
            m_shown.append(product);
        }
    }
    emit menuChanged();
}

void NewOrderScreenModel::setNotes(const QString& notes)
{
    if (notes == m_notes)
        return;
    m_notes = notes;
    emit changed();
}

void NewOrderScreenModel::setRush(bool rush)
{
    if (rush == m_rush)
        return;
    m_rush = rush;
    emit changed();
}

void NewOrderScreenModel::setVip(bool vip)
{
    if (vip == m_vip)
        return;
    m_vip = vip;
    emit changed();
}

bool NewOrderScreenModel::allowed() const
{
    // Until the rights have been attached nothing is allowed.
    if (!m_rights)
        return false;
    const RoutePermissionState& rights = m_rights->value();
    return amendmentMode() ? rights.canUpdate : rights.canCreate;
}

void NewOrderScreenModel::addProduct(const QString& productId)
{
    // A product already on the order gains quantity instead of a second line, capped at
    // maxQuantity. This comes before the menu lookup, so it works even if the product has left the
    // menu.
    for (OrderItem& line : m_lines) {
        if (line.productId == productId) {
            line.quantity = std::min(line.quantity + 1, OrderService::maxQuantity);
            emit changed();
            return;
        }
    }
    if (!m_products)
        return;
    for (const ProductModel& product : m_products->value()) {
        if (product.id != productId)
            continue;
        // Name, price and unit are copied, so a later menu change does not alter a line already
        // added. An id that matches no product adds nothing.
        OrderItem line;
        line.productId = product.id;
        line.name = product.name;
        line.price = product.price;
        line.unit = enumCode(product.unit);
        m_lines.append(line);
        emit changed();
        return;
    }
}

void NewOrderScreenModel::incrementLine(int index)
{
    if (index < 0 || index >= m_lines.size())
        return;
    m_lines[index].quantity = std::min(m_lines.at(index).quantity + 1, OrderService::maxQuantity);
    emit changed();
}

void NewOrderScreenModel::decrementLine(int index)
{
    if (index < 0 || index >= m_lines.size())
        return;
    // Quantity 2 drops to 1, while quantity 1 removes the line, so no line is left at zero.
    if (m_lines.at(index).quantity < 2)
        m_lines.removeAt(index);
    else
        --m_lines[index].quantity;
    emit changed();
}

void NewOrderScreenModel::removeLine(int index)
{
    if (index < 0 || index >= m_lines.size())
        return;
    m_lines.removeAt(index);
    emit changed();
}

void NewOrderScreenModel::setLineNotes(int index, const QString& text)
{
    if (index < 0 || index >= m_lines.size())
        return;
    // Clearing the text stores no note at all instead of an empty one.
    m_lines[index].itemNotes = text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    emit changed();
}

void NewOrderScreenModel::placeOrder()
{
    // Checked again at the moment of sending, because the rights can change while the page is
    // open. The message names update or create according to the mode.
    if (!allowed()) {
        const PermissionAction action = amendmentMode() ? PermissionAction::update : PermissionAction::create;
        say(PermissionCenter::deniedActionMessage(QStringLiteral("/orders"), action), SnackBarTone::error);
        return;
    }
    // m_busy blocks a second press while an order is on its way, which would otherwise place it
    // twice.
    if (m_busy || m_lines.isEmpty() || !m_orders)
        return;
    m_busy = true;
    emit changed();
    // Clearing m_busy allows another try, and the lines are left as they were.
    const auto failed = [this](const QString& error) {
        m_busy = false;
        emit changed();
        say(QStringLiteral("Error placing order: ") + error, SnackBarTone::error);
    };
    // Adding items sends just the order id and the lines; the type, table, notes, rush and VIP
    // values go with new orders alone.
    if (amendmentMode()) {
        run(amended(m_orders, m_orderId, m_lines), [this](const OrderModel& order) { sent(order); }, failed);
        return;
    }
    OrderRequest request;
    request.items = m_lines;
    request.orderType = m_orderType;
    // Empty texts are not copied, so the request's optional fields stay unset.
    if (!m_tableId.isEmpty())
        request.tableId = m_tableId;
    if (!m_tableName.isEmpty())
        request.tableName = m_tableName;
    if (!m_notes.isEmpty())
        request.notes = m_notes;
    request.isRush = m_rush;
    request.isVip = m_vip;
    run(created(m_orders, request), [this](const OrderModel& order) { sent(order); }, failed);
}

// Handles success for both modes; order is the service's result and goes on to the kitchen ticket.
void NewOrderScreenModel::sent(const OrderModel& order)
{
    m_busy = false;
    const bool amendment = amendmentMode();
    const QString text = amendment
        ? QStringLiteral("Items added to order #") + m_orderNumber + QStringLiteral("!")
        : QStringLiteral("Order placed for ") + (m_tableName.isEmpty() ? enumLabel(m_orderType) : m_tableName) +
              QStringLiteral("!");
    if (m_shellSnackBar)
        m_shellSnackBar->showMessage(text, SnackBarTone::success, int(SnackBarMessage::standardDuration.count()));
    // After the confirmation, so a ticket that did not print is what stays on show.
    if (m_tickets) {
        // Set when items were added, which makes printTicket() choose the amendment ticket with
        // these lines; left unset, the whole order is printed.
        std::optional<QList<OrderItem>> added;
        if (amendment)
            added = m_lines;
        reportTicket(m_tickets, m_shellSnackBar, order, added);
    }
    emit changed();
    // Emitted last, once the confirmation is up and printing has been started; it does not wait
    // for the ticket to finish.
    emit placed();
}
