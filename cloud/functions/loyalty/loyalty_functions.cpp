/*
 * Answers the loyalty calls of a store: reward bills, credit collection, enrolment, settings,
 * offers, voided rewards and branches that share a programme. Each call takes the caller's id,
 * reads the request's fields into typed values and refuses bad ones before it touches the store. A
 * call that writes wraps its rule in a Decision, and bookOnStore runs it inside one judged commit,
 * after the caller's rights are checked on documents read in that same commit. The calls that only
 * read check the caller's standing themselves and then query. No state is kept between calls; the
 * store and the clock come from the FunctionAuthority passed in.
 */
#include "functions/loyalty/loyalty_functions.h"
#include "functions/auth/function_input.h"
#include "functions/billing/bill_input.h"
#include "functions/function_error.h"
#include "functions/function_registry.h"
#include "functions/members/store_standing.h"
#include "store/remote_store.h"

#include "core/utils/clock.h"
#include "domain/functions/function_contract.h"
#include "domain/loyalty/credit_collection_rules.h"
#include "domain/loyalty/loyalty_credit_bill.h"
#include "domain/loyalty/loyalty_enrollment_rules.h"
#include "domain/loyalty/loyalty_reversal_rules.h"
#include "domain/loyalty/offer_save_rules.h"
#include "domain/loyalty/loyalty_settings_rules.h"
#include "domain/loyalty/reward_bill_rules.h"
#include "domain/permissions/permission_modules.h"
#include "domain/rules/rule_refusal.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>

namespace {

using BillInput::invalid;

// A figure in rupees: a finite number, 0 or more; `missing` where the request has none.
double requireAmount(const QJsonObject& data, const char* key, std::optional<double> missing)
{
    const QJsonValue value = data.value(QLatin1String(key));
    // The fallback stands in for an absent key alone: an explicit null is not undefined, so it
    // falls through to the check below and is refused. A caller that passes nullopt makes the key
    // mandatory.
    if (value.isUndefined() && missing)
        return *missing;
    if (!value.isDouble() || !std::isfinite(value.toDouble()) || value.toDouble() < 0)
        throw invalid(QStringLiteral("\"%1\" must be an amount of 0 or more.").arg(QLatin1String(key)));
    return value.toDouble();
}

// The bill as the client sends it, read as the record it stores.
BillModel requireBill(const QJsonObject& data, const Clock& clock)
{
    const QJsonValue value = data.value(QLatin1String("bill"));
    // An absent bill reads as undefined, which is no object either, so it gets the same refusal.
    if (!value.isObject())
        throw invalid(QStringLiteral("\"bill\" must be a bill."));
    return BillInput::requireBill(value.toObject(), QStringLiteral("bill"), clock);
}

// A whole number from 0 to `maximum`.
qint64 requireWhole(const QJsonObject& data, const char* key, qint64 maximum)
{
    const QJsonValue value = data.value(QLatin1String(key));
    const double number = value.toDouble(-1);
    // The floor comparison refuses fractions: with a maximum of 12, a value of 12 passes, 12.5
    // differs from its floor of 12 and is refused, and 13 is over the limit. The range is checked
    // before the cast below, so the conversion to qint64 cannot overflow.
    if (!value.isDouble() || number < 0 || number > double(maximum) || number != std::floor(number))
        throw invalid(QStringLiteral("\"%1\" must be a whole number from 0 to %2.").arg(QLatin1String(key)).arg(maximum));
    return qint64(number);
}

// There is no default: an absent key, a null, a 0 or the text "true" is refused rather than read
// as false.
bool requireFlag(const QJsonObject& data, const char* key)
{
    const QJsonValue value = data.value(QLatin1String(key));
    if (!value.isBool())
        throw invalid(QStringLiteral("\"%1\" must be true or false.").arg(QLatin1String(key)));
    return value.toBool();
}

// Builds the rules of a request; a figure they refuse is the caller's own.
template <typename Rules, typename Input>
Rules rulesOf(Input input)
{
    try {
        // The constructor does the judging. Only std::invalid_argument is turned into the caller's
        // error; any other exception passes through unchanged.
        return Rules(std::move(input));
    } catch (const std::invalid_argument& refusal) {
        throw invalid(QString::fromStdString(refusal.what()));
    }
}

// The programme as sent: every key of the kind it holds, numbers finite; the domain's rules
// then judge the ranges.
LoyaltySettings requireSettings(const QJsonObject& data)
{
    const QJsonValue value = data.value(QLatin1String("settings"));
    if (!value.isObject())
        throw invalid(QStringLiteral("\"settings\" must be the programme's settings."));
    const QJsonObject sent = value.toObject();
    // A key left out is accepted here and its value is left to fromMap, but a key that is sent
    // with null counts as the wrong kind.
    for (const char* key : {"enabled", "allowStacking"})
        if (sent.contains(QLatin1String(key)) && !sent.value(QLatin1String(key)).isBool())
            throw invalid(QStringLiteral("\"settings.%1\" must be true or false.").arg(QLatin1String(key)));
    for (const char* key : {"spendPerPoint", "pointValue", "minimumRedeemPoints", "maximumRedeemPercent", "expiryDays",
                            "referralPoints", "referralMinimumSpend"})
        if (sent.contains(QLatin1String(key)) && !sent.value(QLatin1String(key)).isDouble())
            throw invalid(QStringLiteral("\"settings.%1\" must be a number.").arg(QLatin1String(key)));
    // Absent tiers are allowed: toArray() of an undefined value is an empty list, so the loop
    // below does not run.
    const QJsonValue tiers = sent.value(QLatin1String("tiers"));
    if (!tiers.isUndefined() && !tiers.isArray())
        throw invalid(QStringLiteral("\"settings.tiers\" must be a list of tiers."));
    for (const QJsonValue& tier : tiers.toArray()) {
        // toObject() gives an empty object for an entry of another kind, so the fields can be
        // looked up before the entry itself is known to be an object.
        const QJsonObject fields = tier.toObject();
        if (!tier.isObject() || !fields.value(QLatin1String("name")).isString()
            || !fields.value(QLatin1String("minimumSpend")).isDouble() || !fields.value(QLatin1String("multiplier")).isDouble())
            throw invalid(QStringLiteral("\"settings.tiers\" must be a list of tiers."));
    }
    // The checks above settle the kinds of the known keys, yet the record can still refuse the
    // map; its own message then goes back to the caller as an invalid request.
    ReadResult<LoyaltySettings> read = LoyaltySettings::fromMap(sent.toVariantMap());
    if (!read)
        throw invalid(read.error());
    return read.take();
}

// One right the caller must hold in the store: the action on the module that the route names.
// bookOnStore demands all that it is given, not one of them.
struct Requirement
{
    QString route;
    PermissionAction action;
};

// Runs a rule of the domain on the store of record in one step: the caller's standing in the
// store and the documents the rule reads, judged and written together, so that nothing lands in
// between. A refusal of the rights or of the rules writes nothing.
using Decision = std::function<StoreWrites(const QList<std::optional<QVariantMap>>& documents)>;

// The rule's paths are relative to the store's folder, both in ruleReads and in the writes that
// decide returns. The documents reach decide in the order of ruleReads, with nullopt where one
// does not exist, so a rule and its reads must agree on positions. Strings and lists are taken by
// value because a coroutine keeps its parameters in its own frame, while a reference would have to
// outlive the suspension.
QCoro::Task<> bookOnStore(RemoteStore& store, QString uid, QString storeId, QStringList ruleReads, Decision decide,
                          QList<Requirement> requirements)
{
    const QString folder = QStringLiteral("users/") + storeId;
    QStringList reads = StoreStanding::paths(uid, storeId);
    // The standing's documents come first in the combined list, and this count marks where the
    // rule's own begin. It has to be taken before the loop below appends more paths.
    const qsizetype standingReads = reads.size();
    for (const QString& path : ruleReads)
        reads.append(folder + QLatin1Char('/') + path);
    CommitRequest request;
    // The judge captures this coroutine's locals by reference. They stay alive because the frame
    // is kept until the awaited commit has finished.
    const RemoteStore::CommitJudge judge = [&](const QList<std::optional<StoredDocument>>& read, CommitRequest& commit) {
        const StoreStanding standing = StoreStanding::of(uid, storeId, read.mid(0, standingReads));
        // Rights are judged before the rule runs, so a caller without them gets that refusal and
        // not one that tells about the store's documents.
        for (const Requirement& requirement : requirements)
            standing.requireAction(requirement.route, requirement.action);
        QList<std::optional<QVariantMap>> documents;
        // Shifts the positions back to the rule's own: if the standing took 3 reads, read.at(3)
        // becomes documents.at(0). A missing document keeps its place as nullopt, since dropping
        // it would move all those after it.
        for (qsizetype i = standingReads; i < read.size(); ++i)
            documents.append(read.at(i) ? std::optional<QVariantMap>(read.at(i)->data) : std::nullopt);
        try {
            // The writes are assigned only once decide has returned, so a rule that throws leaves
            // the commit without them. The folder is put in front here, which keeps the rules free
            // of store ids.
            commit.writes = decide(documents).under(folder);
        } catch (const RuleRefusal& refusal) {
            // A rule that the stored state breaks is a failed precondition, while a figure the
            // rule cannot accept is an invalid request. Rules that need another code, as
            // orderBillDecision does, throw a FunctionError themselves.
            throw FunctionError(QStringLiteral("FAILED_PRECONDITION"), refusal.message());
        } catch (const std::invalid_argument& refusal) {
            throw invalid(QString::fromStdString(refusal.what()));
        }
    };
    co_await store.commitJudged(std::move(request), std::move(reads), judge);
}

// The writes of rules that take the clock, in the store of record's form.
template <typename Rules>
Decision onCloud(Rules rules, const Clock& clock)
{
    // The rules are owned by the closure, but the clock is held by reference and must outlive the
    // decision. It is handed to the rules when the commit is judged, not when the decision is
    // built.
    return [rules = std::move(rules), &clock](const QList<std::optional<QVariantMap>>& documents) {
        return rules.writes(documents, clock, FieldTransform::Form::Cloud);
    };
}

// The writes of rules that need no clock, in the store of record's form.
template <typename Rules>
Decision onCloud(Rules rules)
{
    // The closure owns its rules, so the decision does not depend on the caller's object. The
    // lambda is not mutable, so writes() has to be callable on const rules.
    return [rules = std::move(rules)](const QList<std::optional<QVariantMap>>& documents) {
        return rules.writes(documents, FieldTransform::Form::Cloud);
    };
}

// The number is left out of the text when the order is missing or its number is absent or null, so
// the message never shows a made-up "#0".
QString orderBilledText(const std::optional<QVariantMap>& order)
{
    const QVariant number = order ? order->value(QStringLiteral("orderNumber")) : QVariant();
    return number.isValid() && !number.isNull() ? QStringLiteral("Order #%1 is already billed.").arg(number.toLongLong())
                                                : QStringLiteral("This order is already billed.");
}

// An order's bill is the order's one bill, whichever till sends it: it books only while the
// order is open and no other bill of it is stored, and in the same commit marks the order billed
// and frees its table unless the table names another order. The same bill sent again (a retry)
// books nothing more. `decide` reads the bill first; the order, then the table, follow the
// rules' own reads.
Decision orderBillDecision(Decision decide, BillModel bill, qsizetype orderAt)
{
    return [decide = std::move(decide), bill = std::move(bill), orderAt](const QList<std::optional<QVariantMap>>& documents) {
        // Position 0 is the bill only because the wrapped rule reads it first. A change to the
        // order of that rule's reads would make this compare the wrong document.
        const std::optional<QVariantMap>& stored = documents.first();
        const std::optional<QVariantMap>& order = documents.at(orderAt);
        if (stored) {
            // The bill number tells a retry from a second bill stored under the same document.
            // With 41 stored, 41 sent again goes to the rule alone, and the order and table are
            // not written again; 42 is refused as already billed.
            if (stored->value(QStringLiteral("billNumber")).toLongLong() == bill.billNumber)
                return decide(documents);
            throw FunctionError(QStringLiteral("ALREADY_EXISTS"), orderBilledText(order));
        }
        // A bill may name an order that the store does not hold. It then books by its own rule,
        // and neither an order nor a table is written.
        if (!order)
            return decide(documents);
        // Anything but "billed" or "cancelled" counts as open here, an absent status included,
        // because it reads as an empty text.
        const QString status = order->value(QStringLiteral("status")).toString();
        if (status == QLatin1String("billed"))
            throw FunctionError(QStringLiteral("ALREADY_EXISTS"), orderBilledText(order));
        if (status == QLatin1String("cancelled"))
            throw FunctionError(QStringLiteral("FAILED_PRECONDITION"),
                                QStringLiteral("Order #%1 is already cancelled.")
                                    .arg(order->value(QStringLiteral("orderNumber")).toLongLong()));
        // The rule's writes come first and the order's and table's are added to the same object,
        // so all of them land in one commit or none does.
        StoreWrites writes = decide(documents);
        // orderId is dereferenced without a check: saveRewardBill wraps a decision here only for a
        // bill whose orderId is set and not empty.
        writes.update(QStringLiteral("orders/") + *bill.orderId,
                      {{QStringLiteral("status"), QStringLiteral("billed")}, {QStringLiteral("updatedAt"), writes.serverTime()}});
        // The table is read only when the bill names one, and then right after the order. With
        // orderAt at 4, five documents mean no table, and six mean the table is at 5 and
        // bill.tableId is set.
        if (orderAt + 1 < documents.size()) {
            const std::optional<QVariantMap>& table = documents.at(orderAt + 1);
            // A missing or null currentOrderId reads as an empty text, which means that no order
            // holds the table.
            const QString holder = table ? table->value(QStringLiteral("currentOrderId")).toString() : QString();
            // A table that has passed to another order stays as it is: billing order A while the
            // table names order B changes nothing on it. A table that does not exist is skipped,
            // not created.
            if (table && (holder.isEmpty() || holder == *bill.orderId))
                writes.update(QStringLiteral("tables/") + *bill.tableId,
                              {{QStringLiteral("status"), QStringLiteral("available")},
                               {QStringLiteral("currentOrderId"), QVariant::fromValue(nullptr)},
                               {QStringLiteral("updatedAt"), writes.serverTime()}});
        }
        return writes;
    };
}

// Books a bill with the rule's writes alone, or, when the bill names an order, with the order and
// its table settled in the same commit. The order's part is added by wrapping the rule's decision
// and extending its reads, so both must be changed together.
QCoro::Task<QJsonValue> saveRewardBill(FunctionCall call, FunctionAuthority& authority)
{
    const QString uid = FunctionInput::requireCaller(call.caller);
    const QJsonObject data = call.data.toObject();
    const QString storeId = FunctionInput::documentId(data, "storeId");
    const double creditAmount = requireAmount(data, "creditAmount", 0.0);
    const RewardBillRules rules(requireBill(data, authority.clock), creditAmount);
    // Booking needs the billing right, and a bill that leaves credit needs the khata right too. A
    // creditAmount of 0, also the value when the key is absent, asks for billing alone; 200 asks
    // for both.
    QList<Requirement> requirements{{PermissionModules::billing, PermissionAction::create}};
    if (creditAmount > 0)
        requirements.append({PermissionModules::khata, PermissionAction::update});
    // The rules are copied into the decision, so the local object can still be asked for its reads
    // and its bill below.
    Decision decide = onCloud(rules, authority.clock);
    QStringList reads = rules.reads();
    const BillModel& bill = rules.bill();
    if (bill.orderId && !bill.orderId->isEmpty()) {
        // An empty table id counts as no table. Otherwise an empty id would be joined into a path
        // below.
        const std::optional<QString> table = bill.tableId && !bill.tableId->isEmpty() ? bill.tableId : std::nullopt;
        // These ids come from inside the bill and have not passed FunctionInput::documentId, yet
        // they become parts of document paths, so they are checked before the paths are built.
        if (!FunctionInput::isDocumentId(*bill.orderId) || (table && !FunctionInput::isDocumentId(*table)))
            throw invalid(QStringLiteral("\"bill\" names an order or a table that is no document."));
        // Taken before the order's path is appended, so it is the position the order will have
        // among the documents. If the rule reads four, the order lands at 4 and the table, when
        // there is one, at 5.
        const qsizetype orderAt = reads.size();
        reads.append(QStringLiteral("orders/") + *bill.orderId);
        if (table)
            reads.append(QStringLiteral("tables/") + *table);
        decide = orderBillDecision(std::move(decide), bill, orderAt);
    }
    co_await bookOnStore(authority.store, uid, storeId, std::move(reads), std::move(decide), requirements);
    co_return QJsonObject{{"success", true}};
}

// Takes a payment against one credit bill. The collection's id comes from the client along with
// the customer's and the bill's, and the rules decide from the stored documents whether it may be
// booked.
QCoro::Task<QJsonValue> collectLoyaltyCredit(FunctionCall call, FunctionAuthority& authority)
{
    const QString uid = FunctionInput::requireCaller(call.caller);
    const QJsonObject data = call.data.toObject();
    const QString storeId = FunctionInput::documentId(data, "storeId");
    CreditCollection collection;
    collection.customerId = FunctionInput::documentId(data, "customerId");
    collection.creditBillId = FunctionInput::documentId(data, "billId");
    collection.collectionId = FunctionInput::documentId(data, "collectionId");
    // nullopt makes the amount mandatory, unlike creditAmount in saveRewardBill. An amount of 0
    // passes this check and is left to the rules.
    collection.amount = requireAmount(data, "amount", std::nullopt);
    collection.paymentMode = FunctionInput::text(data, "paymentMode");
    const QJsonValue note = data.value(QLatin1String("note"));
    // An absent or null note leaves the field unset, while an empty text is kept as sent. Any
    // other kind is refused rather than dropped silently.
    if (note.isString())
        collection.note = note.toString();
    else if (!note.isNull() && !note.isUndefined())
        throw invalid(QStringLiteral("\"note\" must be a text."));
    const CreditCollectionRules rules(std::move(collection));
    const QList<Requirement> requirements{{PermissionModules::khata, PermissionAction::update}};
    const Decision decide = onCloud(rules, authority.clock);
    co_await bookOnStore(authority.store, uid, storeId, rules.reads(), decide, requirements);
    co_return QJsonObject{{"success", true}};
}

// Enrols a customer of the store in its programme. The request's shape is checked here, and the
// figures are judged again by the rules' constructor through rulesOf, before anything is read from
// the store.
QCoro::Task<QJsonValue> enrollLoyaltyCustomer(FunctionCall call, FunctionAuthority& authority)
{
    const QString uid = FunctionInput::requireCaller(call.caller);
    const QJsonObject data = call.data.toObject();
    const QString storeId = FunctionInput::documentId(data, "storeId");
    LoyaltyEnrollment enrollment;
    enrollment.customerId = FunctionInput::documentId(data, "customerId");
    enrollment.marketingConsent = requireFlag(data, "marketingConsent");
    // Month and day are checked apart, each against its widest range, so month 2 with day 31 gets
    // past these two lines, as does 0 for either. The pair is for the rules to judge.
    enrollment.birthdayMonth = requireWhole(data, "birthdayMonth", 12);
    enrollment.birthdayDay = requireWhole(data, "birthdayDay", 31);
    const QJsonValue referredBy = data.value(QLatin1String("referredBy"));
    // An empty text means that nobody referred the customer, the same as null or an absent key.
    // Any other text has to be a valid document id.
    if (referredBy.isString() && !referredBy.toString().isEmpty())
        enrollment.referredBy = FunctionInput::documentId(data, "referredBy");
    else if (!referredBy.isString() && !referredBy.isNull() && !referredBy.isUndefined())
        throw invalid(QStringLiteral("\"referredBy\" must be a customer's id."));
    const auto rules = rulesOf<LoyaltyEnrollmentRules>(std::move(enrollment));
    const QList<Requirement> requirements{{PermissionModules::coupons, PermissionAction::create}};
    const Decision decide = onCloud(rules);
    co_await bookOnStore(authority.store, uid, storeId, rules.reads(), decide, requirements);
    co_return QJsonObject{{"success", true}};
}

// Checks the programme in two stages: requireSettings settles the kinds of the values, then the
// rules' constructor judges the figures. Both refuse as an invalid request, before the store is
// read.
QCoro::Task<QJsonValue> saveLoyaltySettings(FunctionCall call, FunctionAuthority& authority)
{
    const QString uid = FunctionInput::requireCaller(call.caller);
    const QJsonObject data = call.data.toObject();
    const QString storeId = FunctionInput::documentId(data, "storeId");
    const auto rules = rulesOf<LoyaltySettingsRules>(requireSettings(data));
    const QList<Requirement> requirements{{PermissionModules::coupons, PermissionAction::update}};
    const Decision decide = onCloud(rules);
    co_await bookOnStore(authority.store, uid, storeId, rules.reads(), decide, requirements);
    co_return QJsonObject{{"success", true}};
}

QCoro::Task<QJsonValue> voidLoyaltyRewards(FunctionCall call, FunctionAuthority& authority)
{
    const QString uid = FunctionInput::requireCaller(call.caller);
    const QJsonObject data = call.data.toObject();
    const QString storeId = FunctionInput::documentId(data, "storeId");
    const QString billId = FunctionInput::documentId(data, "billId");
    const QJsonValue reason = data.value(QLatin1String("reason"));
    // The reason must be sent as a text, but an empty one passes here and goes on to the rules.
    if (!reason.isString())
        throw invalid(QStringLiteral("\"reason\" must be a text."));
    const LoyaltyReversalRules rules(billId, reason.toString());
    const QList<Requirement> requirements{{PermissionModules::coupons, PermissionAction::update}};
    const Decision decide = onCloud(rules);
    co_await bookOnStore(authority.store, uid, storeId, rules.reads(), decide, requirements);
    co_return QJsonObject{{"success", true}};
}

// The customer's credit bills with something left to collect, in the store's order.
QCoro::Task<QJsonValue> getLoyaltyCreditBills(FunctionCall call, FunctionAuthority& authority)
{
    const QString uid = FunctionInput::requireCaller(call.caller);
    const QJsonObject data = call.data.toObject();
    const QString storeId = FunctionInput::documentId(data, "storeId");
    const QString customerId = FunctionInput::documentId(data, "customerId");
    // Nothing is written, so there is no commit to judge the rights in; the standing is read on
    // its own and must be checked before the query runs.
    const StoreStanding standing = co_await StoreStanding::read(authority.store, uid, storeId);
    // The right is the one collectLoyaltyCredit demands, so whoever may list the open bills may
    // also collect on them.
    standing.requireAction(PermissionModules::khata, PermissionAction::update);
    QuerySpec query;
    query.path = QStringLiteral("users/%1/bills").arg(storeId);
    // Both filters must hold, so the customer's bills paid in other ways are not fetched at all.
    // Bills already settled still come back and are dropped in the loop below.
    query.filters.append({FieldPath(QStringLiteral("customerId")), FilterOperator::IsEqualTo, customerId});
    query.filters.append({FieldPath(QStringLiteral("paymentMethod")), FilterOperator::IsEqualTo, QStringLiteral("udhar")});
    const QList<StoredDocument> bills = co_await authority.store.runQuery(query);
    QJsonArray open;
    for (const StoredDocument& bill : bills) {
        // The id is the last part of the path: "users/s1/bills/b7" gives "b7".
        const QString id = bill.path.section(QLatin1Char('/'), -1);
        // ofBill gives nothing for a bill that is not to be listed, so the reply can be an empty
        // list and still a success.
        if (const std::optional<LoyaltyCreditBill> due = LoyaltyCreditBill::ofBill(id, bill.data, FieldTransform::Form::Cloud))
            open.append(QJsonObject{{"id", due->id}, {"billNumber", due->billNumber}, {"remaining", due->remaining}});
    }
    co_return QJsonObject{{"success", true}, {"bills", open}};
}

// The offer as the offers page sends it, in its document form: its two validity instants from
// ISO text to times, every other field as sent for the record to judge.
QVariantMap requireOffer(const QJsonObject& data)
{
    const QJsonValue value = data.value(QLatin1String("offer"));
    if (!value.isObject())
        throw invalid(QStringLiteral("\"offer\" must be an offer."));
    // The map starts as a copy of all that was sent; the loop below replaces or removes just the
    // two instants.
    QVariantMap offer = value.toObject().toVariantMap();
    for (const char* key : {"validFrom", "validUntil"}) {
        const QJsonValue instant = value.toObject().value(QLatin1String(key));
        // A null instant is removed, so the record meets a missing key and does not have to tell a
        // null from an absence.
        if (instant.isNull() || instant.isUndefined()) {
            offer.remove(QLatin1String(key));
            continue;
        }
        // A value that is not a text and a text that cannot be read as a time both end as nullopt
        // and share one refusal.
        const std::optional<Timestamp> moment = instant.isString() ? Timestamp::fromIsoString(instant.toString()) : std::nullopt;
        if (!moment)
            throw invalid(QStringLiteral("\"offer.%1\" must be a time.").arg(QLatin1String(key)));
        offer.insert(QLatin1String(key), QVariant::fromValue(*moment));
    }
    // An absent code gives an invalid variant, whose type is not QString either, so it is refused
    // here too. An empty text passes.
    if (offer.value(QStringLiteral("code")).typeId() != QMetaType::QString)
        throw invalid(QStringLiteral("\"offer.code\" must be a text."));
    return offer;
}

// Saves an offer in two stages: a query looks for other offers with the same code, then
// bookOnStore judges and writes. The query's result is carried into the commit as a plain flag
// beside the documents the rules read there.
QCoro::Task<QJsonValue> saveLoyaltyOffer(FunctionCall call, FunctionAuthority& authority)
{
    const QString uid = FunctionInput::requireCaller(call.caller);
    const QJsonObject data = call.data.toObject();
    const QString storeId = FunctionInput::documentId(data, "storeId");
    const QString offerId = FunctionInput::documentId(data, "offerId");
    const bool editing = requireFlag(data, "editing");
    const QVariantMap offer = requireOffer(data);
    // The constructor takes three arguments, so rulesOf does not fit; the lambda called on the
    // spot maps its refusal the same way and still lets the rules be built in one expression.
    OfferSaveRules rules = [&] {
        try {
            return OfferSaveRules(offerId, editing, offer);
        } catch (const std::invalid_argument& refusal) {
            throw invalid(QString::fromStdString(refusal.what()));
        }
    }();
    const QList<Requirement> requirements{
        {PermissionModules::coupons, editing ? PermissionAction::update : PermissionAction::create}};
    // Offers saved before codes were claimed are found by their code.
    const StoreStanding standing = co_await StoreStanding::read(authority.store, uid, storeId);
    // Checked before the query, so that a caller without the right learns nothing about the codes
    // in use. bookOnStore checks the same list again on the standing read within the commit.
    for (const Requirement& requirement : requirements)
        standing.requireAction(requirement.route, requirement.action);
    QuerySpec sameCode;
    sameCode.path = QStringLiteral("users/%1/coupons").arg(storeId);
    // The code is taken from the rules' offer and not from the raw request, so the search uses the
    // form the record holds.
    sameCode.filters.append({FieldPath(QStringLiteral("code")), FilterOperator::IsEqualTo, rules.offer().code});
    const QList<StoredDocument> holders = co_await authority.store.runQuery(sameCode);
    // The offer being saved does not conflict with itself: editing o1 without changing its code
    // finds o1 and stays free, while a hit on o2 means the code is taken.
    const bool takenElsewhere = std::any_of(holders.begin(), holders.end(), [&](const StoredDocument& holder) {
        return holder.path.section(QLatin1Char('/'), -1) != offerId;
    });
    const Decision decide = [rules, takenElsewhere](const QList<std::optional<QVariantMap>>& documents) {
        return rules.writes(documents, takenElsewhere, FieldTransform::Form::Cloud);
    };
    co_await bookOnStore(authority.store, uid, storeId, rules.reads(), decide, requirements);
    co_return QJsonObject{{"success", true}};
}

// A member of the store in good standing, whatever their rights; its owner.
void requireMembership(const StoreStanding& standing)
{
    // The owner passes without a member record, so this must come before the check on
    // callerMember.
    if (standing.callerIsOwner)
        return;
    // A member record alone is not enough: a status other than "active", or none at all, is
    // refused in the same words as a stranger.
    if (!standing.callerMember
        || standing.callerMember->value(QStringLiteral("status")).toString() != QLatin1String("active"))
        throw FunctionError(QStringLiteral("PERMISSION_DENIED"), QStringLiteral("You are not a member of this store."));
}

// The folder that holds a store's documents, the same one bookOnStore puts before its paths. It
// ends without a slash, so callers add their own.
QString storeFolder(const QString& storeId)
{
    return QStringLiteral("users/") + storeId;
}

// Makes the calling owner's store a branch of another store they own, before the branch has
// enrolled anybody: its customers then share the main store's points, spend and tiers.
QCoro::Task<QJsonValue> linkLoyaltyBranch(FunctionCall call, FunctionAuthority& authority)
{
    const QString uid = FunctionInput::requireCaller(call.caller);
    const QJsonObject data = call.data.toObject();
    const QString storeId = FunctionInput::documentId(data, "storeId");
    const QString programStoreId = FunctionInput::documentId(data, "programStoreId");
    // Refused before any read: a store naming itself would be both the branch and the main store.
    if (programStoreId == storeId)
        throw invalid(QStringLiteral("A store cannot share its own programme."));
    const StoreStanding branch = co_await StoreStanding::read(authority.store, uid, storeId);
    const StoreStanding main = co_await StoreStanding::read(authority.store, uid, programStoreId);
    // Ownership of both stores is checked here because bookOnStore below knows only the branch and
    // asks for no more than a right on coupons. The main store must also have a profile.
    if (!branch.callerIsOwner || !main.callerIsOwner || !main.profile)
        throw FunctionError(QStringLiteral("PERMISSION_DENIED"),
                            QStringLiteral("Only the owner of both restaurants can link their loyalty programmes."));
    QuerySpec enrolled;
    enrolled.path = storeFolder(storeId) + QStringLiteral("/loyaltyCustomers");
    // One enrolled customer is enough to refuse the link, so no more are fetched.
    enrolled.limit = 1;
    const QList<StoredDocument> anyEnrolled = co_await authority.store.runQuery(enrolled);
    if (!anyEnrolled.isEmpty())
        throw FunctionError(QStringLiteral("FAILED_PRECONDITION"),
                            QStringLiteral("Link the branch before enrolling customers."));
    const QString settingsPath = LoyaltySettings::documentPath;
    const Decision decide = [programStoreId, settingsPath](const QList<std::optional<QVariantMap>>& documents) {
        LoyaltySettings settings;
        // Starts from the stored settings so that the branch keeps its other values; a store that
        // has none yet starts from the defaults.
        if (documents.first()) {
            ReadResult<LoyaltySettings> read = LoyaltySettings::fromMap(*documents.first());
            // Stored settings that cannot be read stop the link. Going on with defaults would
            // overwrite them, since the whole map is set below.
            if (!read)
                throw RuleRefusal(read.error());
            settings = read.take();
        }
        settings.sharedProgramStoreId = programStoreId;
        StoreWrites writes(FieldTransform::Form::Cloud);
        writes.set(settingsPath, settings.toMap());
        return writes;
    };
    // The settings are the one document read, which is why the decision can take them with
    // first().
    const QStringList reads{settingsPath};
    const QList<Requirement> requirements{{PermissionModules::coupons, PermissionAction::update}};
    co_await bookOnStore(authority.store, uid, storeId, reads, decide, requirements);
    co_return QJsonObject{{"success", true}};
}

// A loyalty record as the replies carry it: times as ISO-8601 text.
QJsonObject sharedCustomerJson(const QString& id, const QVariantMap& record)
{
    QJsonObject customer{{"id", id}};
    // A field the record does not have is left out of the reply, so a reader must expect missing
    // keys and not nulls.
    for (const char* key : {"name", "phone", "points", "lifetimeSpend", "visits", "marketingConsent", "birthdayMonth",
                            "birthdayDay", "referredBy"})
        if (record.contains(QLatin1String(key)))
            customer.insert(QLatin1String(key), QJsonValue::fromVariant(record.value(QLatin1String(key))));
    for (const char* key : {"lastVisitAt", "expiresAt"}) {
        const QVariant moment = record.value(QLatin1String(key));
        // canConvert alone would also accept other types that can be turned into a Timestamp; the
        // exact type check lets through stored times only, and anything else is left out.
        if (moment.canConvert<Timestamp>() && moment.metaType() == QMetaType::fromType<Timestamp>())
            customer.insert(QLatin1String(key), moment.value<Timestamp>().toIsoString());
    }
    return customer;
}

// A branch's customers as the main store's programme holds them, matched by phone: each
// branch customer whose phone an enrolled customer of the main store has, under the branch's
// own id. Only a linked branch gets anything.
QCoro::Task<QJsonValue> getSharedLoyaltyData(FunctionCall call, FunctionAuthority& authority)
{
    const QString uid = FunctionInput::requireCaller(call.caller);
    const QJsonObject data = call.data.toObject();
    const QString storeId = FunctionInput::documentId(data, "storeId");
    const QJsonValue asked = data.value(QLatin1String("customerId"));
    std::optional<QString> customerId;
    // An id narrows the reply to one customer, while null or an absent key asks for all of the
    // branch's. An empty text is no way to ask for all: it goes to the id check.
    if (asked.isString())
        customerId = FunctionInput::documentId(data, "customerId");
    else if (!asked.isUndefined() && !asked.isNull())
        throw invalid(QStringLiteral("\"customerId\" must be a customer's id."));
    const StoreStanding standing = co_await StoreStanding::read(authority.store, uid, storeId);
    // Active membership of the branch is enough here; no action on a module is demanded, unlike in
    // the other calls.
    requireMembership(standing);
    const std::optional<StoredDocument> stored =
        co_await authority.store.getDocument(storeFolder(storeId) + QLatin1Char('/') + LoyaltySettings::documentPath);
    // A store without a settings document is read as an empty map, and unreadable settings and
    // settings without a link end in the same refusal.
    ReadResult<LoyaltySettings> settings = LoyaltySettings::fromMap(stored ? stored->data : QVariantMap());
    if (!settings || !settings.value().sharedProgramStoreId)
        throw FunctionError(QStringLiteral("FAILED_PRECONDITION"), QStringLiteral("This store shares no loyalty programme."));
    const QString mainFolder = storeFolder(*settings.value().sharedProgramStoreId);

    QList<StoredDocument> branchCustomers;
    if (customerId) {
        const std::optional<StoredDocument> one =
            co_await authority.store.getDocument(storeFolder(storeId) + QStringLiteral("/customers/") + *customerId);
        // An unknown customer is no error: the list stays empty and the call succeeds with no
        // customers.
        if (one)
            branchCustomers.append(*one);

    } else {
        QuerySpec all;
        all.path = storeFolder(storeId) + QStringLiteral("/customers");
        branchCustomers = co_await authority.store.runQuery(all);
    }
    QuerySpec enrolled;
    enrolled.path = mainFolder + QStringLiteral("/loyaltyCustomers");
    const QList<StoredDocument> shared = co_await authority.store.runQuery(enrolled);
    // The index points into the documents of `shared`, so that list must stay alive and unchanged
    // for as long as the index is used.
    QHash<QString, QList<const StoredDocument*>> byPhone;
    for (const StoredDocument& record : shared) {
        const QString phone = record.data.value(QStringLiteral("phone")).toString();
        // Records without a phone are kept out of the index. Otherwise all branch customers
        // without a phone would match them under the empty text.
        if (!phone.isEmpty())
            byPhone[phone].append(&record);
    }
    QJsonArray customers;
    for (const StoredDocument& customer : branchCustomers) {
        const QString phone = customer.data.value(QStringLiteral("phone")).toString();
        // Phones match as exact text, so the same number written in two ways finds nothing. If two
        // main store records share the phone of branch customer c1, the reply has two entries,
        // both with the id c1.
        for (const StoredDocument* record : byPhone.value(phone))
            customers.append(sharedCustomerJson(customer.path.section(QLatin1Char('/'), -1), record->data));
    }
    co_return QJsonObject{{"success", true}, {"customers", customers}};
}

}  // namespace

// Ties each handler above to its name in the function contract. A new handler in this namespace
// cannot be called until it is added here.
void addLoyaltyFunctions(FunctionRegistry& registry)
{
    registry.add(CloudFunctions::saveRewardBill, saveRewardBill);
    registry.add(CloudFunctions::collectLoyaltyCredit, collectLoyaltyCredit);
    registry.add(CloudFunctions::enrollLoyaltyCustomer, enrollLoyaltyCustomer);
    registry.add(CloudFunctions::saveLoyaltySettings, saveLoyaltySettings);
    registry.add(CloudFunctions::voidLoyaltyRewards, voidLoyaltyRewards);
    registry.add(CloudFunctions::getLoyaltyCreditBills, getLoyaltyCreditBills);
    registry.add(CloudFunctions::saveLoyaltyOffer, saveLoyaltyOffer);
    registry.add(CloudFunctions::linkLoyaltyBranch, linkLoyaltyBranch);
    registry.add(CloudFunctions::getSharedLoyaltyData, getSharedLoyaltyData);
}
