/*
 * Ties a phone number to a signed-in account through a random nonce. Creating a hand-off stores
 * the account under the nonce's digest; sending a code records the target number on it; confirming
 * the code removes the hand-off and writes that number to the account. Sending and confirming both
 * go through live, which checks expiry and ownership before a code is issued or tested. The codes
 * sit in an EmailCodeBook inside the same shared object, with limits and lifetimes of their own.
 */
#include "functions/auth/phone_verification_functions.h"
#include "functions/auth/email_code_book.h"
#include "functions/auth/function_input.h"
#include "functions/function_error.h"
#include "identity/identity_admin.h"
#include "outbox/outbox.h"

#include "core/utils/clock.h"
#include "domain/functions/function_contract.h"

#include <QHash>
#include <QJsonObject>
#include <QRegularExpression>
#include <memory>
#include <sodium.h>

namespace {

// The hand-offs by the digest of their nonce, in the server's memory only.
struct PhoneHandoffs
{
    static constexpr qint64 lifetimeMs = 10 * 60 * 1000;

    struct Handoff
    {
        QString uid;
        QString phone;
        qint64 expiresAtMs = 0;
    };

    // The hand-off map and codeKey both use this digest, whose key lives as long as this object;
    // EmailCodeBook holds another SecretDigest for its codes.
    SecretDigest digest;
    QHash<QByteArray, Handoff> handoffs;
    // Codes by the hand-off's digest in hexadecimal; their sends count per number.
    EmailCodeBook codes;

    QString create(const QString& uid, qint64 nowMs)
    {
        // Expired hand-offs are cleared when a new one is made; live tests the time itself, so a
        // stale entry is refused even before it is swept.
        for (auto it = handoffs.begin(); it != handoffs.end();)
            it = nowMs > it->expiresAtMs ? handoffs.erase(it) : std::next(it);
        QByteArray bytes(32, Qt::Uninitialized);
        randombytes_buf(bytes.data(), size_t(bytes.size()));
        const QString nonce = QString::fromLatin1(bytes.toHex());
        // The phone stays empty until a code is issued for the hand-off.
        handoffs.insert(digest.of(nonce), Handoff{uid, {}, nowMs + lifetimeMs});
        return nonce;
    }

    // The live hand-off of the nonce, for its own account only.
    Handoff& live(const QJsonValue& data, const QString& callerUid, qint64 nowMs)
    {
        const QString nonce = FunctionInput::text(data, "nonce");
        // An empty nonce goes straight to end() and is refused like an unknown one. Unknown and
        // expired nonces get the same answer, and the account is compared last.
        const auto found = nonce.isEmpty() ? handoffs.end() : handoffs.find(digest.of(nonce));
        if (found == handoffs.end() || nowMs > found->expiresAtMs)
            throw FunctionError(QStringLiteral("FAILED_PRECONDITION"),
                                QStringLiteral("This verification link has expired. Please start again from the desktop app."));
        if (found->uid != callerUid)
            throw FunctionError(QStringLiteral("PERMISSION_DENIED"),
                                QStringLiteral("Use the same account that is signed in on Windows."));
        return *found;
    }

    // The book is keyed by the hand-off rather than the number, so wrong guesses stay counted
    // against the nonce even when the next code goes to another number.
    QString codeKey(const QJsonValue& data) const
    {
        return QString::fromLatin1(digest.of(FunctionInput::text(data, "nonce")).toHex());
    }
};

// "+91" and ten digits; blanks, dashes and a missing "+91" are forgiven.
QString indianMobile(const QString& typed)
{
    // "+91 12345-67890" becomes 911234567890, loses its 91 and returns as +911234567890. The
    // prefix is dropped only at twelve digits, so a ten-digit number that itself begins with 91
    // stays whole; eleven digits, as with a leading 0, are refused.
    QString digits = typed;
    digits.remove(QRegularExpression(QStringLiteral("[^0-9]")));
    if (digits.size() == 12 && digits.startsWith(QLatin1String("91")))
        digits = digits.mid(2);
    if (digits.size() != 10)
        throw FunctionError(QStringLiteral("INVALID_ARGUMENT"), QStringLiteral("Enter a valid 10-digit mobile number."));
    return QStringLiteral("+91") + digits;
}

QJsonObject codeRefused(const QString& error)
{
    return {{"success", false}, {"error", error}};
}

const QString tooManyAttempts = QStringLiteral("Too many attempts. Please try again later.");

}

void addPhoneVerificationFunctions(FunctionRegistry& registry)
{
    const auto book = std::make_shared<PhoneHandoffs>();

    registry.add(CloudFunctions::createPhoneVerificationHandoff,
                 [book](FunctionCall call, FunctionAuthority& authority) -> QCoro::Task<QJsonValue> {
                     const QString uid = FunctionInput::requireCaller(call.caller);
                     const qint64 now = authority.clock.nowMilliseconds();
                     const QString nonce = book->create(uid, now);
                     co_return QJsonObject{{"nonce", nonce}, {"expiresAtMs", double(now + PhoneHandoffs::lifetimeMs)}};
                 });

    registry.add(CloudFunctions::sendPhoneVerificationCode,
                 [book](FunctionCall call, FunctionAuthority& authority) -> QCoro::Task<QJsonValue> {
                     const QString uid = FunctionInput::requireCaller(call.caller);
                     const qint64 now = authority.clock.nowMilliseconds();
                     PhoneHandoffs::Handoff& handoff = book->live(call.data, uid, now);
                     const QString phone = indianMobile(FunctionInput::text(call.data, "phone"));
                     // A new code replaces the earlier one, and the number it went to is the one
                     // a match proves.
                     const std::optional<QString> code = book->codes.issueCode(book->codeKey(call.data), phone, call.client, now);
                     // A refused send leaves handoff.phone as it was, so an earlier code that is
                     // still live goes on proving the number it was sent to.
                     if (!code)
                         co_return codeRefused(tooManyAttempts);
                     handoff.phone = phone;
                     authority.outbox.sendTextMessage(
                         phone, QStringLiteral("%1 is your Quelmo Direvoridav verification code. It is valid for "
                                               "10 minutes. Do not share it with anyone.").arg(*code));
                     co_return QJsonObject{{"success", true}, {"phone", phone}};
                 });

    registry.add(CloudFunctions::confirmPhoneVerification,
                 [book](FunctionCall call, FunctionAuthority& authority) -> QCoro::Task<QJsonValue> {
                     const QString uid = FunctionInput::requireCaller(call.caller);
                     const qint64 now = authority.clock.nowMilliseconds();
                     PhoneHandoffs::Handoff& handoff = book->live(call.data, uid, now);
                     const QString code = FunctionInput::text(call.data, "code").trimmed();
                     switch (book->codes.check(book->codeKey(call.data), code, now)) {
                     case EmailCodeBook::Check::Matched: {
                         // The number is copied first, because handoff refers into the map and the
                         // removal below ends that reference.
                         const QString phone = handoff.phone;
                         // A hand-off verifies once: its link opened again sends and checks nothing.
                         book->handoffs.remove(book->digest.of(FunctionInput::text(call.data, "nonce")));
                         // The hand-off and the code are already gone here, so a failure means
                         // starting again with a new nonce.
                         if (!authority.identity.setPhoneNumber(uid, phone))
                             throw FunctionError(QStringLiteral("NOT_FOUND"), QStringLiteral("The account no longer exists."));
                         co_return QJsonObject{{"success", true}, {"phone", phone}};
                     }
                     case EmailCodeBook::Check::Wrong:
                         co_return codeRefused(QStringLiteral("Invalid code"));
                     case EmailCodeBook::Check::Expired:
                         co_return codeRefused(QStringLiteral("This code has expired. Please request a new code."));
                     case EmailCodeBook::Check::Locked:
                         co_return codeRefused(tooManyAttempts);
                     // This also answers a confirm that comes before any code was sent.
                     case EmailCodeBook::Check::Missing:
                         break;
                     }
                     co_return codeRefused(QStringLiteral("No valid code. Please request a new code."));
                 });
}
