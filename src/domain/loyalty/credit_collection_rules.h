#pragma once
#include "domain/rules/store_writes.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

class Clock;

// A payment that settles (part of) one credit bill of a customer. The collection id makes a
// repeat book nothing.
struct CreditCollection
{
    QString creditBillId;
    QString collectionId;
    QString customerId;
    std::optional<QString> note;
    QString paymentMode;
    double amount = 0;
};

// The booking of a credit collection: the payment entry, the bill's collected amount and the
// customer's lower balance, and with the bill's last rupee the points its sale did not earn,
// all together or nothing. The same rules run in the demo database's transaction and in the
// local cloud's handler.
class CreditCollectionRules
{
public:
    static inline const QString notCustomersCreditBill = QStringLiteral("Select a credit bill belonging to this customer.");
    static inline const QString overRemaining = QStringLiteral("Collection exceeds the remaining bill balance.");

    explicit CreditCollectionRules(CreditCollection collection) : m_collection(std::move(collection)) {}

    const CreditCollection& collection() const { return m_collection; }

    // The documents the booking depends on, relative to the store's folder: the payment entry,
    // the bill, the customer's loyalty record and the programme's settings.
    QStringList reads() const;
    // What books the collection, given the documents at reads() in their order (none where
    // missing); no writes when it was booked before. Throws RuleRefusal when the bill is not the
    // customer's credit bill, std::invalid_argument for an amount above what remains.
    StoreWrites writes(const QList<std::optional<QVariantMap>>& documents, const Clock& clock,
                       FieldTransform::Form form) const;

private:
    CreditCollection m_collection;
};
