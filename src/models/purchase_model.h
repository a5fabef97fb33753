#pragma once
#include "core/data/db/timestamp.h"
#include "domain/records/payment_method.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>

// One line of a purchase from a vendor.
struct PurchaseItem
{
    Q_GADGET
    Q_PROPERTY(QString ingredientId MEMBER ingredientId)
    Q_PROPERTY(QString ingredientName MEMBER ingredientName)
    Q_PROPERTY(double quantity MEMBER quantity)
    Q_PROPERTY(double unitCost MEMBER unitCost)
    Q_PROPERTY(QString batchNumber MEMBER batchNumber)
    Q_PROPERTY(Timestamp expiryDate MEMBER expiryDate)
    Q_PROPERTY(double total READ total)
public:
    QString ingredientId;
    QString ingredientName;
    double quantity = 0;
    double unitCost = 0;
    QString batchNumber;
    Timestamp expiryDate;

    double total() const { return quantity * unitCost; }
    QVariantMap toMap() const;

    friend bool operator==(const PurchaseItem&, const PurchaseItem&) = default;
};

// A purchase from a vendor. Written by the demo seed only and read by nothing, so it has no
// reader.
struct PurchaseModel
{
    QString id;
    QString vendorId;
    QString vendorName;
    QList<PurchaseItem> items;
    double totalAmount = 0;
    PaymentMethod paymentMethod = PaymentMethod::upi;
    QString invoiceNumber;
    Timestamp purchaseDate;
    Timestamp createdAt;

    QVariantMap toFirestore() const;

    friend bool operator==(const PurchaseModel&, const PurchaseModel&) = default;
};

Q_DECLARE_METATYPE(PurchaseItem)
