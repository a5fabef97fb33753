/*
 * Registers three calls that lead from an e-mail address to a verified account. The first issues a
 * code and puts it in the outbox, the second exchanges a matching code for a proof, and the third
 * has a signed-in caller redeem that proof. They share one EmailCodeBook, which carries the state
 * from call to call. Refusals that a user can meet while asking for or typing codes come back as a
 * result with success false, whereas bad addresses and unusable proofs throw FunctionError.
 */
#include "functions/auth/email_code_functions.h"
#include "functions/auth/email_code_book.h"
#include "functions/auth/function_input.h"
#include "functions/function_error.h"
#include "identity/account_store.h"
#include "identity/identity_admin.h"
#include "outbox/outbox.h"

#include "core/utils/clock.h"
#include "domain/functions/function_contract.h"

#include <QJsonObject>
#include <memory>
#include <stdexcept>

namespace {

// Trimming and lower-casing give one address one key in the book: " User@Host " and "user@host"
// share their codes and counters. The test for "@" is a rough filter; sendEmail may still refuse
// the address.
QString addressOf(const QJsonValue& data)
{
    const QString email = FunctionInput::text(data, "email").trimmed().toLower();
    if (email.isEmpty() || !email.contains(QLatin1Char('@')))
        throw FunctionError(QStringLiteral("INVALID_ARGUMENT"), QStringLiteral("A valid email address is required."));
    return email;
}

QJsonObject refused(const QString& error)
{
    return {{"success", false}, {"error", error}};
}

const QString tooManyAttempts = QStringLiteral("Too many attempts. Please try again later.");

}

void addEmailCodeFunctions(FunctionRegistry& registry)
{
    // Each lambda copies this pointer, so the book outlives this function and stays the same one
    // for all three calls.
    const auto book = std::make_shared<EmailCodeBook>();

    registry.add(CloudFunctions::sendRegistrationOTP,
                 [book](FunctionCall call, FunctionAuthority& authority) -> QCoro::Task<QJsonValue> {
                     const QString email = addressOf(call.data);
                     // The address serves as both key and recipient here, so wrong guesses and
                     // sends are both counted per address.
                     const std::optional<QString> code = book->issueCode(email, email, call.client, authority.clock.nowMilliseconds());
                     if (!code)
                         co_return refused(tooManyAttempts);
                     try {
                         // By now the code is stored and the send counted, so an address that
                         // sendEmail rejects still uses one of the hour's sends.
                         authority.outbox.sendEmail(email, QStringLiteral("Your verification code"),
                                                    QStringLiteral("Your verification code is %1.\n\nIt is valid for "
                                                                   "10 minutes. If you did not ask for it, ignore this "
                                                                   "e-mail.").arg(*code));
                     } catch (const std::invalid_argument&) {
                         throw FunctionError(QStringLiteral("INVALID_ARGUMENT"),
                                             QStringLiteral("A valid email address is required."));
                     }
                     co_return QJsonObject{{"success", true}};
                 });

    registry.add(CloudFunctions::verifyRegistrationOTP,
                 [book](FunctionCall call, FunctionAuthority& authority) -> QCoro::Task<QJsonValue> {
                     const QString email = addressOf(call.data);
                     const qint64 now = authority.clock.nowMilliseconds();
                     switch (book->check(email, FunctionInput::text(call.data, "otp"), now)) {
                     case EmailCodeBook::Check::Matched:
                         // The check has already removed the code, so sending the same code again
                         // earns no second proof.
                         co_return QJsonObject{{"success", true}, {"verificationProof", book->issueProof(email, now)}};
                     case EmailCodeBook::Check::Wrong:
                         co_return refused(QStringLiteral("Invalid code"));
                     case EmailCodeBook::Check::Expired:
                         co_return refused(QStringLiteral("This code has expired. Please request a new code."));
                     case EmailCodeBook::Check::Locked:
                         co_return refused(tooManyAttempts);
                     case EmailCodeBook::Check::Missing:
                         break;
                     }
                     co_return refused(QStringLiteral("No valid code for this email. Please request a new code."));
                 });

    registry.add(CloudFunctions::redeemEmailVerificationProof,
                 [book](FunctionCall call, FunctionAuthority& authority) -> QCoro::Task<QJsonValue> {
                     const QString uid = FunctionInput::requireCaller(call.caller);
                     const QString proof = FunctionInput::text(call.data, "proof");
                     // An empty proof covers a missing or non-text field and is refused without a
                     // lookup.
                     const std::optional<QString> email =
                         proof.isEmpty() ? std::nullopt : book->proofEmail(proof, authority.clock.nowMilliseconds());
                     if (!email)
                         throw FunctionError(QStringLiteral("FAILED_PRECONDITION"),
                                             QStringLiteral("The verification proof is not valid. Please request a new code."));
                     const std::optional<Account> account = authority.identity.account(uid);
                     // A proof verifies only the address it was earned for, and only for its owner.
                     if (!account || account->email.isEmpty() || account->email != *email)
                         throw FunctionError(QStringLiteral("PERMISSION_DENIED"),
                                             QStringLiteral("This proof is for another email address."));
                     // The proof is spent after the account is updated, so it stays usable if
                     // setEmailVerified throws.
                     authority.identity.setEmailVerified(uid, true);
                     book->spendProof(proof);
                     co_return QJsonObject{{"success", true}, {"emailVerified", true}};
                 });
}
