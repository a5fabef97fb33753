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
#include "domain/loyalty/reward_bill_rules.h"
#include "domain/permissions/permission_modules.h"
#include "domain/rules/rule_refusal.h"

#include <QJsonObject>
#include <cmath>
#include <stdexcept>

namespace {

using BillInput::invalid;

// A figure in rupees: a finite number, 0 or more; `missing` where the request has none.
double requireAmount(const QJsonObject& data, const char* key, std::optional<double> missing)
{
    const QJsonValue value = data.value(QLatin1String(key));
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
    if (!value.isObject())
        throw invalid(QStringLiteral("\"bill\" must be a bill."));
    return BillInput::requireBill(value.toObject(), QStringLiteral("bill"), clock);
}

struct Requirement
{
    QString route;
    PermissionAction action;
};

// Runs a rule of the domain on the store of record in one step: the caller's standing in the
// store and the documents the rule reads, judged and written together, so that nothing lands in
// between. A refusal of the rights or of the rules writes nothing.
template <typename Rules>
QCoro::Task<> bookOnStore(RemoteStore& store, const Clock& clock, QString uid, QString storeId, Rules rules,
                          QList<Requirement> requirements)
{
    const QString folder = QStringLiteral("users/") + storeId;
    QStringList reads = StoreStanding::paths(uid, storeId);
    const qsizetype standingReads = reads.size();
    for (const QString& path : rules.reads())
        reads.append(folder + QLatin1Char('/') + path);
    CommitRequest request;
    const RemoteStore::CommitJudge judge = [&](const QList<std::optional<StoredDocument>>& read, CommitRequest& commit) {
        const StoreStanding standing = StoreStanding::of(uid, storeId, read.mid(0, standingReads));
        for (const Requirement& requirement : requirements)
            standing.requireAction(requirement.route, requirement.action);
        QList<std::optional<QVariantMap>> documents;
        for (qsizetype i = standingReads; i < read.size(); ++i)
            documents.append(read.at(i) ? std::optional<QVariantMap>(read.at(i)->data) : std::nullopt);
        try {
            commit.writes = rules.writes(documents, clock, FieldTransform::Form::Cloud).under(folder);
        } catch (const RuleRefusal& refusal) {
            throw FunctionError(QStringLiteral("FAILED_PRECONDITION"), refusal.message());
        } catch (const std::invalid_argument& refusal) {
            throw invalid(QString::fromStdString(refusal.what()));
        }
    };
    co_await store.commitJudged(std::move(request), std::move(reads), judge);
}

QCoro::Task<QJsonValue> saveRewardBill(FunctionCall call, FunctionAuthority& authority)
{
    const QString uid = FunctionInput::requireCaller(call.caller);
    const QJsonObject data = call.data.toObject();
    const QString storeId = FunctionInput::documentId(data, "storeId");
    const double creditAmount = requireAmount(data, "creditAmount", 0.0);
    const RewardBillRules rules(requireBill(data, authority.clock), creditAmount);
    QList<Requirement> requirements{{PermissionModules::billing, PermissionAction::create}};
    if (creditAmount > 0)
        requirements.append({PermissionModules::khata, PermissionAction::update});
    co_await bookOnStore(authority.store, authority.clock, uid, storeId, rules, requirements);
    co_return QJsonObject{{"success", true}};
}

QCoro::Task<QJsonValue> collectLoyaltyCredit(FunctionCall call, FunctionAuthority& authority)
{
    const QString uid = FunctionInput::requireCaller(call.caller);
    const QJsonObject data = call.data.toObject();
    const QString storeId = FunctionInput::documentId(data, "storeId");
    CreditCollection collection;
    collection.customerId = FunctionInput::documentId(data, "customerId");
    collection.creditBillId = FunctionInput::documentId(data, "billId");
    collection.collectionId = FunctionInput::documentId(data, "collectionId");
    collection.amount = requireAmount(data, "amount", std::nullopt);
    collection.paymentMode = FunctionInput::text(data, "paymentMode");
    const QJsonValue note = data.value(QLatin1String("note"));
    if (note.isString())
        collection.note = note.toString();
    else if (!note.isNull() && !note.isUndefined())
        throw invalid(QStringLiteral("\"note\" must be a text."));
    const CreditCollectionRules rules(std::move(collection));
    const QList<Requirement> requirements{{PermissionModules::khata, PermissionAction::update}};
    co_await bookOnStore(authority.store, authority.clock, uid, storeId, rules, requirements);
    co_return QJsonObject{{"success", true}};
}

}  // namespace

void addLoyaltyFunctions(FunctionRegistry& registry)
{
    registry.add(CloudFunctions::saveRewardBill, saveRewardBill);
    registry.add(CloudFunctions::collectLoyaltyCredit, collectLoyaltyCredit);
}
