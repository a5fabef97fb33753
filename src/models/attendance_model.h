/*
 * Defines the attendance record, its two enums and the text tables that go with them. The struct
 * holds typed C++ values, and its property list gives QML a view of the same data: plain fields
 * are exposed directly, while enums and optionals pass through the small getters near the end. The
 * status, the clock-out time and the sources are separate fields that nothing here keeps in step,
 * so code that changes one must see to the others.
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

// Who recorded a clock event; a manual entry counts as the admin's for rights.
enum class ClockSource { staff, admin, manual };

// The names follow the order of the enumerators, so a new source needs its name at the same place.
// There are no labels, as the record exposes sources by name only.
template <>
struct EnumTraits<ClockSource>
{
    static constexpr const char* typeName = "ClockSource";
    static constexpr std::array names{"staff", "admin", "manual"};
    static constexpr ClockSource fallback = ClockSource::staff;
};

// Stored as a field of its own and not worked out from clockOut. The arrays below list their texts
// in this order, so reordering the enumerators means reordering both arrays.
enum class AttendanceStatus { clockedIn, clockedOut, absent };

template <>
struct EnumTraits<AttendanceStatus>
{
    static constexpr const char* typeName = "AttendanceStatus";
    // These are the stored words: toFirestore writes the status by name, so renaming one affects
    // documents already saved.
    static constexpr std::array names{"clockedIn", "clockedOut", "absent"};
    // Display wording only; toFirestore does not write it, so it can change without touching
    // stored data.
    static constexpr std::array labels{"Clocked In", "Clocked Out", "Absent"};
    static constexpr AttendanceStatus fallback = AttendanceStatus::absent;
};

// Hours and minutes of a whole minute count, each at least two digits ("02:05", "100:00");
// the clock card shows worked time the same way.
QString formatMinutes(qint64 minutes);

// One clock-in and clock-out of a staff member, with where each happened and the last
// correction by an owner or manager.
struct AttendanceModel
{
    // A gadget is a value type with properties but no signals, so bindings are not told when a
    // field changes. MEMBER properties can also be written from QML, while those with only a READ
    // getter cannot.
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString staffId MEMBER staffId)
    Q_PROPERTY(QString staffName MEMBER staffName)
    Q_PROPERTY(Timestamp date MEMBER date)
    Q_PROPERTY(Timestamp clockIn MEMBER clockIn)
    Q_PROPERTY(QVariant clockOut READ qmlClockOut)
    Q_PROPERTY(QString status READ statusName)
    Q_PROPERTY(QString statusLabel READ statusLabel)
    Q_PROPERTY(QVariant clockInLat READ qmlClockInLat)
    Q_PROPERTY(QVariant clockInLng READ qmlClockInLng)
    Q_PROPERTY(QVariant clockInAddress READ qmlClockInAddress)
    Q_PROPERTY(QVariant clockInInside READ qmlClockInInside)
    Q_PROPERTY(QVariant clockOutLat READ qmlClockOutLat)
    Q_PROPERTY(QVariant clockOutLng READ qmlClockOutLng)
    Q_PROPERTY(QVariant clockOutAddress READ qmlClockOutAddress)
    Q_PROPERTY(QVariant clockOutInside READ qmlClockOutInside)
    Q_PROPERTY(QString clockInSource READ clockInSourceName)
    Q_PROPERTY(QVariant clockOutSource READ qmlClockOutSource)
    Q_PROPERTY(QVariant editedBy READ qmlEditedBy)
    Q_PROPERTY(QVariant editedAt READ qmlEditedAt)
    Q_PROPERTY(QVariant editNote READ qmlEditNote)
    Q_PROPERTY(QString workedDurationLabel READ workedDurationLabel)
public:
    // Document id, taken from the argument of fromFirestore and left out of the map toFirestore
    // builds.
    QString id;
    QString staffId;
    QString staffName;
    // Local midnight of the clock-in day.
    Timestamp date;
    Timestamp clockIn;
    // Empty while the shift is open, which is what workedDuration tests; it does not look at
    // status.
    std::optional<Timestamp> clockOut;
    AttendanceStatus status = AttendanceStatus::clockedIn;
    // Latitude and longitude are separate optionals, so check both before using the position.
    std::optional<double> clockInLat;
    std::optional<double> clockInLng;
    std::optional<QString> clockInAddress;
    // Has three states: true, false and not recorded. An empty value should not be read as false.
    std::optional<bool> clockInInside;
    std::optional<double> clockOutLat;
    std::optional<double> clockOutLng;
    std::optional<QString> clockOutAddress;
    std::optional<bool> clockOutInside;
    // Has a default where clockOutSource is optional, because a record starts with a clock-in but
    // may have no clock-out yet.
    ClockSource clockInSource = ClockSource::staff;
    std::optional<ClockSource> clockOutSource;
    std::optional<QString> editedBy;
    std::optional<Timestamp> editedAt;
    std::optional<QString> editNote;

    // Positions, sources and the correction trail are written only when set.
    QVariantMap toFirestore() const;
    static ReadResult<AttendanceModel> fromFirestore(const QString& id, const QVariantMap& data,
                                                     const Clock& clock = Clock::system());

    // Clock-out less clock-in in microseconds; zero while still clocked in.
    qint64 workedDuration() const;
    QString workedDurationLabel() const;

    // The getters from here on turn enums into text and optionals into QVariant, since QML cannot
    // read std::optional.
    QString statusName() const { return enumName(status); }
    QString statusLabel() const { return enumLabel(status); }
    QString clockInSourceName() const { return enumName(clockInSource); }
    QVariant qmlClockOut() const { return qmlOptional(clockOut); }
    QVariant qmlClockInLat() const { return qmlOptional(clockInLat); }
    QVariant qmlClockInLng() const { return qmlOptional(clockInLng); }
    QVariant qmlClockInAddress() const { return qmlOptional(clockInAddress); }
    QVariant qmlClockInInside() const { return qmlOptional(clockInInside); }
    QVariant qmlClockOutLat() const { return qmlOptional(clockOutLat); }
    QVariant qmlClockOutLng() const { return qmlOptional(clockOutLng); }
    QVariant qmlClockOutAddress() const { return qmlOptional(clockOutAddress); }
    QVariant qmlClockOutInside() const { return qmlOptional(clockOutInside); }
    // Spelled out because the enum inside must first become its name; the empty QVariant reaches
    // QML as undefined.
    QVariant qmlClockOutSource() const { return clockOutSource ? QVariant(enumName(*clockOutSource)) : QVariant(); }
    QVariant qmlEditedBy() const { return qmlOptional(editedBy); }
    QVariant qmlEditedAt() const { return qmlOptional(editedAt); }
    QVariant qmlEditNote() const { return qmlOptional(editNote); }

    // Compares every field, including the id and the correction trail, so a corrected record is
    // unequal to its earlier copy.
    friend bool operator==(const AttendanceModel&, const AttendanceModel&) = default;
};

// Lets the record be held in a QVariant; the macro needs the complete type and must stay outside
// any namespace.
Q_DECLARE_METATYPE(AttendanceModel)
