#include "features/khata/services/loyalty_service.h"

#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "core/data/db/app_field_value.h"
#include "core/data/db/database_error.h"
#include "core/data/db/transaction.h"
#include "core/data/storage/customer_ledger.h"
#include "core/providers/stream_values.h"
#include "core/services/cloud_function_helper.h"
#include "domain/loyalty/loyalty_customer.h"
#include "domain/loyalty/loyalty_settings.h"
#include "features/permissions/services/module_mutation_guard.h"
#include "domain/records/coupon_model.h"
#include "domain/records/sale_lines.h"
#include "domain/records/transaction_model.h"

#include <cmath>
#include <stdexcept>
#include <memory>

namespace {

DatabaseError stateError(const QString& message)
{
    return DatabaseError::state(message);
}

// What the sold lines come to before any offer or points. With GST on, the bill's subtotal is
// the taxable amount after the discounts, so the offer minimum and the points limit read the
// lines instead.
double amountBeforeOffers(const BillModel& bill)
{
    return linesSubtotal(bill.items);
}

// The programme as a demo transaction reads it; an absent document gives the defaults.
QCoro::Task<LoyaltySettings> loyaltySettingsIn(Transaction& transaction, DocumentReference document)
{
    const DocumentSnapshot snapshot = co_await transaction.get(document);
    if (!snapshot.exists())
        co_return LoyaltySettings();
    ReadResult<LoyaltySettings> read = LoyaltySettings::fromMap(*snapshot.data());
    if (!read)
        throw DatabaseError(DatabaseError::Kind::Internal, read.error());
    co_return read.take();
}

}  // namespace

QCoro::Task<> LoyaltyService::saveBill(BillModel bill, double creditAmount) const
{
    co_await m_guard.requireAction(QStringLiteral("/billing"), PermissionAction::create);
    if (creditAmount > 0)
        co_await m_guard.requireAction(QStringLiteral("/khata"), PermissionAction::update);
    if (m_database.isDemo()) {
        co_await saveDemoBill(std::move(bill), creditAmount);
        co_return;
    }
    QVariantMap data;
    data.insert(QStringLiteral("bill"), bill.toMap());
    data.insert(QStringLiteral("creditAmount"), creditAmount);
    co_await request(QStringLiteral("saveRewardBill"), std::move(data));
}

QCoro::Task<> LoyaltyService::collectCredit(CreditCollection collection) const
{
    if (collection.collectionId.isEmpty())
        throw std::invalid_argument(CustomerLedger::collectionIdRequired.toStdString());
    co_await m_guard.requireAction(QStringLiteral("/khata"), PermissionAction::update);
    if (m_database.isDemo()) {
        co_await collectDemoCredit(std::move(collection));
        co_return;
    }
    QVariantMap data;
    data.insert(QStringLiteral("customerId"), collection.customerId);
    data.insert(QStringLiteral("billId"), collection.creditBillId);
    data.insert(QStringLiteral("collectionId"), collection.collectionId);
    data.insert(QStringLiteral("amount"), collection.amount);
    data.insert(QStringLiteral("paymentMode"), collection.paymentMode);
    data.insert(QStringLiteral("note"), collection.note ? QVariant(*collection.note) : QVariant());
    co_await request(QStringLiteral("collectLoyaltyCredit"), std::move(data));
}

QString LoyaltyService::basePath() const
{
    const QString base = m_activeStore.basePath();
    if (base.isEmpty())
        throw stateError(noStore);
    return base;
}

SnapshotStream<LoyaltySettings> LoyaltyService::settingsStream() const
{
    const DocumentReference document = m_database.database().doc(basePath() + QStringLiteral("/loyaltySettings/program"));
    return mapStream<LoyaltySettings>(document.snapshots(), [](const DocumentSnapshot& snapshot) {
        if (!snapshot.exists())
            return LoyaltySettings();
        ReadResult<LoyaltySettings> read = LoyaltySettings::fromMap(*snapshot.data());
        if (!read)
            throw DatabaseError(DatabaseError::Kind::Internal, read.error());
        return read.take();
    });
}

SnapshotStream<std::optional<LoyaltyCustomer>> LoyaltyService::customerStream(const QString& customerId) const
{
    const DocumentReference document = m_database.database().doc(basePath() + QStringLiteral("/loyaltyCustomers/") + customerId);
    return mapStream<std::optional<LoyaltyCustomer>>(
        document.snapshots(), [](const DocumentSnapshot& snapshot) -> std::optional<LoyaltyCustomer> {
            if (!snapshot.exists())
                return std::nullopt;
            ReadResult<LoyaltyCustomer> read = LoyaltyCustomer::fromMap(snapshot.id(), *snapshot.data());
            if (!read)
                throw DatabaseError(DatabaseError::Kind::Internal, read.error());
            return read.take();
        });
}

// One listener's polling of the shared data: a load, then the next one 30 seconds after it
// finished, until the listener goes.
struct SharedCustomersPoll : std::enable_shared_from_this<SharedCustomersPoll>
{
    using Channel = StreamChannel<QList<LoyaltyCustomer>>;

    const LoyaltyService* service = nullptr;
    QString storeId;
    std::optional<QString> customerId;
    std::weak_ptr<Channel> channel;
    std::unique_ptr<ClockAlarm> next;
    bool first = true;
    bool stopped = false;

    static QCoro::Task<> load(std::shared_ptr<SharedCustomersPoll> self)
    {
        std::optional<QList<LoyaltyCustomer>> customers;
        std::exception_ptr error;
        try {
            customers = co_await self->service->loadShared(self->storeId, self->customerId);
        } catch (...) {
            error = std::current_exception();
        }
        const std::shared_ptr<Channel> listener = self->channel.lock();
        if (self->stopped || !listener)
            co_return;
        if (customers) {
            listener->add(*customers);
        } else {
            listener->addError(error);
            if (self->first) {
                listener->close();
                co_return;
            }
        }
        self->first = false;
        self->next = self->service->m_clock.callAfter(
            LoyaltyService::sharedPollInterval, [weak = std::weak_ptr<SharedCustomersPoll>(self)] {
                if (const std::shared_ptr<SharedCustomersPoll> poll = weak.lock())
                    load(poll);
            });
    }
};

SnapshotStream<QList<LoyaltyCustomer>> LoyaltyService::sharedCustomers(std::optional<QString> customerId) const
{
    return SnapshotStream<QList<LoyaltyCustomer>>(
        [this, customerId](const std::shared_ptr<SharedCustomersPoll::Channel>& channel) {
            auto poll = std::make_shared<SharedCustomersPoll>();
            poll->service = this;
            poll->customerId = customerId;
            poll->channel = channel;
            channel->setOnCancel([poll] {
                poll->stopped = true;
                poll->next.reset();
            });
            // The store of the first listen serves every load of this stream.
            const std::optional<QString> storeId = m_activeStore.storeId();
            if (!storeId || storeId->isEmpty()) {
                channel->addError(std::make_exception_ptr(stateError(noStore)));
                channel->close();
                return;
            }
            poll->storeId = *storeId;
            SharedCustomersPoll::load(poll);
        });
}

QCoro::Task<QList<LoyaltyCustomer>> LoyaltyService::loadShared(QString storeId, std::optional<QString> customerId) const
{
    QVariantMap data;
    if (customerId)
        data.insert(QStringLiteral("customerId"), *customerId);
    const QVariantMap reply = co_await requestFor(std::move(storeId), QStringLiteral("getSharedLoyaltyData"), std::move(data));
    QList<LoyaltyCustomer> customers;
    for (const QVariant& entry : reply.value(QStringLiteral("customers")).toList()) {
        const QVariantMap map = entry.toMap();
        ReadResult<LoyaltyCustomer> read = LoyaltyCustomer::fromMap(map.value(QStringLiteral("id")).toString(), map);
        if (!read)
            throw DatabaseError(DatabaseError::Kind::Internal, read.error());
        customers.append(read.take());
    }
    co_return customers;
}

QCoro::Task<QVariantMap> LoyaltyService::request(QString functionName, QVariantMap data) const
{
    const std::optional<QString> storeId = m_activeStore.storeId();
    if (!storeId || storeId->isEmpty())
        throw stateError(noStore);
    co_return co_await requestFor(*storeId, std::move(functionName), std::move(data));
}

QCoro::Task<QVariantMap> LoyaltyService::requestFor(QString storeId, QString functionName, QVariantMap data) const
{
    data.insert(QStringLiteral("storeId"), storeId);
    const QVariantMap reply = co_await m_functions.call(std::move(functionName), std::move(data));
    const QVariant success = reply.value(QStringLiteral("success"));
    if (success.metaType() != QMetaType::fromType<bool>() || !success.toBool())
        throw stateError(notConfirmed);
    co_return reply;
}

QCoro::Task<> LoyaltyService::saveDemoBill(BillModel bill, double creditAmount) const
{
    const QString base = basePath();
    const Database db = m_database.database();
    const Clock& clock = m_clock;
    const auto doc = [db, base](const QString& path) { return db.doc(base + QLatin1Char('/') + path); };
    const std::function<QCoro::Task<>(Transaction&)> rules = [=, &clock](Transaction& transaction) -> QCoro::Task<> {
        const DocumentReference billDocument = doc(QStringLiteral("bills/") + bill.id);
        if ((co_await transaction.get(billDocument)).exists())
            co_return;   // saved before: a retry books nothing more

        const DocumentReference settingsDocument = doc(QStringLiteral("loyaltySettings/program"));
        const LoyaltySettings settings = co_await loyaltySettingsIn(transaction, settingsDocument);

        const QString customerId = bill.customerId.value_or(QString());
        std::optional<LoyaltyCustomer> enrolled;
        const QString loyaltyPath = QStringLiteral("loyaltyCustomers/") + customerId;
        if (!customerId.isEmpty()) {
            const DocumentSnapshot snapshot = co_await transaction.get(doc(loyaltyPath));
            if (snapshot.exists()) {
                ReadResult<LoyaltyCustomer> read = LoyaltyCustomer::fromMap(customerId, *snapshot.data());
                if (!read)
                    throw DatabaseError(DatabaseError::Kind::Internal, read.error());
                enrolled = read.take();
            }
        }

        const bool hasOffer = bill.couponId && !bill.couponId->isEmpty();
        const QString couponPath = QStringLiteral("coupons/") + bill.couponId.value_or(QString());
        if (hasOffer) {
            const DocumentSnapshot snapshot = co_await transaction.get(doc(couponPath));
            if (!snapshot.exists())
                throw stateError(offerGone);
            ReadResult<CouponModel> coupon = CouponModel::fromFirestore(snapshot.id(), *snapshot.data(), clock);
            if (!coupon || !coupon.value().isValid(clock)
                || (coupon.value().minOrderAmount && amountBeforeOffers(bill) < *coupon.value().minOrderAmount))
                throw stateError(offerNotUsable);
        }

        if (bill.loyaltyPoints > 0) {
            if (!settings.enabled || !enrolled || bill.loyaltyPoints < settings.minimumRedeemPoints
                || bill.loyaltyPoints > enrolled->availablePointsAt(clock.now()) || creditAmount > 0
                || (hasOffer && !settings.allowStacking))
                throw stateError(notEligible);
            const double value = settings.valueOf(bill.loyaltyPoints);
            if (std::abs(value - bill.loyaltyDiscount) > 0.01
                || value > amountBeforeOffers(bill) * settings.maximumRedeemPercent / 100 + 0.001)
                throw stateError(overLimit);
        }
        if (creditAmount > 0 && customerId.isEmpty())
            throw stateError(creditNeedsCustomer);

        const double multiplier = enrolled ? settings.multiplier(enrolled->lifetimeSpend) : 1;
        const qint64 earned = settings.enabled && enrolled && creditAmount == 0
                                  ? settings.pointsEarned(bill.total, multiplier)
                                  : 0;

        QVariantMap billData = bill.toFirestore();
        billData.insert(QStringLiteral("creditAmount"), creditAmount);
        billData.insert(QStringLiteral("demoCreditCollected"), 0.0);
        transaction.set(billDocument, billData);
        if (hasOffer)
            transaction.update(doc(couponPath), {{QStringLiteral("usedCount"), AppFieldValue::increment(db, qint64(1))}});
        if (enrolled && creditAmount == 0) {
            const qint64 change = earned - bill.loyaltyPoints;
            transaction.update(doc(loyaltyPath),
                               {{QStringLiteral("points"), AppFieldValue::increment(db, change)},
                                {QStringLiteral("lifetimeSpend"), AppFieldValue::increment(db, bill.total)},
                                {QStringLiteral("visits"), AppFieldValue::increment(db, qint64(1))},
                                {QStringLiteral("lastVisitAt"), AppFieldValue::serverTimestamp(db)}});
            transaction.set(doc(QStringLiteral("loyaltyLedger/reward_") + bill.id),
                            {{QStringLiteral("customerId"), customerId},
                             {QStringLiteral("billId"), bill.id},
                             {QStringLiteral("kind"), QStringLiteral("bill")},
                             {QStringLiteral("points"), change},
                             {QStringLiteral("earned"), earned},
                             {QStringLiteral("amount"), bill.loyaltyDiscount},
                             {QStringLiteral("spend"), bill.total},
                             {QStringLiteral("visit"), qint64(1)},
                             {QStringLiteral("createdAt"), AppFieldValue::serverTimestamp(db)}});
        }
        if (creditAmount > 0) {
            transaction.update(doc(QStringLiteral("customers/") + customerId),
                               {{QStringLiteral("balance"), AppFieldValue::increment(db, creditAmount)}});
            TransactionModel entry;
            entry.customerId = customerId;
            entry.type = TransactionType::purchase;
            entry.amount = creditAmount;
            entry.billId = bill.id;
            entry.createdAt = bill.createdAt;
            transaction.set(doc(QStringLiteral("transactions/credit_") + bill.id), entry.toFirestore());
        }
    };
    QCoro::Task<> run = db.runTransaction(rules);
    co_await run;
}

QCoro::Task<> LoyaltyService::collectDemoCredit(CreditCollection collection) const
{
    const QString base = basePath();
    const Database db = m_database.database();
    const Clock& clock = m_clock;
    const auto doc = [db, base](const QString& path) { return db.doc(base + QLatin1Char('/') + path); };
    const std::function<QCoro::Task<>(Transaction&)> rules = [=, &clock](Transaction& transaction) -> QCoro::Task<> {
        const DocumentReference entryDocument = doc(QStringLiteral("transactions/") + collection.collectionId);
        if ((co_await transaction.get(entryDocument)).exists())
            co_return;   // recorded before: a retry books nothing more

        const DocumentReference billDocument = doc(QStringLiteral("bills/") + collection.creditBillId);
        const DocumentSnapshot bill = co_await transaction.get(billDocument);
        if (!bill.exists() || bill.data()->value(QStringLiteral("customerId")).toString() != collection.customerId
            || bill.data()->value(QStringLiteral("paymentMethod")).toString() != QLatin1String("udhar"))
            throw stateError(notCustomersCreditBill);
        const QVariantMap billData = *bill.data();
        const QVariant collectedValue = billData.contains(QStringLiteral("demoCreditCollected"))
                                            ? billData.value(QStringLiteral("demoCreditCollected"))
                                            : billData.value(QStringLiteral("loyaltyCreditCollected"));
        const double collected = collectedValue.isValid() && !collectedValue.isNull() ? collectedValue.toDouble() : 0;
        const double total = billData.value(QStringLiteral("total")).toDouble();
        if (!std::isfinite(collection.amount) || collection.amount <= 0 || collection.amount > total - collected + 0.001)
            throw std::invalid_argument(overRemaining.toStdString());

        const QString loyaltyPath = QStringLiteral("loyaltyCustomers/") + collection.customerId;
        const DocumentSnapshot loyaltySnapshot = co_await transaction.get(doc(loyaltyPath));
        const DocumentReference settingsDocument = doc(QStringLiteral("loyaltySettings/program"));
        const LoyaltySettings settings = co_await loyaltySettingsIn(transaction, settingsDocument);

        // The last rupee of a credit bill earns the points its sale did not.
        if (collection.amount + collected >= total - 0.001 && loyaltySnapshot.exists() && settings.enabled) {
            ReadResult<LoyaltyCustomer> enrolled = LoyaltyCustomer::fromMap(collection.customerId, *loyaltySnapshot.data());
            if (!enrolled)
                throw DatabaseError(DatabaseError::Kind::Internal, enrolled.error());
            const qint64 earned = settings.pointsEarned(total, settings.multiplier(enrolled.value().lifetimeSpend));
            transaction.update(doc(loyaltyPath),
                               {{QStringLiteral("points"), AppFieldValue::increment(db, earned)},
                                {QStringLiteral("lifetimeSpend"), AppFieldValue::increment(db, total)},
                                {QStringLiteral("visits"), AppFieldValue::increment(db, qint64(1))},
                                {QStringLiteral("lastVisitAt"), AppFieldValue::serverTimestamp(db)}});
            transaction.set(doc(QStringLiteral("loyaltyLedger/collection_") + collection.creditBillId),
                            {{QStringLiteral("customerId"), collection.customerId},
                             {QStringLiteral("billId"), collection.creditBillId},
                             {QStringLiteral("kind"), QStringLiteral("earn")},
                             {QStringLiteral("points"), earned},
                             {QStringLiteral("earned"), earned},
                             {QStringLiteral("spend"), total},
                             {QStringLiteral("visit"), qint64(1)},
                             {QStringLiteral("createdAt"), AppFieldValue::serverTimestamp(db)}});
        }

        TransactionModel entry;
        entry.customerId = collection.customerId;
        entry.type = TransactionType::payment;
        entry.amount = collection.amount;
        entry.billId = collection.creditBillId;
        entry.note = collection.note;
        entry.paymentMode = collection.paymentMode;
        entry.createdAt = clock.now();
        transaction.set(entryDocument, entry.toFirestore());
        transaction.update(billDocument, {{QStringLiteral("demoCreditCollected"), collected + collection.amount}});
        transaction.update(doc(QStringLiteral("customers/") + collection.customerId),
                           {{QStringLiteral("balance"), AppFieldValue::increment(db, -collection.amount)}});
    };
    QCoro::Task<> run = db.runTransaction(rules);
    co_await run;
}
