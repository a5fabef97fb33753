/*
 * Defines a product as a plain value that moves between document maps, C++ and QML. fromFirestore
 * builds it from an id and a map, toFirestore gives the map back, and copyWith derives a copy with
 * a new stock or special flag. Fields that may be missing are optionals, so "not set" stays apart
 * from zero or empty text. Since Qt properties here do not use std::optional directly, each such
 * field is reached from QML through a qml accessor that returns a QVariant.
 */
#pragma once
#include "core/data/db/timestamp.h"
#include "core/utils/clock.h"
#include "domain/records/catalogue_enums.h"
#include "domain/records/document_reader.h"
#include "domain/records/read_result.h"
#include "domain/records/record_qml.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

// A menu item or stock product.
struct ProductModel
{
    // The macro leaves private access behind it, hence the "public:" after the properties. A
    // gadget has no signals, so a QML binding is not told when a field of the value changes.
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(double price MEMBER price)
    Q_PROPERTY(QVariant purchasePrice READ qmlPurchasePrice)
    Q_PROPERTY(qint64 stock MEMBER stock)
    Q_PROPERTY(QVariant lowStockAlert READ qmlLowStockAlert)
    Q_PROPERTY(QVariant barcode READ qmlBarcode)
    Q_PROPERTY(QVariant imageUrl READ qmlImageUrl)
    Q_PROPERTY(QVariant category READ qmlCategory)
    Q_PROPERTY(QVariant subCategory READ qmlSubCategory)
    Q_PROPERTY(QString unit READ unitName)
    Q_PROPERTY(QString unitCode READ unitCode)
    Q_PROPERTY(Timestamp createdAt MEMBER createdAt)
    Q_PROPERTY(QVariant updatedAt READ qmlUpdatedAt)
    Q_PROPERTY(QVariant descriptionEn READ qmlDescriptionEn)
    Q_PROPERTY(QVariant descriptionHi READ qmlDescriptionHi)
    Q_PROPERTY(QVariant descriptionTe READ qmlDescriptionTe)
    Q_PROPERTY(bool isAvailable MEMBER isAvailable)
    Q_PROPERTY(bool showInQrMenu MEMBER showInQrMenu)
    Q_PROPERTY(bool isSpecial MEMBER isSpecial)
    Q_PROPERTY(QVariant availableDays READ qmlAvailableDays)
    Q_PROPERTY(QString dietaryTag READ dietaryTagName)
    Q_PROPERTY(QString spiceLevel READ spiceLevelName)
    Q_PROPERTY(QStringList allergens MEMBER allergens)
    Q_PROPERTY(QVariant priceTakeaway READ qmlPriceTakeaway)
    Q_PROPERTY(QVariant priceDelivery READ qmlPriceDelivery)
    Q_PROPERTY(QVariant kitchenStation READ qmlKitchenStation)
    Q_PROPERTY(QVariant comboId READ qmlComboId)
    Q_PROPERTY(QVariant hsnCode READ qmlHsnCode)
    Q_PROPERTY(QVariant gstRate READ qmlGstRate)
    Q_PROPERTY(QVariant discount READ qmlDiscount)
    Q_PROPERTY(QVariant seasonStart READ qmlSeasonStart)
    Q_PROPERTY(QVariant seasonEnd READ qmlSeasonEnd)
    Q_PROPERTY(QVariant seasonTag READ qmlSeasonTag)
public:
    // Not part of the map made by toFirestore; whoever saves the product has to carry the id along
    // separately.
    QString id;
    QString name;
    double price = 0;
    // An absent purchase price differs from one of 0: the first is written as null, the second as
    // a number. The same holds for the other optional numbers below.
    std::optional<double> purchasePrice;
    qint64 stock = 0;
    std::optional<qint64> lowStockAlert;
    std::optional<QString> barcode;
    std::optional<QString> imageUrl;
    std::optional<QString> category;
    std::optional<QString> subCategory;
    ProductUnit unit = ProductUnit::piece;
    Timestamp createdAt;
    // Absent in a product built from defaults, and filled by copyWith; createdAt, by contrast, has
    // to be present in the record at all times.
    std::optional<Timestamp> updatedAt;
    std::optional<QString> descriptionEn;
    std::optional<QString> descriptionHi;
    std::optional<QString> descriptionTe;
    // Products are available and shown in the menu unless stated otherwise; fromFirestore passes
    // the same values as fallbacks.
    bool isAvailable = true;
    bool showInQrMenu = true;
    bool isSpecial = false;
    // Optional around a list, so no list and an empty list are two different states. Code that
    // reads it must tell them apart.
    std::optional<QList<qint64>> availableDays;
    DietaryTag dietaryTag = DietaryTag::none;
    SpiceLevel spiceLevel = SpiceLevel::na;
    // A plain list, unlike availableDays, so the record cannot say whether allergens were never
    // entered or there are none.
    QStringList allergens;
    std::optional<double> priceTakeaway;
    std::optional<double> priceDelivery;
    std::optional<QString> kitchenStation;
    std::optional<QString> comboId;
    std::optional<QString> hsnCode;
    std::optional<double> gstRate;
    std::optional<double> discount;
    std::optional<Timestamp> seasonStart;
    std::optional<Timestamp> seasonEnd;
    std::optional<QString> seasonTag;

    // Limits copyWith to these two fields. An empty optional keeps the old value, while false and
    // 0 are real changes.
    struct Changes
    {
        std::optional<bool> isSpecial;
        std::optional<qint64> stock;
    };

    // Every key, absent optionals as null: writing a product clears what it does not hold.
    QVariantMap toFirestore() const;
    // The result may be a failure instead of a product, so callers have to check it before they
    // take the record.
    static ReadResult<ProductModel> fromFirestore(const QString& id, const QVariantMap& data,
                                                  const Clock& clock = Clock::system());
    // Stamps updatedAt from the given clock; passing a fixed clock makes the copy repeatable.
    ProductModel copyWith(const Changes& changes, const Clock& clock = Clock::system()) const;

    QString unitName() const { return enumName(unit); }
    // The code is only an extra view of the unit for QML; the name is what gets stored.
    QString unitCode() const { return enumCode(unit); }
    QString dietaryTagName() const { return enumName(dietaryTag); }
    QString spiceLevelName() const { return enumName(spiceLevel); }
    QVariant qmlPurchasePrice() const { return qmlOptional(purchasePrice); }
    QVariant qmlLowStockAlert() const { return qmlOptional(lowStockAlert); }
    QVariant qmlBarcode() const { return qmlOptional(barcode); }
    QVariant qmlImageUrl() const { return qmlOptional(imageUrl); }
    QVariant qmlCategory() const { return qmlOptional(category); }
    QVariant qmlSubCategory() const { return qmlOptional(subCategory); }
    QVariant qmlUpdatedAt() const { return qmlOptional(updatedAt); }
    QVariant qmlDescriptionEn() const { return qmlOptional(descriptionEn); }
    QVariant qmlDescriptionHi() const { return qmlOptional(descriptionHi); }
    QVariant qmlDescriptionTe() const { return qmlOptional(descriptionTe); }
    QVariant qmlAvailableDays() const { return qmlOptional(availableDays); }
    QVariant qmlPriceTakeaway() const { return qmlOptional(priceTakeaway); }
    QVariant qmlPriceDelivery() const { return qmlOptional(priceDelivery); }
    QVariant qmlKitchenStation() const { return qmlOptional(kitchenStation); }
    QVariant qmlComboId() const { return qmlOptional(comboId); }
    QVariant qmlHsnCode() const { return qmlOptional(hsnCode); }
    QVariant qmlGstRate() const { return qmlOptional(gstRate); }
    QVariant qmlDiscount() const { return qmlOptional(discount); }
    QVariant qmlSeasonStart() const { return qmlOptional(seasonStart); }
    QVariant qmlSeasonEnd() const { return qmlOptional(seasonEnd); }
    QVariant qmlSeasonTag() const { return qmlOptional(seasonTag); }

    // Covers both timestamps and all optionals, so two products with equal contents but different
    // update times are unequal.
    friend bool operator==(const ProductModel&, const ProductModel&) = default;
};

Q_DECLARE_METATYPE(ProductModel)
