#include "functions/auth/account_functions.h"
#include "functions/auth/function_input.h"
#include "functions/function_error.h"
#include "identity/account_store.h"
#include "identity/identity_admin.h"
#include "store/remote_store.h"
#include "domain/functions/function_contract.h"

#include <QJsonObject>

namespace {

QCoro::Task<QJsonValue> exchangeIdToken(FunctionCall call, FunctionAuthority& authority)
{
    // The token in the body is the credential here: the app has not signed its client in yet.
    const QString idToken = FunctionInput::text(call.data, "idToken");
    const std::optional<VerifiedIdToken> verified =
        idToken.isEmpty() ? std::nullopt : authority.identity.verifyIdToken(idToken);
    if (!verified)
        throw FunctionError(QStringLiteral("UNAUTHENTICATED"), QStringLiteral("The ID token is not valid."));
    co_return QJsonObject{{"customToken", authority.identity.createCustomToken(verified->uid)}};
}

QCoro::Task<QJsonValue> syncAccountVerification(FunctionCall call, FunctionAuthority& authority)
{
    const QString uid = FunctionInput::requireCaller(call.caller);
    const std::optional<Account> account = authority.identity.account(uid);
    if (!account)
        throw FunctionError(QStringLiteral("NOT_FOUND"), QStringLiteral("The account no longer exists."));
    // Only what the identity service holds counts: a phone number on the account was verified
    // by code, and the e-mail flag is the service's own.
    const bool emailVerified = account->emailVerified;
    const QString phone = account->phoneNumber;
    const bool phoneVerified = !phone.isEmpty();

    const QString path = QStringLiteral("users/") + uid;
    const std::optional<StoredDocument> profile = co_await authority.store.getDocument(path);
    // Members have no profile of their own; none is made for them here.
    if (profile) {
        QVariantMap fields{{QStringLiteral("emailVerified"), emailVerified},
                           {QStringLiteral("phoneVerified"), phoneVerified}};
        if (phoneVerified)
            fields.insert(QStringLiteral("phone"), phone);
        CommitRequest request;
        request.writes.append(WriteOperation::set(path, fields, SetOptions::merged()));
        co_await authority.store.commit(request);
    }
    co_return QJsonObject{{"emailVerified", emailVerified}, {"phoneVerified", phoneVerified}, {"phone", phone}};
}

}

void addAccountFunctions(FunctionRegistry& registry)
{
    registry.add(CloudFunctions::exchangeIdToken, exchangeIdToken);
    registry.add(CloudFunctions::syncAccountVerification, syncAccountVerification);
}
