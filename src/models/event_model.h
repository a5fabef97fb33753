#pragma once
#include "core/data/db/timestamp.h"
#include "core/utils/clock.h"
#include "domain/records/document_reader.h"
#include "domain/records/enum_traits.h"
#include "domain/records/read_result.h"
#include "domain/records/record_qml.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <optional>

enum class EventStatus { enquired, confirmed, completed, cancelled };

template <>
struct EnumTraits<EventStatus>
{
    static constexpr const char* typeName = "EventStatus";
    static constexpr std::array names{"enquired", "confirmed", "completed", "cancelled"};
    static constexpr std::array labels{"Enquired", "Confirmed", "Completed", "Cancelled"};
    static constexpr EventStatus fallback = EventStatus::enquired;
};

// Unlike other enums, a stored status is read strictly: missing or null is no status, an
// exact value name its value, and anything else fails with "Invalid event status: <value>".
ReadResult<std::optional<EventStatus>> eventStatusFromStoredValue(const QVariant& stored);

// One menu line of a party booking.
struct EventMenuItem
{
    Q_GADGET
    Q_PROPERTY(QString productId MEMBER productId)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(qint64 quantity MEMBER quantity)
public:
    QString productId;
    QString name;
    qint64 quantity = 1;

    QVariantMap toMap() const;
    static ReadResult<EventMenuItem> fromMap(const QVariantMap& map);
    static EventMenuItem read(DocumentReader& reader);

    friend bool operator==(const EventMenuItem&, const EventMenuItem&) = default;
};

// A party booking. The total is stored as given.
struct EventModel
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString eventName MEMBER eventName)
    Q_PROPERTY(QString clientName MEMBER clientName)
    Q_PROPERTY(QString clientPhone MEMBER clientPhone)
    Q_PROPERTY(Timestamp eventDate MEMBER eventDate)
    Q_PROPERTY(qint64 guestCount MEMBER guestCount)
    Q_PROPERTY(QVariantList menu READ qmlMenu)
    Q_PROPERTY(double perPlatePrice MEMBER perPlatePrice)
    Q_PROPERTY(double totalAmount MEMBER totalAmount)
    Q_PROPERTY(double advancePaid MEMBER advancePaid)
    Q_PROPERTY(QVariant status READ qmlStatus)
    Q_PROPERTY(QString effectiveStatus READ effectiveStatusName)
    Q_PROPERTY(QString effectiveStatusLabel READ effectiveStatusLabel)
    Q_PROPERTY(QVariant specialInstructions READ qmlSpecialInstructions)
    Q_PROPERTY(Timestamp createdAt MEMBER createdAt)
public:
    QString id;
    QString eventName;
    QString clientName;
    QString clientPhone;
    Timestamp eventDate;
    qint64 guestCount = 0;
    QList<EventMenuItem> menu;
    double perPlatePrice = 0;
    double totalAmount = 0;
    double advancePaid = 0;
    std::optional<EventStatus> status;
    std::optional<QString> specialInstructions;
    Timestamp createdAt;

    // "status" is written as the effective status.
    QVariantMap toFirestore() const;
    static ReadResult<EventModel> fromFirestore(const QString& id, const QVariantMap& data,
                                                const Clock& clock = Clock::system());

    // Completed and cancelled stand; every open event is confirmed once an advance is paid
    // and enquired before.
    EventStatus effectiveStatus() const;

    QString effectiveStatusName() const { return enumName(effectiveStatus()); }
    QString effectiveStatusLabel() const { return enumLabel(effectiveStatus()); }
    QVariantList qmlMenu() const { return qmlList(menu); }
    QVariant qmlStatus() const { return status ? QVariant(enumName(*status)) : QVariant(); }
    QVariant qmlSpecialInstructions() const { return qmlOptional(specialInstructions); }

    friend bool operator==(const EventModel&, const EventModel&) = default;
};

Q_DECLARE_METATYPE(EventMenuItem)
Q_DECLARE_METATYPE(EventModel)
