/*
 * Defines an order and its lines as plain values that are stored as maps and shown to QML. Reading
 * a document gives a ReadResult around an OrderModel with its list of OrderItem lines, and
 * toFirestore and toMap lead back to maps. The order and each of its lines carry separate
 * statuses. Being const, copyWith leaves its source alone and returns an altered copy. QML sees
 * enums by name and optionals as QVariant, through the small accessors at the end of each struct.
 */
#pragma once
#include "core/data/db/timestamp.h"
#include "core/utils/clock.h"
#include "domain/records/cart_item.h"
#include "domain/records/enum_traits.h"
#include "domain/records/read_result.h"
#include "domain/records/record_qml.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <optional>

enum class OrderType { dineIn, takeaway, delivery };
enum class OrderStatus { placed, preparing, ready, served, billed, cancelled };
enum class OrderItemStatus { pending, preparing, ready, served };

template <>
struct EnumTraits<OrderType>
{
    static constexpr const char* typeName = "OrderType";
    // Entries follow the order of the enumerators, here and in labels and emojis: takeaway has the
    // value 1 and sits at index 1 in all three arrays. A new enumerator needs an entry at the same
    // position in each.
    static constexpr std::array names{"dineIn", "takeaway", "delivery"};
    static constexpr std::array labels{"Dine-in", "Takeaway", "Delivery"};
    static constexpr std::array emojis{"🍴", "📦", "🛵"};
    static constexpr OrderType fallback = OrderType::dineIn;
};

template <>
struct EnumTraits<OrderStatus>
{
    static constexpr const char* typeName = "OrderStatus";
    static constexpr std::array names{"placed", "preparing", "ready", "served", "billed", "cancelled"};
    static constexpr std::array labels{"Placed", "Preparing", "Ready", "Served", "Billed", "Cancelled"};
    static constexpr std::array emojis{"📝", "👨🍳", "✅", "🍽️", "🧾", "❌"};
    static constexpr OrderStatus fallback = OrderStatus::placed;
};

template <>
struct EnumTraits<OrderItemStatus>
{
    // This enum has no emojis array, unlike the two above, so generic code that reads one does not
    // compile for it.
    static constexpr const char* typeName = "OrderItemStatus";
    static constexpr std::array names{"pending", "preparing", "ready", "served"};
    static constexpr std::array labels{"Pending", "Preparing", "Ready", "Served"};
    static constexpr OrderItemStatus fallback = OrderItemStatus::pending;
};

// One order line with its own kitchen state and kitchen-ticket number.
struct OrderItem
{
    // Q_GADGET ends in private access, so the "public:" after the properties is required. QML can
    // write MEMBER properties but not those with only READ, which makes status and the optional
    // fields read-only there.
    Q_GADGET
    Q_PROPERTY(QString productId MEMBER productId)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(double price MEMBER price)
    Q_PROPERTY(qint64 quantity MEMBER quantity)
    Q_PROPERTY(QString unit MEMBER unit)
    Q_PROPERTY(QVariant itemNotes READ qmlItemNotes)
    Q_PROPERTY(QString status READ statusName)
    Q_PROPERTY(qint64 kotNumber MEMBER kotNumber)
    Q_PROPERTY(QVariant preparationStartedAt READ qmlPreparationStartedAt)
    Q_PROPERTY(QVariant kitchenStation READ qmlKitchenStation)
public:
    QString productId;
    // The line keeps its own name, price and unit beside productId, so an order's total can be
    // summed without looking up the product.
    QString name;
    double price = 0;
    qint64 quantity = 1;
    QString unit = QStringLiteral("pcs");
    std::optional<QString> itemNotes;
    OrderItemStatus status = OrderItemStatus::pending;
    // Starts at 1 like OrderModel::currentKotNumber, so a line and an order built from defaults
    // agree.
    qint64 kotNumber = 1;
    std::optional<Timestamp> preparationStartedAt;
    std::optional<QString> kitchenStation;

    // What copyWith may change; a field not given keeps its value.
    struct Changes
    {
        // An empty optional means "no change", so a note cannot be removed this way; an empty
        // string still counts as a given value.
        std::optional<QString> itemNotes;
        std::optional<qint64> kotNumber;
        std::optional<qint64> quantity;
        std::optional<OrderItemStatus> status;
    };

    QVariantMap toMap() const;
    static ReadResult<OrderItem> fromMap(const QVariantMap& map);
    static OrderItem read(DocumentReader& reader);

    OrderItem copyWith(const Changes& changes) const;
    CartItem toCartItem() const;

    QString statusName() const { return enumName(status); }
    QVariant qmlItemNotes() const { return qmlOptional(itemNotes); }
    QVariant qmlPreparationStartedAt() const { return qmlOptional(preparationStartedAt); }
    QVariant qmlKitchenStation() const { return qmlOptional(kitchenStation); }

    // Compares each field, doubles exactly, so prices that differ only by rounding make two lines
    // unequal.
    friend bool operator==(const OrderItem&, const OrderItem&) = default;
};

// What a table, a takeaway or a delivery guest asked for, before it is billed.
struct OrderModel
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(qint64 orderNumber MEMBER orderNumber)
    Q_PROPERTY(QVariant tableId READ qmlTableId)
    Q_PROPERTY(QVariant tableName READ qmlTableName)
    Q_PROPERTY(QVariantList items READ qmlItems)
    Q_PROPERTY(QString status READ statusName)
    Q_PROPERTY(QString orderType READ orderTypeName)
    Q_PROPERTY(QVariant waiterId READ qmlWaiterId)
    Q_PROPERTY(QVariant waiterName READ qmlWaiterName)
    Q_PROPERTY(QVariant notes READ qmlNotes)
    Q_PROPERTY(qint64 currentKotNumber MEMBER currentKotNumber)
    Q_PROPERTY(Timestamp createdAt MEMBER createdAt)
    Q_PROPERTY(Timestamp updatedAt MEMBER updatedAt)
    Q_PROPERTY(bool isRush MEMBER isRush)
    Q_PROPERTY(QVariant customerName READ qmlCustomerName)
    Q_PROPERTY(QVariant customerPhone READ qmlCustomerPhone)
    Q_PROPERTY(bool isCustomerOrder MEMBER isCustomerOrder)
    Q_PROPERTY(bool isVip MEMBER isVip)
    Q_PROPERTY(double total READ total)
    Q_PROPERTY(qint64 itemCount READ itemCount)
    Q_PROPERTY(bool allItemsReady READ allItemsReady)
    Q_PROPERTY(bool allItemsServed READ allItemsServed)
public:
    QString id;
    qint64 orderNumber = 0;
    std::optional<QString> tableId;
    std::optional<QString> tableName;
    // The total and the item count are worked out from this list and have no fields of their own:
    // lines of 2 × 120 and 1 × 40 give a total of 280 and a count of 3.
    QList<OrderItem> items;
    OrderStatus status = OrderStatus::placed;
    OrderType orderType = OrderType::dineIn;
    std::optional<QString> waiterId;
    std::optional<QString> waiterName;
    std::optional<QString> notes;
    qint64 currentKotNumber = 1;
    Timestamp createdAt;
    Timestamp updatedAt;
    bool isRush = false;
    std::optional<QString> customerName;
    std::optional<QString> customerPhone;
    bool isCustomerOrder = false;
    bool isVip = false;

    struct Changes
    {
        std::optional<qint64> currentKotNumber;
        // Holds a complete list, not a single line or a difference. An empty list is a given value
        // and is not the same as no list.
        std::optional<QList<OrderItem>> items;
    };

    QVariantMap toFirestore() const;
    // The id is a separate argument because a Firestore document's id is not one of its fields.
    static ReadResult<OrderModel> fromFirestore(const QString& id, const QVariantMap& data,
                                                const Clock& clock = Clock::system());

    // Always moves updatedAt to the present, even when nothing else changes.
    OrderModel copyWith(const Changes& changes, const Clock& clock = Clock::system()) const;

    // Sum of price × quantity, line by line; no discount, tax or service charge.
    double total() const;
    // Sum of the quantities, not the number of lines.
    qint64 itemCount() const;
    // Microseconds since the order was placed.
    qint64 elapsedMicroseconds(const Clock& clock = Clock::system()) const;
    bool allItemsReady() const;
    bool allItemsServed() const;

    QString statusName() const { return enumName(status); }
    QString orderTypeName() const { return enumName(orderType); }
    QVariantList qmlItems() const { return qmlList(items); }
    QVariant qmlTableId() const { return qmlOptional(tableId); }
    QVariant qmlTableName() const { return qmlOptional(tableName); }
    QVariant qmlWaiterId() const { return qmlOptional(waiterId); }
    QVariant qmlWaiterName() const { return qmlOptional(waiterName); }
    QVariant qmlNotes() const { return qmlOptional(notes); }
    QVariant qmlCustomerName() const { return qmlOptional(customerName); }
    QVariant qmlCustomerPhone() const { return qmlOptional(customerPhone); }

    // The comparison includes updatedAt, so a copyWith result with a later time differs from its
    // source even when no change was given.
    friend bool operator==(const OrderModel&, const OrderModel&) = default;
};

// Lets QVariant hold these types; the macro has to stand at global scope, after the full
// definitions.
Q_DECLARE_METATYPE(OrderItem)
Q_DECLARE_METATYPE(OrderModel)
