#pragma once
#include "core/data/db/timestamp.h"
#include "core/utils/clock.h"
#include "domain/records/enum_traits.h"
#include "models/ingredient_model.h"
#include "domain/records/read_result.h"
#include "domain/records/record_qml.h"

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <optional>

enum class WastageReason { expired, spoiled, kitchenError, overProduction, other };

template <>
struct EnumTraits<WastageReason>
{
    static constexpr const char* typeName = "WastageReason";
    static constexpr std::array names{"expired", "spoiled", "kitchenError", "overProduction", "other"};
    static constexpr std::array labels{"Expired", "Spoiled", "Kitchen Error", "Over Production", "Other"};
    static constexpr std::array emojis{"📅", "🤢", "👨🍳", "📈", "📝"};
    static constexpr WastageReason fallback = WastageReason::other;
};

// Only active entries count as losses; a reversed one keeps its reversal trail.
enum class WastageStatus { active, reversed };

template <>
struct EnumTraits<WastageStatus>
{
    static constexpr const char* typeName = "WastageStatus";
    static constexpr std::array names{"active", "reversed"};
    static constexpr WastageStatus fallback = WastageStatus::active;
};

// One logged loss of stock.
struct WastageModel
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString ingredientId MEMBER ingredientId)
    Q_PROPERTY(QString ingredientName MEMBER ingredientName)
    Q_PROPERTY(double quantity MEMBER quantity)
    Q_PROPERTY(QString unit READ unitName)
    Q_PROPERTY(QString unitSymbol READ unitSymbol)
    Q_PROPERTY(QString reason READ reasonName)
    Q_PROPERTY(QString reasonLabel READ reasonLabel)
    Q_PROPERTY(QString reasonEmoji READ reasonEmoji)
    Q_PROPERTY(QVariant notes READ qmlNotes)
    Q_PROPERTY(double estimatedCost MEMBER estimatedCost)
    Q_PROPERTY(Timestamp date MEMBER date)
    Q_PROPERTY(QVariant loggedBy READ qmlLoggedBy)
    Q_PROPERTY(Timestamp createdAt MEMBER createdAt)
    Q_PROPERTY(QString status READ statusName)
    Q_PROPERTY(QVariant reversedAt READ qmlReversedAt)
    Q_PROPERTY(QVariant reversedBy READ qmlReversedBy)
    Q_PROPERTY(QVariant reversalReason READ qmlReversalReason)
public:
    QString id;
    QString ingredientId;
    QString ingredientName;
    double quantity = 0;
    IngredientUnit unit = IngredientUnit::kg;
    WastageReason reason = WastageReason::other;
    std::optional<QString> notes;
    double estimatedCost = 0;
    // When the loss happened.
    Timestamp date;
    std::optional<QString> loggedBy;
    Timestamp createdAt;
    WastageStatus status = WastageStatus::active;
    std::optional<Timestamp> reversedAt;
    std::optional<QString> reversedBy;
    std::optional<QString> reversalReason;

    QVariantMap toFirestore() const;
    static ReadResult<WastageModel> fromFirestore(const QString& id, const QVariantMap& data,
                                                  const Clock& clock = Clock::system());

    QString unitName() const { return enumName(unit); }
    QString unitSymbol() const { return enumSymbol(unit); }
    QString reasonName() const { return enumName(reason); }
    QString reasonLabel() const { return enumLabel(reason); }
    QString reasonEmoji() const { return enumEmoji(reason); }
    QString statusName() const { return enumName(status); }
    QVariant qmlNotes() const { return qmlOptional(notes); }
    QVariant qmlLoggedBy() const { return qmlOptional(loggedBy); }
    QVariant qmlReversedAt() const { return qmlOptional(reversedAt); }
    QVariant qmlReversedBy() const { return qmlOptional(reversedBy); }
    QVariant qmlReversalReason() const { return qmlOptional(reversalReason); }

    friend bool operator==(const WastageModel&, const WastageModel&) = default;
};

Q_DECLARE_METATYPE(WastageModel)
