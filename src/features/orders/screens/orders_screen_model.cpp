/*
 * Feeds the list of open orders and formats each card's texts. attach() subscribes to three
 * providers: the rights, the chosen order type and the filtered list, whose changes refill the
 * records through showList(). Choosing a type goes to the filter provider and not to the list, so
 * the model keeps no copy of the choice. The card helpers take the order as a QVariant and, apart
 * from the age, which needs the clock, depend on nothing but that order.
 */
#include "features/orders/screens/orders_screen_model.h"

#include "core/modules/service_set.h"
#include "core/routing/route_location.h"
#include "core/utils/formatters.h"
#include "features/permissions/services/permission_center.h"
#include "core/providers/provider_scope.h"
#include "core/utils/clock.h"

namespace {
const QString route = QStringLiteral("/orders");

// A variant that holds no order, and cannot be converted to one, yields a default-constructed
// OrderModel, so the helpers below work on that instead of failing.
OrderModel orderFrom(const QVariant& value)
{
    return value.value<OrderModel>();
}
}

OrdersScreenModel::OrdersScreenModel(QObject* parent) : ScreenModel(parent) {}

OrdersScreenModel::OrdersScreenModel(const ServiceSet& services, QObject* parent) : OrdersScreenModel(parent)
{
    attachTo(&services);
}

OrdersScreenModel::~OrdersScreenModel() = default;

// The clock is set before showList() fills the rows, since ageOf() returns an empty text without
// it. The calls at the end cover values the providers held before the connections were made.
void OrdersScreenModel::attach(const ServiceSet* services)
{
    if (!services)
        return;
    m_clock = &services->get<Clock>();
    m_rights = services->get<ProviderScope>().watch<RoutePermissionProvider>(route);
    connect(m_rights.get(), &ProviderBase::changed, this, &OrdersScreenModel::rightsChanged);
    m_filter = services->get<ProviderScope>().watch<OrderTypeFilterProvider>();
    connect(m_filter.get(), &ProviderBase::changed, this, &OrdersScreenModel::filterChanged);
    m_list = services->get<ProviderScope>().watch<FilteredActiveOrdersProvider>();
    connect(m_list.get(), &ProviderBase::changed, this, &OrdersScreenModel::showList);
    showList();
    emit rightsChanged();
    emit filterChanged();
}

void OrdersScreenModel::showList()
{
    if (!showProviderState(*m_list, QStringLiteral("Error: ") + m_list->errorText()))
        return;
    // A provider can pass the check above and still be loading. The page then shows Loading, and
    // the records stay as they are until the next change.
    if (m_list->isLoading()) {
        setStatus(Status::Loading);
        return;
    }
    // The records are replaced before the status is set, because the status is derived from them.
    m_orders.setRecords(m_list->value());
    setStatus(m_orders.records().isEmpty() ? Status::Empty : Status::Ready);
}

// False until attach() has run, as are canView() and canCreate().
bool OrdersScreenModel::resolved() const
{
    return m_rights && m_rights->value().resolved;
}

bool OrdersScreenModel::canView() const
{
    return m_rights && m_rights->value().canView;
}

bool OrdersScreenModel::canCreate() const
{
    return m_rights && m_rights->value().canCreate;
}

QString OrdersScreenModel::deniedText() const
{
    return PermissionCenter::deniedViewMessage(route);
}

// Empty both before attach() and when no type is chosen; the first test keeps the null handle from
// being dereferenced.
QString OrdersScreenModel::filter() const
{
    return m_filter && m_filter->value() ? enumName(*m_filter->value()) : QString();
}

// Each "name" is what setFilter() takes back, so the empty name of the first entry is the one that
// clears the filter.
QVariantList OrdersScreenModel::filterEntries()
{
    QVariantList entries{QVariantMap{{QStringLiteral("name"), QString()}, {QStringLiteral("text"), QStringLiteral("All Orders")}}};
    for (OrderType type : {OrderType::dineIn, OrderType::takeaway, OrderType::delivery})
        entries.append(QVariantMap{{QStringLiteral("name"), enumName(type)},
                                   {QStringLiteral("text"), enumEmoji(type) + QLatin1Char(' ') + enumLabel(type)}});
    return entries;
}

// Emits nothing itself: filterChanged is tied to the provider's own change signal in attach().
// Before that there is no provider, and the call does nothing.
void OrdersScreenModel::setFilter(const QString& typeName)
{
    if (!m_filter)
        return;
    if (typeName.isEmpty())
        m_filter->select(std::nullopt);
    else
        m_filter->select(enumFromString<OrderType>(typeName));
}

// The label is used only when the table name is absent; a name that is present but empty is shown
// as it is.
QString OrdersScreenModel::placeOf(const QVariant& value)
{
    const OrderModel order = orderFrom(value);
    return order.tableName ? *order.tableName : enumLabel(order.orderType);
}

QString OrdersScreenModel::linesOf(const QVariant& value)
{
    QStringList parts;
    for (const OrderItem& item : orderFrom(value).items)
        parts.append(QString::number(item.quantity) + QStringLiteral("× ") + item.name);
    return parts.join(QStringLiteral(", "));
}

// Counts pieces, not lines: 2 of one dish and 3 of another give "5 items".
QString OrdersScreenModel::itemsOf(const QVariant& value)
{
    return QString::number(orderFrom(value).itemCount()) + QStringLiteral(" items");
}

QString OrdersScreenModel::totalOf(const QVariant& value)
{
    return Formatters::wholeRupees(orderFrom(value).total());
}

QString OrdersScreenModel::statusLabelOf(const QVariant& value)
{
    return enumLabel(orderFrom(value).status);
}

// The first four colors match the line states on the detail page, so a change there belongs here
// too. The return after the switch gives a value outside the enumerators the same grey as a billed
// order.
QColor OrdersScreenModel::statusColorOf(const QVariant& value)
{
    switch (orderFrom(value).status) {
    case OrderStatus::placed:
        return QColor(0x21, 0x96, 0xF3);
    case OrderStatus::preparing:
        return QColor(0xFF, 0x98, 0x00);
    case OrderStatus::ready:
        return QColor(0x4C, 0xAF, 0x50);
    case OrderStatus::served:
        return QColor(0x00, 0x96, 0x88);
    case OrderStatus::billed:
        return QColor(0x9E, 0x9E, 0x9E);
    case OrderStatus::cancelled:
        return QColor(0xF4, 0x43, 0x36);
    }
    return QColor(0x9E, 0x9E, 0x9E);
}

QString OrdersScreenModel::ageOf(const QVariant& value) const
{
    if (!m_clock)
        return {};
    // 60,000,000 microseconds make one minute: 3,540,000,000 elapsed gives 59, shown as "59m ago".
    return Formatters::elapsedMinutes(orderFrom(value).elapsedMicroseconds(*m_clock) / 60'000'000) + QStringLiteral(" ago");
}

// The id is encoded before it joins the path, as the detail page does for its bill route, so that
// reserved characters in it do not change the route.
QString OrdersScreenModel::pathOf(const QString& orderId)
{
    return QStringLiteral("/orders/") + RouteLocation::encoded(orderId);
}
