/*
 * Defines a stock ingredient as a plain value, along with the units its quantities are given in.
 * The unit is held as an enum and reaches QML as three read-only texts: a name, a label and a
 * symbol. fromFirestore builds the record from a stored map, copyWith yields a recounted copy and
 * toFirestore gives the map to store. Fields that may be absent are std::optional and appear in
 * QML as a QVariant.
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

// The unit of a stock quantity. Stored by value name; the symbol is for display only and is
// not accepted as a stored form.
enum class IngredientUnit { kg, g, liter, ml, pieces, dozen, packet };

// Must come before IngredientModel, whose inline getters use these traits.
template <>
struct EnumTraits<IngredientUnit>
{
    static constexpr const char* typeName = "IngredientUnit";
    // The three lists run parallel in enumerator order, so liter, the third unit, has "liter",
    // "Liter" and "L". The names are what documents hold, so renaming one leaves stored units
    // unmatched.
    static constexpr std::array names{"kg", "g", "liter", "ml", "pieces", "dozen", "packet"};
    static constexpr std::array labels{"Kilogram", "Gram", "Liter", "Milliliter", "Pieces", "Dozen", "Packet"};
    static constexpr std::array symbols{"kg", "g", "L", "ml", "pcs", "dz", "pkt"};
    static constexpr IngredientUnit fallback = IngredientUnit::kg;
};

// One stock ingredient with its levels, cost, supplier and batch.
struct IngredientModel
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString unit READ unitName)
    Q_PROPERTY(QString unitLabel READ unitLabel)
    Q_PROPERTY(QString unitSymbol READ unitSymbol)
    Q_PROPERTY(double currentStock MEMBER currentStock)
    Q_PROPERTY(double minLevel MEMBER minLevel)
    Q_PROPERTY(QVariant maxLevel READ qmlMaxLevel)
    Q_PROPERTY(double costPerUnit MEMBER costPerUnit)
    Q_PROPERTY(QVariant vendorId READ qmlVendorId)
    Q_PROPERTY(QVariant vendorName READ qmlVendorName)
    Q_PROPERTY(QVariant expiryDate READ qmlExpiryDate)
    Q_PROPERTY(QVariant batchNumber READ qmlBatchNumber)
    Q_PROPERTY(Timestamp createdAt MEMBER createdAt)
    Q_PROPERTY(QVariant updatedAt READ qmlUpdatedAt)
public:
    QString id;
    QString name;
    IngredientUnit unit = IngredientUnit::kg;
    // Given in the ingredient's unit, like both levels. Nothing in this struct converts amounts,
    // so changing the unit means restating the three numbers and costPerUnit.
    double currentStock = 0;
    // Stock at or below this level counts as low.
    double minLevel = 0;
    std::optional<double> maxLevel;
    double costPerUnit = 0;
    std::optional<QString> vendorId;
    std::optional<QString> vendorName;
    std::optional<Timestamp> expiryDate;
    std::optional<QString> batchNumber;
    Timestamp createdAt;
    // Unset until a value is read or copyWith stamps it.
    std::optional<Timestamp> updatedAt;

    QVariantMap toFirestore() const;
    static ReadResult<IngredientModel> fromFirestore(const QString& id, const QVariantMap& data,
                                                     const Clock& clock = Clock::system());

    // A counted stock; everything else is kept and updatedAt is stamped with the clock.
    IngredientModel copyWith(double newCurrentStock, const Clock& clock = Clock::system()) const;

    QString unitName() const { return enumName(unit); }
    QString unitLabel() const { return enumLabel(unit); }
    QString unitSymbol() const { return enumSymbol(unit); }
    QVariant qmlMaxLevel() const { return qmlOptional(maxLevel); }
    QVariant qmlVendorId() const { return qmlOptional(vendorId); }
    QVariant qmlVendorName() const { return qmlOptional(vendorName); }
    QVariant qmlExpiryDate() const { return qmlOptional(expiryDate); }
    QVariant qmlBatchNumber() const { return qmlOptional(batchNumber); }
    QVariant qmlUpdatedAt() const { return qmlOptional(updatedAt); }

    // Includes updatedAt, so a copy from copyWith with the same stock still differs from its
    // source once the clock has moved on.
    friend bool operator==(const IngredientModel&, const IngredientModel&) = default;
};

Q_DECLARE_METATYPE(IngredientModel)
