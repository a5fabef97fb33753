/*
 * Carries out the loyalty programme's writes on one of two paths and offers its data as streams. A
 * write first asks the guard for its right. Live, its arguments become a map that is stamped with
 * the active store's id and sent to a cloud function; in a demo, a rules object names the
 * documents to read and turns them into writes, which bookInDemo runs in one transaction. Linking
 * a branch and voiding rewards have the cloud path alone. Settings, enrolled customers and the
 * ledger are mapped from database snapshots, while a branch's shared customers are polled from the
 * server.
 */
#include "features/khata/services/loyalty_service.h"

#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "core/data/db/database_error.h"
#include "core/data/db/query.h"
#include "core/data/db/transaction.h"
#include "core/data/storage/customer_ledger.h"
#include "core/data/storage/order_bill_commit.h"
#include "core/providers/stream_values.h"
#include "core/services/cloud_function_helper.h"
#include "domain/functions/function_contract.h"
#include "domain/loyalty/loyalty_customer.h"
#include "domain/loyalty/loyalty_settings.h"
#include "domain/loyalty/loyalty_settings_rules.h"
#include "domain/loyalty/reward_bill_rules.h"
#include "domain/rules/store_writes.h"
#include "features/permissions/services/module_mutation_guard.h"
#include "features/permissions/services/module_permission_denied.h"

#include <stdexcept>
#include <memory>

namespace {

DatabaseError stateError(const QString& message)
{
    return DatabaseError::state(message);
}

// The writes of rules that need no clock, in the form of the database they run on.
template <typename Rules>
std::function<StoreWrites(const QList<std::optional<QVariantMap>>&)> inForm(Rules rules, FieldTransform::Form form)
{
    // Gives rules without a clock the one-argument shape bookInDemo expects. The closure owns its
    // rules, as it runs later, inside the transaction; callers pass a copy and keep theirs for
    // reads().
    return [rules = std::move(rules), form](const QList<std::optional<QVariantMap>>& documents) {
        return rules.writes(documents, form);
    };
}

}  // namespace

QCoro::Task<> LoyaltyService::saveBill(BillModel bill, double creditAmount) const
{
    // The rights are settled before either path starts, so a refusal leaves nothing half booked. A
    // bill with a credit of 0 needs the first right alone; one with a credit of 150 needs both.
    co_await m_guard.requireAction(QStringLiteral("/billing"), PermissionAction::create);
    if (creditAmount > 0)
        co_await m_guard.requireAction(QStringLiteral("/khata"), PermissionAction::update);
    if (m_database.isDemo()) {
        const Clock& clock = m_clock;
        const FieldTransform::Form form = m_database.database().engine()->fieldValueForm();
        const RewardBillRules rules(std::move(bill), creditAmount);
        // The closure copies the rules, so `rules.reads()` below still has its own to ask. The
        // clock is held by reference and handed over when the transaction decides its writes, not
        // when this closure is built.
        const Decision decide = [rules, form, &clock](const QList<std::optional<QVariantMap>>& documents) {
            return rules.writes(documents, clock, form);
        };
        co_await bookInDemo(rules.reads(), decide);
        co_return;
    }
    QVariantMap data;
    data.insert(QStringLiteral("bill"), bill.toMap());
    data.insert(QStringLiteral("creditAmount"), creditAmount);
    co_await request(CloudFunctions::saveRewardBill, std::move(data));
}

QCoro::Task<> LoyaltyService::collectCredit(CreditCollection collection) const
{
    // Checked ahead of the right and of the demo flag, so both paths can count on an id. Without
    // one, a repeated payment could not be told from a new one.
    if (collection.collectionId.isEmpty())
        throw std::invalid_argument(CustomerLedger::collectionIdRequired.toStdString());
    co_await m_guard.requireAction(QStringLiteral("/khata"), PermissionAction::update);
    if (m_database.isDemo()) {
        const Clock& clock = m_clock;
        const FieldTransform::Form form = m_database.database().engine()->fieldValueForm();
        const CreditCollectionRules rules(std::move(collection));
        const Decision decide = [rules, form, &clock](const QList<std::optional<QVariantMap>>& documents) {
            return rules.writes(documents, clock, form);
        };
        co_await bookInDemo(rules.reads(), decide);
        co_return;
    }
    QVariantMap data;
    data.insert(QStringLiteral("customerId"), collection.customerId);
    data.insert(QStringLiteral("billId"), collection.creditBillId);
    data.insert(QStringLiteral("collectionId"), collection.collectionId);
    data.insert(QStringLiteral("amount"), collection.amount);
    data.insert(QStringLiteral("paymentMode"), collection.paymentMode);
    // The key is sent even without a note, holding a null value, so an absent note stays distinct
    // from an empty text.
    data.insert(QStringLiteral("note"), collection.note ? QVariant(*collection.note) : QVariant());
    co_await request(CloudFunctions::collectLoyaltyCredit, std::move(data));
}

QCoro::Task<QList<LoyaltyCreditBill>> LoyaltyService::creditBills(QString customerId) const
{
    co_await m_guard.requireAction(QStringLiteral("/khata"), PermissionAction::update);
    QList<LoyaltyCreditBill> open;
    if (m_database.isDemo()) {
        const FieldTransform::Form form = m_database.database().engine()->fieldValueForm();
        // The query narrows by customer and payment method alone. What is still due is worked out
        // per bill by `ofBill`, and a bill for which it returns nothing is left out of the list.
        const Query bills = m_database.database()
                                .collection(basePath() + QStringLiteral("/bills"))
                                .where(FieldPath(QStringLiteral("customerId")), FilterOperator::IsEqualTo, customerId)
                                .where(FieldPath(QStringLiteral("paymentMethod")), FilterOperator::IsEqualTo,
                                       QStringLiteral("udhar"));
        const QuerySnapshot found = co_await bills.get();
        for (const DocumentSnapshot& bill : found.docs())
            if (const std::optional<LoyaltyCreditBill> due = LoyaltyCreditBill::ofBill(bill.id(), *bill.data(), form))
                open.append(*due);
        co_return open;
    }
    QVariantMap data;
    data.insert(QStringLiteral("customerId"), customerId);
    const QVariantMap reply = co_await request(CloudFunctions::getLoyaltyCreditBills, std::move(data));
    // A reply without "bills" gives an empty list rather than an error, since a missing key reads
    // as an invalid variant and that as an empty list. The three values are in the field order of
    // LoyaltyCreditBill, so reordering that struct would mix them up here.
    for (const QVariant& entry : reply.value(QStringLiteral("bills")).toList()) {
        const QVariantMap bill = entry.toMap();
        open.append({bill.value(QStringLiteral("id")).toString(), bill.value(QStringLiteral("billNumber")).toLongLong(),
                     bill.value(QStringLiteral("remaining")).toDouble()});
    }
    co_return open;
}

QCoro::Task<> LoyaltyService::enroll(LoyaltyEnrollment enrollment) const
{
    co_await m_guard.requireAction(QStringLiteral("/coupons"), PermissionAction::create);
    if (m_database.isDemo()) {
        const LoyaltyEnrollmentRules rules(std::move(enrollment));
        // `rules` is copied, not moved, because the next line still asks it for the documents to
        // read.
        const Decision decide = inForm(rules, m_database.database().engine()->fieldValueForm());
        co_await bookInDemo(rules.reads(), decide);
        co_return;
    }
    QVariantMap data;
    data.insert(QStringLiteral("customerId"), enrollment.customerId);
    data.insert(QStringLiteral("marketingConsent"), enrollment.marketingConsent);
    data.insert(QStringLiteral("birthdayMonth"), enrollment.birthdayMonth);
    data.insert(QStringLiteral("birthdayDay"), enrollment.birthdayDay);
    data.insert(QStringLiteral("referredBy"), enrollment.referredBy ? QVariant(*enrollment.referredBy) : QVariant());
    co_await request(CloudFunctions::enrollLoyaltyCustomer, std::move(data));
}

QCoro::Task<> LoyaltyService::saveSettings(LoyaltySettings settings) const
{
    co_await m_guard.requireAction(QStringLiteral("/coupons"), PermissionAction::update);
    if (m_database.isDemo()) {
        const LoyaltySettingsRules rules(std::move(settings));
        const Decision decide = inForm(rules, m_database.database().engine()->fieldValueForm());
        co_await bookInDemo(rules.reads(), decide);
        co_return;
    }
    QVariantMap data;
    data.insert(QStringLiteral("settings"), settings.toMap());
    co_await request(CloudFunctions::saveLoyaltySettings, std::move(data));
}

QCoro::Task<> LoyaltyService::linkBranch(QString programStoreId) const
{
    co_await m_guard.requireAction(QStringLiteral("/coupons"), PermissionAction::update);
    // There is no demo branch here, nor in voidRewards: the call goes to `request` in either mode.
    QVariantMap data;
    data.insert(QStringLiteral("programStoreId"), programStoreId);
    co_await request(CloudFunctions::linkLoyaltyBranch, std::move(data));
}

QCoro::Task<> LoyaltyService::voidRewards(QString billId, QString reason) const
{
    co_await m_guard.requireAction(QStringLiteral("/coupons"), PermissionAction::update);
    QVariantMap data;
    data.insert(QStringLiteral("billId"), billId);
    data.insert(QStringLiteral("reason"), reason);
    co_await request(CloudFunctions::voidLoyaltyRewards, std::move(data));
}

// Throws when no store is chosen. The stream methods that build their path with it therefore fail
// at the call itself, before a stream exists, whereas sharedCustomers reports the same error
// through its stream.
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
    // A missing document and an unreadable one are kept apart: the first is a store that has saved
    // no settings and gets the defaults, the second raises an error, so damaged settings are not
    // mistaken for the defaults.
    return mapStream<LoyaltySettings>(document.snapshots(), [](const DocumentSnapshot& snapshot) {
        if (!snapshot.exists())
            return LoyaltySettings();
        ReadResult<LoyaltySettings> read = LoyaltySettings::fromMap(*snapshot.data());
        if (!read)
            throw DatabaseError(DatabaseError::Kind::Internal, read.error());
        return read.take();
    });
}

namespace {

// Shared by the list and the single-customer stream, so both treat a record that cannot be read as
// an error. In the list, one such record fails the whole snapshot instead of quietly going missing
// from it.
LoyaltyCustomer readStoredCustomer(const DocumentSnapshot& snapshot)
{
    ReadResult<LoyaltyCustomer> read = LoyaltyCustomer::fromDoc(snapshot);
    if (!read)
        throw DatabaseError(DatabaseError::Kind::Internal, read.error());
    return read.take();
}

}  // namespace

SnapshotStream<QList<LoyaltyCustomer>> LoyaltyService::customersStream() const
{
    const CollectionReference customers = m_database.database().collection(basePath() + QStringLiteral("/loyaltyCustomers"));
    return mapStream<QList<LoyaltyCustomer>>(customers.snapshots(), [](const QuerySnapshot& snapshot) {
        QList<LoyaltyCustomer> enrolled;
        for (const DocumentSnapshot& document : snapshot.docs())
            enrolled.append(readStoredCustomer(document));
        return enrolled;
    });
}

SnapshotStream<QList<QVariantMap>> LoyaltyService::ledgerStream() const
{
    const Query newest = m_database.database()
                             .collection(basePath() + QStringLiteral("/loyaltyLedger"))
                             .orderBy(FieldPath(QStringLiteral("createdAt")), true)
                             .limit(ledgerLimit);
    return mapStream<QList<QVariantMap>>(newest.snapshots(), [](const QuerySnapshot& snapshot) {
        QList<QVariantMap> entries;
        for (const DocumentSnapshot& document : snapshot.docs()) {
            // The document's own id is inserted last and so replaces an "id" field the stored
            // entry may hold.
            QVariantMap entry = document.data().value_or(QVariantMap());
            entry.insert(QStringLiteral("id"), document.id());
            entries.append(std::move(entry));
        }
        return entries;
    });
}

SnapshotStream<std::optional<LoyaltyCustomer>> LoyaltyService::customerStream(const QString& customerId) const
{
    const DocumentReference document = m_database.database().doc(basePath() + QStringLiteral("/loyaltyCustomers/") + customerId);
    return mapStream<std::optional<LoyaltyCustomer>>(
        document.snapshots(), [](const DocumentSnapshot& snapshot) -> std::optional<LoyaltyCustomer> {
            if (!snapshot.exists())
                return std::nullopt;
            return readStoredCustomer(snapshot);
        });
}

// One listener's polling of the shared data: a load, then the next one 30 seconds after it
// finished, until the listener goes.
struct SharedCustomersPoll : std::enable_shared_from_this<SharedCustomersPoll>
{
    using Channel = StreamChannel<QList<LoyaltyCustomer>>;

    // A plain pointer, so the service has to outlive the streams it hands out.
    const LoyaltyService* service = nullptr;
    QString storeId;
    std::optional<QString> customerId;
    // Weak because the channel's cancel handler holds this poll; a strong pointer back would keep
    // both alive for good.
    std::weak_ptr<Channel> channel;
    std::unique_ptr<ClockAlarm> next;
    bool first = true;
    bool stopped = false;

    // One round of the polling, which sets the alarm for the next. `self` is taken by value so the
    // poll outlives the wait for the server, even if the listener goes meanwhile. Callers drop the
    // returned task: a QCoro task starts at once and runs on without being awaited.
    static QCoro::Task<> load(std::shared_ptr<SharedCustomersPoll> self)
    {
        std::optional<QList<LoyaltyCustomer>> customers;
        std::exception_ptr error;
        try {
            customers = co_await self->service->loadShared(self->storeId, self->customerId);
        } catch (...) {
            error = std::current_exception();
        }
        // The listener may have gone while the request was under way, so this is checked after the
        // wait and before anything is delivered or a new alarm is set.
        const std::shared_ptr<Channel> listener = self->channel.lock();
        if (self->stopped || !listener)
            co_return;
        if (customers) {
            listener->add(*customers);
        } else {
            listener->addError(error);
            // Only a first load that fails ends the stream. Once one has succeeded, `first` is
            // false and a later failure is passed on while the polling continues, so a short loss
            // of connection does not end it.
            if (self->first) {
                listener->close();
                co_return;
            }
        }
        self->first = false;
        // Set only after the load has finished, so two loads never overlap: when one takes 4
        // seconds, the next starts 34 seconds after it began. The alarm belongs to the poll, hence
        // the weak pointer in its callback; a strong one would form a cycle.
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
            // This handler keeps the poll alive between loads, when no coroutine holds it. It sets
            // `stopped` for a load still under way and drops the alarm for one still to come.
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

// Takes the store id from the poll and goes to requestFor directly, so switching the active store
// does not change whose customers a running stream shows. One unreadable entry fails the whole
// load, with no partial list.
QCoro::Task<QList<LoyaltyCustomer>> LoyaltyService::loadShared(QString storeId, std::optional<QString> customerId) const
{
    QVariantMap data;
    if (customerId)
        data.insert(QStringLiteral("customerId"), *customerId);
    const QVariantMap reply = co_await requestFor(std::move(storeId), CloudFunctions::getSharedLoyaltyData, std::move(data));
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

QCoro::Task<QVariantMap> LoyaltyService::request(CallableFunction function, QVariantMap data) const
{
    // The store is read when the request is made, and without one nothing is sent.
    const std::optional<QString> storeId = m_activeStore.storeId();
    if (!storeId || storeId->isEmpty())
        throw stateError(noStore);
    co_return co_await requestFor(*storeId, std::move(function), std::move(data));
}

QCoro::Task<QVariantMap> LoyaltyService::requestFor(QString storeId, CallableFunction function, QVariantMap data) const
{
    data.insert(QStringLiteral("storeId"), storeId);
    // Has to be worked out before the call, because `function` is moved into it and its name can't
    // be relied on afterwards.
    const bool rewardBill = function.name == CloudFunctions::saveRewardBill.name;
    // A refusal the server words is shown in its words; a right it refuses stays a refused right.
    std::optional<FirebaseFunctionsException::Refusal> refusal;
    QVariantMap reply;
    try {
        reply = co_await m_functions.call(std::move(function), std::move(data));
    } catch (const FirebaseFunctionsException& error) {
        // An error that carries no refusal is passed on unchanged, with its own type. A refusal is
        // kept and turned into a fitting exception below.
        if (!error.refusal())
            throw;
        refusal = error.refusal();
    }
    if (refusal) {
        // The type thrown is what callers can tell apart. ALREADY_EXISTS becomes
        // OrderAlreadyBilled for saveRewardBill alone; from another function, such as
        // enrollLoyaltyCustomer, the same status ends as a plain runtime error with the server's
        // message.
        if (refusal->status == QLatin1String("PERMISSION_DENIED"))
            throw ModulePermissionDenied(refusal->message);
        // Only an order's bill that another till billed first is refused this way.
        if (refusal->status == QLatin1String("ALREADY_EXISTS") && rewardBill)
            throw OrderAlreadyBilled(refusal->message);
        throw std::runtime_error(refusal->message.toStdString());
    }
    // Only a real boolean true counts as confirmed. A missing key, the text "true" or the number 1
    // is rejected, though QVariant would convert the last two to true.
    const QVariant success = reply.value(QStringLiteral("success"));
    if (success.metaType() != QMetaType::fromType<bool>() || !success.toBool())
        throw stateError(notConfirmed);
    co_return reply;
}

QCoro::Task<> LoyaltyService::bookInDemo(QStringList reads, Decision decide) const
{
    const QString base = basePath();
    const Database db = m_database.database();
    const std::function<QCoro::Task<>(Transaction&)> rules = [=](Transaction& transaction) -> QCoro::Task<> {
        // Filled in the order of `reads`, with an empty entry for a missing document, because the
        // rules find each document by its position. Skipping a missing one would shift those after
        // it.
        QList<std::optional<QVariantMap>> documents;
        for (const QString& path : reads) {
            const DocumentReference document = db.doc(base + QLatin1Char('/') + path);
            const DocumentSnapshot snapshot = co_await transaction.get(document);
            documents.append(snapshot.exists() ? snapshot.data() : std::nullopt);
        }
        // All reads are done by now: the decision needs every document, and Firestore-style
        // transactions take no read after a write. If the rules throw here, no write has been
        // queued yet. Paths from the rules are relative to the store, and `under` puts the base in
        // front.
        for (const WriteOperation& write : decide(documents).under(base)) {
            if (write.kind == WriteOperation::Kind::Set)
                transaction.set(db.doc(write.path), write.data, {write.merge});
            else
                transaction.update(db.doc(write.path), write.data);
        }
    };
    // `rules` is a named local on purpose of lifetime: a coroutine lambda reaches its captures
    // through the closure, which must therefore exist until the awaited transaction has ended.
    QCoro::Task<> run = db.runTransaction(rules);
    co_await run;
}
