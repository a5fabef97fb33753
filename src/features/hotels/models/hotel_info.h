#pragma once
#include "core/data/db/timestamp.h"
#include "core/utils/clock.h"
#include "domain/records/enum_traits.h"
#include "domain/records/read_result.h"

#include <QMetaType>
#include <QString>
#include <QVariantMap>
#include <optional>

enum class HotelStatus { active, suspended, archived };

template <>
struct EnumTraits<HotelStatus>
{
    static constexpr const char* typeName = "HotelStatus";
    static constexpr std::array names{"active", "suspended", "archived"};
    static constexpr HotelStatus fallback = HotelStatus::active;
    // Lenient: trimmed, any case; "inactive" and "locked" are older words for suspended.
    static HotelStatus fromString(const QString& text);
};

// One store the user may open, as listed under user_hotels/{uid}/hotels/{storeId}.
struct HotelInfo
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString slug MEMBER slug)
    Q_PROPERTY(QString role MEMBER role)
    Q_PROPERTY(QString roleLabel READ roleLabel)
    Q_PROPERTY(bool isOwner READ isOwner)
    Q_PROPERTY(bool isActive READ isActive)
public:
    QString id;
    QString name;
    QString slug;
    QString role = QStringLiteral("owner");
    std::optional<QString> customRoleName;
    HotelStatus status = HotelStatus::active;
    Timestamp createdAt;

    bool isOwner() const { return role == QLatin1String("owner"); }
    bool isActive() const { return status == HotelStatus::active; }
    QString roleLabel() const;

    QVariantMap toFirestore() const;
    static ReadResult<HotelInfo> fromFirestore(const QString& id, const QVariantMap& data,
                                               const Clock& clock = Clock::system());

    friend bool operator==(const HotelInfo&, const HotelInfo&) = default;
};

Q_DECLARE_METATYPE(HotelInfo)
