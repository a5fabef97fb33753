/*
 * Holds a supplier as a value that passes between its document and QML. fromFirestore builds it
 * and toFirestore gives the map for storing it. Unlike the table and profile records it has
 * neither copyWith nor updatedAt, so nothing here records when a supplier was changed.
 */
#pragma once
#include "core/data/db/timestamp.h"
#include "core/utils/clock.h"
#include "domain/records/read_result.h"
#include "domain/records/record_qml.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

// A supplier. The balance (what the store owes) moves only by atomic increments of the
// settlement service, never through this record.
struct VendorModel
{
    // Writing a MEMBER property such as name changes only the value at hand; the stored document
    // stays as it is until a map is written.
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QVariant phone READ qmlPhone)
    Q_PROPERTY(QVariant email READ qmlEmail)
    Q_PROPERTY(QVariant address READ qmlAddress)
    Q_PROPERTY(QVariant gstNumber READ qmlGstNumber)
    Q_PROPERTY(double balance MEMBER balance)
    Q_PROPERTY(QStringList supplyItems MEMBER supplyItems)
    Q_PROPERTY(Timestamp createdAt MEMBER createdAt)
public:
    QString id;
    QString name;
    std::optional<QString> phone;
    std::optional<QString> email;
    std::optional<QString> address;
    std::optional<QString> gstNumber;
    double balance = 0;
    QStringList supplyItems;
    Timestamp createdAt;

    QVariantMap toFirestore() const;
    static ReadResult<VendorModel> fromFirestore(const QString& id, const QVariantMap& data,
                                                 const Clock& clock = Clock::system());

    QVariant qmlPhone() const { return qmlOptional(phone); }
    QVariant qmlEmail() const { return qmlOptional(email); }
    QVariant qmlAddress() const { return qmlOptional(address); }
    QVariant qmlGstNumber() const { return qmlOptional(gstNumber); }

    // The balance is compared exactly as a double, so sums that differ only by rounding, such as
    // 0.1 + 0.2 and 0.3, make two records unequal.
    friend bool operator==(const VendorModel&, const VendorModel&) = default;
};

Q_DECLARE_METATYPE(VendorModel)
