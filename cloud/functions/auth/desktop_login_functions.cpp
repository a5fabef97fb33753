/*
 * Registers the three functions that carry a browser sign-in over to a desktop app. The desktop
 * creates a session with its secret and gets a link code; the signed-in browser completes that
 * code; the desktop polls with code and secret until it receives a custom token. The handlers only
 * read input and shape replies, while the shared sessions object holds the state and throws the
 * refusals.
 */
#include "functions/auth/desktop_login_functions.h"
#include "functions/auth/desktop_login_sessions.h"
#include "functions/auth/function_input.h"
#include "functions/function_error.h"
#include "identity/identity_admin.h"

#include "core/utils/clock.h"
#include "domain/functions/function_contract.h"

#include <QJsonObject>
#include <memory>

void addDesktopLoginFunctions(FunctionRegistry& registry)
{
    // Each handler captures this pointer by value, so all three see the same sessions, which live
    // in memory as long as any handler does.
    const auto sessions = std::make_shared<DesktopLoginSessions>();

    registry.add(CloudFunctions::createDesktopLoginSession,
                 [sessions](FunctionCall call, FunctionAuthority& authority) -> QCoro::Task<QJsonValue> {
                     // Onboarding finishes the desktop's own account in the browser: it needs that
                     // account signed in here, and the browser must complete it as the same one.
                     const bool onboarding = FunctionInput::flag(call.data, "onboarding");
                     // An empty uid leaves the session open to any account; a set one makes
                     // complete refuse every other account.
                     const QString desktopUid = onboarding ? FunctionInput::requireCaller(call.caller) : QString();
                     const DesktopLoginSessions::Created created = sessions->create(
                         FunctionInput::text(call.data, "secret"), desktopUid, authority.clock.nowMilliseconds());
                     // JSON numbers are doubles, which hold a millisecond time exactly.
                     co_return QJsonObject{{"linkCode", created.linkCode}, {"expiresAtMs", double(created.expiresAtMs)}};
                 });

    registry.add(CloudFunctions::generateDesktopToken,
                 [sessions](FunctionCall call, FunctionAuthority& authority) -> QCoro::Task<QJsonValue> {
                     const QString uid = FunctionInput::requireCaller(call.caller);
                     // The code may be typed by hand, so " abcd2345 " is accepted as "ABCD2345".
                     // The redeem call below takes its code as sent.
                     sessions->complete(FunctionInput::text(call.data, "linkCode").trimmed().toUpper(), uid,
                                        authority.clock.nowMilliseconds());
                     co_return QJsonObject{{"success", true}, {"requiresPhoneVerification", false}};
                 });

    registry.add(CloudFunctions::redeemDesktopLoginSession,
                 [sessions](FunctionCall call, FunctionAuthority& authority) -> QCoro::Task<QJsonValue> {
                     const QString linkCode = FunctionInput::text(call.data, "linkCode");
                     const QString secret = FunctionInput::text(call.data, "secret");
                     // Handled before redeem, so a cancelled session is removed without being
                     // marked used or yielding a token.
                     if (FunctionInput::flag(call.data, "cancel")) {
                         sessions->cancel(linkCode, secret);
                         co_return QJsonObject{{"status", "cancelled"}};
                     }
                     // Empty means the browser has not completed the session yet, so the desktop
                     // is told to ask again. A uid comes back once only, as redeem marks the
                     // session used.
                     const QString uid = sessions->redeem(linkCode, secret, authority.clock.nowMilliseconds());
                     if (uid.isEmpty())
                         co_return QJsonObject{{"status", "pending"}};
                     co_return QJsonObject{{"status", "ready"}, {"customToken", authority.identity.createCustomToken(uid)}};
                 });
}
