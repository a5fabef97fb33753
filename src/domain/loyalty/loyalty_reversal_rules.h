#pragma once
#include "domain/rules/store_writes.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

// The undoing of what one bill did to a customer's points: for each of its ledger entries not
// reversed yet, a "reversal_" entry taking back its points, spend and visit, the original marked
// `reversed`; the customer's points may go below 0. The credit ledger is left as it is. A
// repeat reverses nothing more.
class LoyaltyReversalRules
{
public:
    static inline const QString nothingToReverse = QStringLiteral("This bill has no loyalty rewards to reverse.");

    LoyaltyReversalRules(QString billId, QString reason) : m_billId(std::move(billId)), m_reason(std::move(reason)) {}

    // Relative to the store's folder: the bill's entries of a sale and of a collection.
    QStringList reads() const;
    // Throws RuleRefusal when the bill has no entry at all.
    StoreWrites writes(const QList<std::optional<QVariantMap>>& documents, FieldTransform::Form form) const;

private:
    QString m_billId;
    QString m_reason;
};
