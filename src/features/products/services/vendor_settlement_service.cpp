/*
 * Records purchases from and payments to vendors, and streams a vendor's history. Both public
 * record methods end in record, which commits a history entry together with the matching change of
 * the vendor's balance. Reading goes the other way: settlementHistoryStream passes each document
 * through readEntry, which fills in missing fields.
 */
#include "features/products/services/vendor_settlement_service.h"

#include "core/data/app_database.h"
#include "core/data/db/app_field_value.h"
#include "core/data/db/timestamp.h"
#include "core/data/db/write_batch.h"
#include "core/providers/stream_values.h"
#include "core/utils/clock.h"
#include "domain/permissions/permission_modules.h"
#include "features/permissions/services/module_mutation_guard.h"
#include "core/data/store_collection.h"
#include "features/products/services/vendor_service.h"

namespace {
const QString settlements = QStringLiteral("vendorSettlements");
}

QCoro::Task<> VendorSettlementService::recordPurchase(QString vendorId, double amount, std::optional<QString> note) const
{
    co_await record(std::move(vendorId), QStringLiteral("purchase"), amount, std::move(note));
}

QCoro::Task<> VendorSettlementService::recordPayment(QString vendorId, double amount, std::optional<QString> note) const
{
    co_await record(std::move(vendorId), QStringLiteral("payment"), amount, std::move(note));
}

QCoro::Task<> VendorSettlementService::record(QString vendorId, QString type, double amount,
                                              std::optional<QString> note) const
{
    co_await m_guard.requireAction(PermissionModules::vendors, PermissionAction::update);
    // Both collections are resolved back to back with no wait between them, so the entry and the
    // balance belong to the same store.
    const CollectionReference entries = storeCollection(m_database, m_activeStore, settlements);
    const CollectionReference vendors = storeCollection(m_database, m_activeStore, QStringLiteral("vendors"));
    const Database database = m_database.database();

    QVariantMap entry;
    entry.insert(QStringLiteral("vendorId"), vendorId);
    entry.insert(QStringLiteral("type"), type);
    // The amount is stored as passed; the type alone tells the direction.
    entry.insert(QStringLiteral("amount"), amount);
    entry.insert(QStringLiteral("note"), note ? QVariant(*note) : QVariant());
    entry.insert(QStringLiteral("createdAt"), AppFieldValue::serverTimestamp(database));

    // A purchase raises the balance and a payment lowers it: from 0, a purchase of 250 and a
    // payment of 100 leave 150. Any type other than "purchase" would count as a payment.
    const double change = type == QLatin1String("purchase") ? amount : -amount;
    QVariantMap balance;
    balance.insert(QStringLiteral("balance"), AppFieldValue::increment(database, change));

    // One batch keeps history and balance in step: either both writes land or neither does. Two
    // separate writes could leave an entry the balance does not reflect.
    WriteBatch batch = database.batch();
    batch.set(entries.doc(), entry);
    batch.update(vendors.doc(vendorId), balance);
    co_await batch.commit();
}

// Gives every entry the same five keys, so readers need not test for them. A missing type reads as
// "payment" and a missing amount as 0.0, while a missing note stays null.
QVariantMap VendorSettlementService::readEntry(const QString& id, const QVariantMap& data, const Clock& clock)
{
    const QVariant type = data.value(QStringLiteral("type"));
    const QVariant amount = data.value(QStringLiteral("amount"));
    const QVariant createdAt = data.value(QStringLiteral("createdAt"));
    QVariantMap entry;
    entry.insert(QStringLiteral("id"), id);
    entry.insert(QStringLiteral("type"), type.isNull() ? QVariant(QStringLiteral("payment")) : type);
    entry.insert(QStringLiteral("amount"), amount.isNull() ? QVariant(0.0) : amount);
    entry.insert(QStringLiteral("note"), data.value(QStringLiteral("note")));
    // Anything but a Timestamp, a missing value included, is replaced by the current time, so such
    // an entry gets a new time at each reading.
    entry.insert(QStringLiteral("createdAt"),
                 createdAt.metaType() == QMetaType::fromType<Timestamp>()
                     ? createdAt
                     : QVariant::fromValue(clock.now()));
    return entry;
}

SnapshotStream<QList<QVariantMap>> VendorSettlementService::settlementHistoryStream(const QString& vendorId) const
{
    // Captured by reference in place of this service; the clock has to live as long as the stream.
    const Clock& clock = m_clock;
    const Query query = storeCollection(m_database, m_activeStore, settlements)
                            .where(FieldPath(QStringLiteral("vendorId")), FilterOperator::IsEqualTo, vendorId)
                            .orderBy(FieldPath(QStringLiteral("createdAt")), true);
    return mapStream<QList<QVariantMap>>(query.snapshots(), [&clock](const QuerySnapshot& snapshot) {
        QList<QVariantMap> entries;
        // A document without data still yields an entry, made of its id and the defaults.
        for (const DocumentSnapshot& document : snapshot.docs())
            entries.append(readEntry(document.id(), document.data().value_or(QVariantMap{}), clock));
        return entries;
    });
}
