/*
 * Stores a batch of past bills for one store, all checked first and then written in a single
 * judged commit. requireImportedBills turns the JSON into BillModel records or throws, before the
 * store is touched. importHistoricalBills then lists the documents the judge needs, and the judge
 * checks the caller's permission and skips the bills already stored. The result counts only the
 * bills newly written.
 */
#include "functions/billing/bill_import_functions.h"

#include "functions/auth/function_input.h"
#include "functions/billing/bill_input.h"
#include "functions/function_registry.h"
#include "functions/members/store_standing.h"
#include "store/remote_store.h"

#include "domain/functions/function_contract.h"
#include "domain/permissions/permission_modules.h"

#include <QJsonArray>
#include <QSet>
#include <cmath>

namespace {

// One call's bills at most: the client sends 2000 a call.
constexpr qsizetype maxImportedBills = 2000;

// Every bill of the call, checked before anything is stored: one bad bill refuses them all,
// naming it.
QList<BillModel> requireImportedBills(const QJsonObject& data, const Clock& clock)
{
    const QJsonValue value = data.value(QLatin1String("bills"));
    if (!value.isArray())
        throw BillInput::invalid(QStringLiteral("\"bills\" must be a list of bills."));
    const QJsonArray sent = value.toArray();
    // An empty list is refused as well as one that is too long.
    if (sent.isEmpty() || sent.size() > maxImportedBills)
        throw BillInput::invalid(QStringLiteral("\"bills\" must hold 1 to %1 bills.").arg(maxImportedBills));
    QList<BillModel> bills;
    QSet<QString> ids;
    for (qsizetype i = 0; i < sent.size(); ++i) {
        // The place in the list, counted from 0, names the bill in refusals: the third bill is
        // "bills[2]".
        const QString name = QStringLiteral("bills[%1]").arg(i);
        if (!sent.at(i).isObject())
            throw BillInput::invalid(QStringLiteral("\"%1\" must be a bill.").arg(name));
        const QJsonObject fields = sent.at(i).toObject();
        const QJsonValue total = fields.value(QLatin1String("total"));
        const QJsonValue number = fields.value(QLatin1String("billNumber"));
        if (!total.isDouble() || !std::isfinite(total.toDouble()) || total.toDouble() <= 0)
            throw BillInput::invalid(QStringLiteral("\"%1.total\" must be an amount above 0.").arg(name));
        // 12 passes; 0, 12.5 and "12" don't. The upper bound of 9e15 lies below 2^53, about
        // 9.007e15, up to which a double holds whole numbers exactly.
        if (!number.isDouble() || number.toDouble() < 1 || number.toDouble() != std::floor(number.toDouble()) ||
            number.toDouble() > 9e15)
            throw BillInput::invalid(QStringLiteral("\"%1.billNumber\" must be a whole number above 0.").arg(name));
        BillModel bill = BillInput::requireBill(fields, name, clock);
        // Two bills with one id would share a document path. The judge would find both absent,
        // write both and count two for one stored bill.
        if (ids.contains(bill.id))
            throw BillInput::invalid(QStringLiteral("\"%1\" repeats the id %2.").arg(name, bill.id));
        ids.insert(bill.id);
        bills.append(std::move(bill));
    }
    return bills;
}

QCoro::Task<QJsonValue> importHistoricalBills(FunctionCall call, FunctionAuthority& authority)
{
    const QString uid = FunctionInput::requireCaller(call.caller);
    const QJsonObject data = call.data.toObject();
    const QString storeId = FunctionInput::documentId(data, "storeId");
    const QList<BillModel> bills = requireImportedBills(data, authority.clock);

    // The caller's standing and every bill's place read and judged in the one commit that
    // stores the new ones, so a bill stored meanwhile is kept, not written over.
    const QString folder = QStringLiteral("users/") + storeId + QStringLiteral("/bills/");
    // The order is a contract with the judge: the standing documents first, then one path per bill
    // in the order of `bills`.
    QStringList reads = StoreStanding::paths(uid, storeId);
    // Taken before the bill paths are appended, it is the offset of the first bill. With 2
    // standing paths, bills[0] is read.at(2) and bills[3] is read.at(5).
    const qsizetype standingReads = reads.size();
    for (const BillModel& bill : bills)
        reads.append(folder + bill.id);
    qint64 imported = 0;
    // Captures by reference, which holds because these locals live in the coroutine until
    // commitJudged has been awaited.
    const RemoteStore::CommitJudge judge = [&](const QList<std::optional<StoredDocument>>& read, CommitRequest& commit) {
        StoreStanding::of(uid, storeId, read.mid(0, standingReads)).requireAction(PermissionModules::billing,
                                                                                 PermissionAction::create);
        // Count and writes start afresh on each run of the judge, so a repeated run adds nothing
        // to what an earlier one gathered.
        imported = 0;
        commit.writes.clear();
        for (qsizetype i = 0; i < bills.size(); ++i) {
            if (read.at(standingReads + i))
                continue;
            QVariantMap document = bills.at(i).toFirestore();
            // Inserted after toFirestore(), so this value wins over any "importSource" the record
            // might carry.
            document.insert(QStringLiteral("importSource"), QStringLiteral("csv"));
            commit.writes.append(WriteOperation::set(folder + bills.at(i).id, document, {}));
            ++imported;
        }
    };
    co_await authority.store.commitJudged(CommitRequest(), std::move(reads), judge);
    // Of 5 bills sent with 2 already stored, this answers 3; sending the same file again answers
    // 0.
    co_return QJsonObject{{"imported", imported}};
}

}  // namespace

void addBillImportFunctions(FunctionRegistry& registry)
{
    registry.add(CloudFunctions::importHistoricalBills, importHistoricalBills);
}
