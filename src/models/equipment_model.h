/*
 * Describes a piece of equipment and its past services as plain values that travel between C++,
 * stored maps and QML. An EquipmentModel owns its ServiceRecord list, and each type has its own
 * pair of map conversions, whose reading half returns a ReadResult so that bad data can be
 * reported. Plain fields are bound to QML as members, while each optional goes through a getter
 * that turns it into a QVariant. The clock is a parameter, so a caller can fix the time that
 * reading and the overdue check use.
 */
#pragma once
#include "core/data/db/timestamp.h"
#include "core/utils/clock.h"
#include "domain/records/document_reader.h"
#include "domain/records/read_result.h"
#include "domain/records/record_qml.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <optional>

// One service of a piece of equipment; the register appends its map by array union.
struct ServiceRecord
{
    // Q_GADGET ends in a private section, so the public label after the properties is needed for
    // the fields to be reachable.
    Q_GADGET
    Q_PROPERTY(Timestamp date MEMBER date)
    Q_PROPERTY(QString description MEMBER description)
    Q_PROPERTY(double cost MEMBER cost)
    Q_PROPERTY(QVariant vendorName READ qmlVendorName)
public:
    Timestamp date;
    QString description;
    // The initializer keeps a default-built record from holding an indeterminate number, which
    // equality would read.
    double cost = 0;
    std::optional<QString> vendorName;

    QVariantMap toMap() const;
    static ReadResult<ServiceRecord> fromMap(const QVariantMap& map, const Clock& clock = Clock::system());
    static ServiceRecord read(DocumentReader& reader);

    QVariant qmlVendorName() const { return qmlOptional(vendorName); }

    // Compares member by member, so a new field joins the comparison by itself, and an unset
    // vendor differs from an empty one.
    friend bool operator==(const ServiceRecord&, const ServiceRecord&) = default;
};

// A piece of kitchen or service equipment with its warranty, maintenance contract and
// service history.
struct EquipmentModel
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QVariant brand READ qmlBrand)
    Q_PROPERTY(QVariant serialNumber READ qmlSerialNumber)
    Q_PROPERTY(QVariant purchaseDate READ qmlPurchaseDate)
    Q_PROPERTY(QVariant purchaseCost READ qmlPurchaseCost)
    Q_PROPERTY(QVariant warrantyUntil READ qmlWarrantyUntil)
    Q_PROPERTY(QVariant lastServiceDate READ qmlLastServiceDate)
    Q_PROPERTY(QVariant nextServiceDue READ qmlNextServiceDue)
    Q_PROPERTY(QVariant amcVendor READ qmlAmcVendor)
    Q_PROPERTY(QVariant amcPhone READ qmlAmcPhone)
    Q_PROPERTY(QVariantList serviceHistory READ qmlServiceHistory)
    Q_PROPERTY(Timestamp createdAt MEMBER createdAt)
public:
    QString id;
    QString name;
    std::optional<QString> brand;
    std::optional<QString> serialNumber;
    std::optional<Timestamp> purchaseDate;
    std::optional<double> purchaseCost;
    std::optional<Timestamp> warrantyUntil;
    std::optional<Timestamp> lastServiceDate;
    std::optional<Timestamp> nextServiceDue;
    // The maintenance-contract (AMC) vendor and phone.
    std::optional<QString> amcVendor;
    std::optional<QString> amcPhone;
    QList<ServiceRecord> serviceHistory;
    Timestamp createdAt;

    QVariantMap toFirestore() const;
    static ReadResult<EquipmentModel> fromFirestore(const QString& id, const QVariantMap& data,
                                                    const Clock& clock = Clock::system());

    // Past its due date; never without one.
    bool isServiceOverdue(const Clock& clock = Clock::system()) const;

    QVariant qmlBrand() const { return qmlOptional(brand); }
    QVariant qmlSerialNumber() const { return qmlOptional(serialNumber); }
    QVariant qmlPurchaseDate() const { return qmlOptional(purchaseDate); }
    QVariant qmlPurchaseCost() const { return qmlOptional(purchaseCost); }
    QVariant qmlWarrantyUntil() const { return qmlOptional(warrantyUntil); }
    QVariant qmlLastServiceDate() const { return qmlOptional(lastServiceDate); }
    QVariant qmlNextServiceDue() const { return qmlOptional(nextServiceDue); }
    QVariant qmlAmcVendor() const { return qmlOptional(amcVendor); }
    QVariant qmlAmcPhone() const { return qmlOptional(amcPhone); }
    // Builds a fresh list for QML, so changes made to that list do not reach serviceHistory.
    QVariantList qmlServiceHistory() const { return qmlList(serviceHistory); }

    friend bool operator==(const EquipmentModel&, const EquipmentModel&) = default;
};

// Stands after both structs because the macro needs complete types.
Q_DECLARE_METATYPE(ServiceRecord)
Q_DECLARE_METATYPE(EquipmentModel)
