/*
 * Records which account's referral code a caller used. The code is looked up as a document whose
 * userId names the referrer, and a reward document is then written under the caller's own uid.
 * Since that path holds no code, a second redemption collides with the first whichever code it
 * names. Bad input, unknown codes and repeats throw FunctionError; other store errors pass
 * through.
 */
#include "functions/auth/referral_functions.h"
#include "functions/auth/function_input.h"
#include "functions/function_error.h"
#include "store/remote_store.h"

#include "core/data/db/database_error.h"
#include "core/data/db/field_transform.h"
#include "domain/functions/function_contract.h"

#include <QJsonObject>

namespace {

const QString usedOnce = QStringLiteral("You have already used a referral code.");

// Codes are the first four characters of a uid followed by four digits; one names a document.
bool isCodeShape(const QString& code)
{
    // The code becomes part of a document path, so a slash is refused along with a wrong length.
    return code.size() == 8 && FunctionInput::isDocumentId(code);
}

QCoro::Task<QJsonValue> redeemReferralCode(FunctionCall call, FunctionAuthority& authority)
{
    const QString uid = FunctionInput::requireCaller(call.caller);
    // " abcd1234 " is looked up as ABCD1234.
    const QString code = FunctionInput::text(call.data, "code").trimmed().toUpper();
    if (!isCodeShape(code))
        throw FunctionError(QStringLiteral("INVALID_ARGUMENT"), QStringLiteral("A referral code has 8 characters."));
    const std::optional<StoredDocument> claimed = co_await authority.store.getDocument(QStringLiteral("referral_codes/") + code);
    // A missing document, a missing field and a value that is not text all end in the same
    // NOT_FOUND.
    const QVariant owner = claimed ? claimed->data.value(QStringLiteral("userId")) : QVariant();
    if (owner.typeId() != QMetaType::QString || owner.toString().isEmpty())
        throw FunctionError(QStringLiteral("NOT_FOUND"), QStringLiteral("This referral code does not exist."));
    const QString referrerId = owner.toString();
    if (referrerId == uid)
        throw FunctionError(QStringLiteral("INVALID_ARGUMENT"), QStringLiteral("You cannot use your own referral code."));

    const QString rewardPath = QStringLiteral("referral_rewards/") + uid;
    // This read catches the ordinary repeat; the precondition on the commit covers a record
    // written after it.
    const std::optional<StoredDocument> earlier = co_await authority.store.getDocument(rewardPath);
    if (earlier)
        throw
 FunctionError(QStringLiteral("ALREADY_EXISTS"), usedOnce);
    const QVariantMap reward{{"referrerId", referrerId},
                             {"refereeId", uid},
                             {"code", code},
                             {"createdAt", QVariant::fromValue(FieldTransform{FieldTransform::Kind::ServerTimestamp, {}})}};
    CommitRequest request;
    request.writes = {WriteOperation::set(rewardPath, reward, {})};
    // Two redemptions at once: the store lets only the first record the caller's reward.
    request.preconditions = {CommitPrecondition{rewardPath, 0}};
    std::optional<DatabaseError> failure;
    try {
        co_await authority.store.commit(request);
    } catch (const DatabaseError& error) {
        failure = error;
    }
    // Aborted is taken to mean that the precondition failed because another redemption got in
    // first.
    if (failure && failure->kind() == DatabaseError::Kind::Aborted)
        throw FunctionError(QStringLiteral("ALREADY_EXISTS"), usedOnce);
    if (failure)
        throw *failure;
    co_return QJsonObject{{"success", true}};
}

}

void addReferralFunctions(FunctionRegistry& registry)
{
    registry.add(CloudFunctions::redeemReferralCode, redeemReferralCode);
}
