/*
 * Takes back the points, spend and visits that a bill's ledger entries gave a customer. Each entry
 * not yet reversed yields a counter-entry, a mark on the original and a matching decrease on the
 * customer's record, gathered in one StoreWrites. The mark makes a repeat return no writes.
 */
#include "domain/loyalty/loyalty_reversal_rules.h"

#include "domain/rules/rule_refusal.h"

namespace {

// The ids the booking rules give a bill's entries.
QStringList entryIds(const QString& billId)
{
    // The prefixes must match those used at booking; CreditCollectionRules writes the
    // "collection_" one. Both reads() and writes() take their order from this list.
    return {QStringLiteral("reward_") + billId, QStringLiteral("collection_") + billId};
}

qint64 wholeOf(const QVariantMap& entry, const QString& key)
{
    // A missing key gives 0, so an entry without a visit takes none back.
    return entry.value(key).toLongLong();
}

}  // namespace

QStringList LoyaltyReversalRules::reads() const
{
    QStringList paths;
    for (const QString& id : entryIds(m_billId))
        paths.append(QStringLiteral("loyaltyLedger/") + id);
    return paths;
}

StoreWrites LoyaltyReversalRules::writes(const QList<std::optional<QVariantMap>>& documents, FieldTransform::Form form) const
{
    StoreWrites writes(form);
    const QStringList ids = entryIds(m_billId);
    // Tells a bill without entries, which is refused, from one whose entries are all reversed
    // already, which gives empty writes.
    bool any = false;
    for (qsizetype i = 0; i < ids.size(); ++i) {
        const std::optional<QVariantMap> entry = i < documents.size() ? documents.at(i) : std::nullopt;
        if (!entry)
            continue;
        any = true;
        if (entry->value(QStringLiteral("reversed")).toBool())
            continue;
        const QString customerId = entry->value(QStringLiteral("customerId")).toString();
        const qint64 points = wholeOf(*entry, QStringLiteral("points"));
        const double spend = entry->value(QStringLiteral("spend")).toDouble();
        const qint64 visit = wholeOf(*entry, QStringLiteral("visit"));
        // An entry with 12 points, spend 1250 and visit 1 gets a counter-entry of -12, -1250 and
        // -1, and the customer's record moves by the same amounts. The id is derived from the
        // original's, so an entry has just one possible counter-entry.
        writes.set(QStringLiteral("loyaltyLedger/reversal_") + ids.at(i),
                   {{QStringLiteral("customerId"), customerId},
                    {QStringLiteral("billId"), m_billId},
                    {QStringLiteral("kind"), QStringLiteral("reversal")},
                    {QStringLiteral("reverses"), ids.at(i)},
                    {QStringLiteral("reason"), m_reason},
                    {QStringLiteral("points"), -points},
                    {QStringLiteral("earned"), qint64(0)},
                    {QStringLiteral("spend"), -spend},
                    {QStringLiteral("visit"), -visit},
                    {QStringLiteral("createdAt"), writes.serverTime()}});
        // Goes out with the counter-entry, so the next run finds the mark and skips this entry.
        writes.update(QStringLiteral("loyaltyLedger/") + ids.at(i), {{QStringLiteral("reversed"), true}});
        // Without a customer id the path would name no record; the ledger part is still reversed.
        if (!customerId.isEmpty())
            writes.update(QStringLiteral("loyaltyCustomers/") + customerId,
                          {{QStringLiteral("points"), writes.increment(-points)},
                           {QStringLiteral("lifetimeSpend"), writes.increment(-spend)},
                           {QStringLiteral("visits"), writes.increment(-visit)},
                           {QStringLiteral("lastTransactionAt"), writes.serverTime()}});
    }
    if (!any)
        throw RuleRefusal(nothingToReverse);
    return writes;
}
