/*
 * Describes one planned shift as a plain value, together with the kinds of shift and their names,
 * labels and emojis. The record is read from and written to document maps, and QML sees the role
 * and the shift type as text through the accessors.
 */
#pragma once
#include "core/data/db/timestamp.h"
#include "core/utils/clock.h"
#include "domain/records/enum_traits.h"
#include "domain/records/read_result.h"
#include "domain/records/record_qml.h"
#include "domain/permissions/staff_role.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <optional>

enum class ShiftType { morning, afternoon, evening, night, custom };

template <>
struct EnumTraits<ShiftType>
{
    static constexpr const char* typeName = "ShiftType";
    // The position in each array matches the enumerator's value: night is 3 and stands at index 3
    // in names, labels and emojis. Insert a new kind at the same place in all of them.
    static constexpr std::array names{"morning", "afternoon", "evening", "night", "custom"};
    static constexpr std::array labels{"Morning", "Afternoon", "Evening", "Night", "Custom"};
    static constexpr std::array emojis{"🌅", "☀️", "🌆", "🌙", "⚙️"};
    // The fallback is the last enumerator, not the one with value 0, and equals the default of
    // ShiftModel::shiftType.
    static constexpr ShiftType fallback = ShiftType::custom;
};

// One planned shift. The end lies on the next day for a shift that runs past midnight; the
// role is the staff member's when the shift was planned.
struct ShiftModel
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString staffId MEMBER staffId)
    Q_PROPERTY(QString staffName MEMBER staffName)
    Q_PROPERTY(QString role READ roleName)
    Q_PROPERTY(QString shiftType READ shiftTypeName)
    Q_PROPERTY(QString shiftTypeLabel READ shiftTypeLabel)
    Q_PROPERTY(QString shiftTypeEmoji READ shiftTypeEmoji)
    Q_PROPERTY(Timestamp date MEMBER date)
    Q_PROPERTY(Timestamp startTime MEMBER startTime)
    Q_PROPERTY(Timestamp endTime MEMBER endTime)
    Q_PROPERTY(QVariant notes READ qmlNotes)
    Q_PROPERTY(bool isSwapRequested MEMBER isSwapRequested)
    Q_PROPERTY(QVariant swapWithStaffId READ qmlSwapWithStaffId)
    Q_PROPERTY(Timestamp createdAt MEMBER createdAt)
public:
    QString id;
    QString staffId;
    QString staffName;
    StaffRole role = StaffRole::waiter;
    ShiftType shiftType = ShiftType::custom;
    Timestamp date;
    Timestamp startTime;
    // A full moment, not a time of day: a shift from 22:00 on 3 May to 06:00 on 4 May is 8 hours
    // by plain subtraction.
    Timestamp endTime;
    std::optional<QString> notes;
    bool isSwapRequested = false;
    // Independent of isSwapRequested: the struct does not force the two to agree, so code that
    // sets one has to consider the other.
    std::optional<QString> swapWithStaffId;
    Timestamp createdAt;

    QVariantMap toFirestore() const;
    static ReadResult<ShiftModel> fromFirestore(const QString& id, const QVariantMap& data,
                                                const Clock& clock = Clock::system());

    QString roleName() const { return enumName(role); }
    QString shiftTypeName() const { return enumName(shiftType); }
    QString shiftTypeLabel() const { return enumLabel(shiftType); }
    QString shiftTypeEmoji() const { return enumEmoji(shiftType); }
    QVariant qmlNotes() const { return qmlOptional(notes); }
    QVariant qmlSwapWithStaffId() const { return qmlOptional(swapWithStaffId); }

    friend bool operator==(const ShiftModel&, const ShiftModel&) = default;
};

Q_DECLARE_METATYPE(ShiftModel)
