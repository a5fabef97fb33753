/*
 * Holds one dining table as a plain value that can be stored, compared and read by QML. The text
 * names of TableStatus link the enum to the document: toFirestore writes enumName(status), and
 * fromFirestore reads the same key with available as its fallback. Optional members reach QML
 * through the qml accessors. Changes go through copyWith, which returns a new record and leaves
 * this one as it was.
 */
#pragma once
#include "core/data/db/timestamp.h"
#include "core/utils/clock.h"
#include "domain/records/enum_traits.h"
#include "domain/records/read_result.h"
#include "domain/records/record_qml.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <optional>

enum class TableStatus { available, occupied, reserved, billing };

// The three arrays list their texts in the order of the enumerators, so a new status needs an
// entry at the same place in each. The names are also the stored form, so renaming one affects how
// documents already written are read.
template <>
struct EnumTraits<TableStatus>
{
    static constexpr const char* typeName = "TableStatus";
    static constexpr std::array names{"available", "occupied", "reserved", "billing"};
    static constexpr std::array labels{"Available", "Occupied", "Reserved", "Billing"};
    static constexpr std::array emojis{"✅", "🔴", "🟡", "🔵"};
    static constexpr TableStatus fallback = TableStatus::available;
};

// One dining table and its place on the floor plan (positions are fractions of the plan).
struct TableModel
{
    // Q_GADGET gives the struct a meta-object without making it a QObject, so it stays copyable
    // but has no change signals. The macro also leaves the access private, hence the "public:"
    // after the properties.
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(qint64 number MEMBER number)
    Q_PROPERTY(QVariant label READ qmlLabel)
    Q_PROPERTY(qint64 capacity MEMBER capacity)
    Q_PROPERTY(qint64 floor MEMBER floor)
    Q_PROPERTY(QString status READ statusName)
    Q_PROPERTY(QVariant currentOrderId READ qmlCurrentOrderId)
    Q_PROPERTY(Timestamp createdAt MEMBER createdAt)
    Q_PROPERTY(QVariant updatedAt READ qmlUpdatedAt)
    Q_PROPERTY(QVariant posX READ qmlPosX)
    Q_PROPERTY(QVariant posY READ qmlPosY)
    Q_PROPERTY(QVariant shape READ qmlShape)
    Q_PROPERTY(QVariant assignedServerId READ qmlAssignedServerId)
    Q_PROPERTY(QVariant assignedServerName READ qmlAssignedServerName)
    Q_PROPERTY(QString displayName READ displayName)
public:
    QString id;
    qint64 number = 0;
    std::optional<QString> label;
    qint64 capacity = 4;
    qint64 floor = 0;
    TableStatus status = TableStatus::available;
    std::optional<QString> currentOrderId;
    Timestamp createdAt;
    std::optional<Timestamp> updatedAt;
    // An empty optional means that the table has no position; 0 is a position in its own right.
    std::optional<double> posX;
    std::optional<double> posY;
    std::optional<QString> shape;
    std::optional<QString> assignedServerId;
    std::optional<QString> assignedServerName;

    // A field not given keeps its value, so a label or a position cannot be removed this way.
    struct Changes
    {
        std::optional<qint64> capacity;
        std::optional<qint64> floor;
        std::optional<QString> label;
        std::optional<qint64> number;
        std::optional<double> posX;
        std::optional<double> posY;
    };

    QVariantMap toFirestore() const;
    static ReadResult<TableModel> fromFirestore(const QString& id, const QVariantMap& data,
                                                const Clock& clock = Clock::system());
    TableModel copyWith(const Changes& changes, const Clock& clock = Clock::system()) const;

    // The label when there is one (even an empty one), else "Table " and the number.
    QString displayName() const;

    QString statusName() const { return enumName(status); }
    QVariant qmlLabel() const { return qmlOptional(label); }
    QVariant qmlCurrentOrderId() const { return qmlOptional(currentOrderId); }
    QVariant qmlUpdatedAt() const { return qmlOptional(updatedAt); }
    QVariant qmlPosX() const { return qmlOptional(posX); }
    QVariant qmlPosY() const { return qmlOptional(posY); }
    QVariant qmlShape() const { return qmlOptional(shape); }
    QVariant qmlAssignedServerId() const { return qmlOptional(assignedServerId); }
    QVariant qmlAssignedServerName() const { return qmlOptional(assignedServerName); }

    // Compares updatedAt too, so a copyWith that changes nothing else still gives an unequal
    // record once the clock has moved on.
    friend bool operator==(const TableModel&, const TableModel&) = default;
};

Q_DECLARE_METATYPE(TableModel)
