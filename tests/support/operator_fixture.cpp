/*
 * Puts the accounts and documents of an operator console into a local cloud. The order matters:
 * options() names the operator, prepare() registers the verifying function before the cloud
 * starts, and fill(), on the running cloud, signs up four people, calls that function for each and
 * then commits all documents at once. fillFolder() runs the whole sequence on a folder.
 * storeAccounts() only computes data from the given moment, so the same moment gives the same
 * documents.
 */
#include "support/operator_fixture.h"

#include "functions/function_registry.h"
#include "identity/identity_admin.h"
#include "store/document_store_thread.h"

#include "core/utils/clock.h"
#include "support/cloud_call_client.h"
#include "support/database_test_support.h"

namespace OperatorFixture {

namespace {

const QStringList shopNames{"Annapurna", "Saravana Bhavan", "Hotel Udupi", "Paradise Biryani", "Tunday Kababi",
                            "Karim's", "Bademiya", "Mavalli Tiffin Room", "Haji Ali Juice", "Peshawri"};
// Picked by number % 4, so account 4 gets "Windows" and account 5 "windows", the same platform in
// two spellings.
const QStringList platforms{"Windows", "windows", "android", "web"};

QString shopName(int number)
{
    if (number == storeAccountCount)
        return QStringLiteral("Zafrani Darbar");
    // Outside text is shown as it is written.
    if (number == 8)
        return QStringLiteral("<b>Bold</b> Biryani");
    // The ten names repeat, and the number keeps them apart: 12 gives "Hotel Udupi 12" and 22
    // gives "Hotel Udupi 22".
    return QStringLiteral("%1 %2").arg(shopNames.at(number % shopNames.size())).arg(number);
}

Timestamp before(Timestamp now, qint64 hours)
{
    return Timestamp::fromMilliseconds(now.millisecondsSinceEpoch() - hours * 3600000LL);
}

void put(LocalCloud& cloud, const QList<std::pair<QString, QVariantMap>>& documents)
{
    CommitRequest request;
    for (const auto& [path, data] : documents)
        request.writes.append(WriteOperation::set(path, data, {}));
    awaitTask(cloud.store()->commit(request));
}

}

QString storeId(int number)
{
    return QStringLiteral("store_%1").arg(number, 2, 10, QLatin1Char('0'));
}

LocalCloud::Options options(const QString& folder)
{
    LocalCloud::Options options{folder, 0, QStringLiteral("asia-south1")};
    options.operatorEmails = {deploymentOperator};
    options.primaryOwnerEmail = deploymentOperator;
    return options;
}

void prepare(LocalCloud& cloud)
{
    // Marks whichever uid the call carries, through the identity admin that the function's
    // authority provides. fill() calls it by name for each account.
    cloud.functions().add({verifyFunction, {}, {}}, [](FunctionCall call, FunctionAuthority& authority) -> QCoro::Task<QJsonValue> {
        co_return authority.identity.setEmailVerified(call.data.toObject().value("uid").toString(), true);
    });
}

QList<std::pair<QString, QVariantMap>> storeAccounts(Timestamp now)
{
    QList<std::pair<QString, QVariantMap>> documents;
    for (int number = 1; number <= storeAccountCount; ++number) {
        const QString id = storeId(number);
        QString email = QStringLiteral("owner%1@stores.example").arg(number);
        // Accounts 1 to 3 share one e-mail, 10 and 11 another. Only 2 and 3 also get an ownerUid
        // below, so the second pair is linked by its e-mail alone.
        if (number <= 3)
            email = QStringLiteral("chain@stores.example");
        else if (number == 10 || number == 11)
            email = QStringLiteral("twins@stores.example");
        // Each number is registered a day before the previous one: account 1 is 1 hour old,
        // account 2 is 25 hours and account 60 is 1417.
        QVariantMap account{
            {"shopName", shopName(number)},
            {"ownerName", QStringLiteral("Owner %1").arg(number)},
            {"email", email},
            {"phone", QStringLiteral("98450%1").arg(number, 5, 10, QLatin1Char('0'))},
            {"createdAt", QVariant::fromValue(before(now, 24LL * (number - 1) + 1))},
            {"status", number == 5 ? QStringLiteral("suspended") : QStringLiteral("active")}};
        if (number == 2 || number == 3)
            account.insert("ownerUid", storeId(1));
        // Accounts 7, 14 and so on up to 56 get no activity map at all. The others were last
        // active 5 hours back per number, so 4 falls within a day at 20 hours and 5 just outside
        // it at 25.
        if (number % 7 != 0)
            account.insert("activity", QVariantMap{{"lastActiveAt", QVariant::fromValue(before(now, 5LL * number))},
                                                   {"appVersion", QStringLiteral("1.4.%1").arg(number % 3)},
                                                   {"platform", platforms.at(number % platforms.size())}});
        documents.append({QStringLiteral("users/") + id, account});
    }
    // What the recount finds: a bill this month, a product, a credit customer.
    documents.append({QStringLiteral("users/store_01/bills/b1"), {{"createdAt", QVariant::fromValue(before(now, 1))},
                                                                   {"total", 250.0}}});
    documents.append({QStringLiteral("users/store_01/products/p1"), {{"name", "Masala Dosa"}}});
    documents.append({QStringLiteral("users/store_01/customers/c1"), {{"name", "Ravi"}}});
    documents.append({QStringLiteral("users/store_02/products/p1"), {{"name", "Idli"}}});
    documents.append({QStringLiteral("users/store_04/surveys/nps"), {{"score", qint64(9)},
                                                                      {"lastCompletedAt", QVariant::fromValue(before(now, 2))}}});
    // Unlike the survey of store_04, this one has no lastCompletedAt.
    documents.append({QStringLiteral("users/store_06/surveys/nps"), {{"score", qint64(4)}}});
    return documents;
}

QStringList fill(LocalCloud& cloud, Timestamp now)
{
    CloudCallClient caller(cloud);
    QStringList uids;
    for (const QString& email : {deploymentOperator, storedOperator, storeUser, newcomer}) {
        CloudCallClient::SignedIn account = caller.signUp(email, password);
        // An address registered by an earlier fill of the same folder can still get its uid
        // through a sign-in.
        if (account.uid.isEmpty())
            account = caller.signIn(email, password).value_or(CloudCallClient::SignedIn{});
        caller.call(verifyFunction, {{"uid", account.uid}});
        // Appended even when empty, so positions keep matching the list of addresses; uids.at(2)
        // below relies on that to be the store user.
        uids.append(account.uid);
    }
    QList<std::pair<QString, QVariantMap>> documents = storeAccounts(now);
    documents.append({QStringLiteral("app_config/super_admins"),
                      {{"emails", QVariantList{deploymentOperator, storedOperator}},
                       {"primaryOwner", deploymentOperator},
                       {"createdAt", QVariant::fromValue(now)},
                       {"updatedAt", QVariant::fromValue(now)}}});
    documents.append({QStringLiteral("users/") + uids.at(2),
                      {{"shopName", "Cook's Corner"}, {"email", storeUser}, {"ownerName", "Cook"}}});
    put(cloud, documents);
    return uids;
}

void fillFolder(const QString& folder, Timestamp now)
{
    LocalCloud cloud(options(folder), Clock::system());
    // Must come before start(). The cloud is a local variable, so it is destroyed when this
    // function returns.
    prepare(cloud);
    cloud.start();
    fill(cloud, now);
}

}
