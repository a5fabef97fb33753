// E-mail sign-in and registration of the sign-in state holder: the identity REST calls, the
// token exchange and the custom-token sign-in, and the registration's owner document.
#include "features/auth/providers/firebase_auth_notifier.h"
#include "domain/functions/function_contract.h"

#include "core/data/db/app_field_value.h"
#include "core/data/db/document_reference.h"
#include "core/platform/http_client.h"
#include "core/services/cloud_function_helper.h"
#include "core/utils/error_text.h"

#include <QDebug>
#include <QJsonObject>

namespace {

// Signs an owner in, or registers one, by posting e-mail and password to the identity service's
// REST endpoint and turning the returned ID token into a session of the identity client. Both
// flows share exchangeAndSignIn, which swaps the ID token for a custom token through a cloud
// function and signs in with it. The public coroutines first await a preparation step, then set
// the flags that the rest of the class reads, then run their REST half. Handled failures reach the
// screen through failWith, paired with a false result.
const QString signInPath = QStringLiteral("/v1/accounts:signInWithPassword?key=");
const QString signUpPath = QStringLiteral("/v1/accounts:signUp?key=");

// What the screen says when the identity service gave no answer: a refusal of the connection
// itself (a joined store whose certificate is not the paired one) names the store and why; any
// other failure is taken for the network.
QString unansweredText(const std::exception_ptr& failure, const QString& action)
{
    // An exception_ptr reveals its type only when it is rethrown, so this try works as a type
    // switch. Whatever is not a refusal leaves the handlers and gets the last text.
    try {
        std::rethrow_exception(failure);
    } catch (const HttpTransportError& error) {
        if (error.kind() == HttpTransportError::Kind::Refused)
            return action + QStringLiteral(" failed: ") + QString::fromUtf8(error.what());
    } catch (...) {
    }
    return action + QStringLiteral(" failed. Please check your internet connection.");
}

// Failures around the REST call itself (ending the demo, the device store), by identity code.
QString signInFailure(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const IdentityError& error) {
        const QString& code = error.code();
        // The three codes share one text, so the screen does not tell whether the address or the
        // password was wrong.
        if (code == QLatin1String("user-not-found") || code == QLatin1String("wrong-password")
            || code == QLatin1String("invalid-credential"))
            return QStringLiteral("Invalid email or password.");
        if (code == QLatin1String("invalid-email"))
            return QStringLiteral("Invalid email format.");
        if (code == QLatin1String("too-many-requests"))
            return QStringLiteral("Too many attempts. Please try again later.");
        if (code == QLatin1String("user-disabled"))
            return QStringLiteral("This account has been disabled. Please contact support.");
        if (code == QLatin1String("channel-error"))
            return QStringLiteral("Connection error. Please check your internet and try again.");
        if (code == QLatin1String("network-request-failed"))
            return QStringLiteral("Network error. Please check your internet connection.");
        // An unlisted code is shown to the user: "quota-exceeded" gives "Login failed
        // (quota-exceeded). Please check your credentials." An empty code falls through to the
        // last return.
        if (!code.isEmpty())
            return QStringLiteral("Login failed (") + code + QStringLiteral("). Please check your credentials.");
    } catch (...) {
    }
    return QStringLiteral("Login failed: ") + errorText(failure);
}

// Works like signInFailure, but shows neither an unknown code nor the exception's own text. It
// serves failures of the preparation and whatever escapes registerWithRestApi.
QString registrationFailure(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const IdentityError& error) {
        const QString& code = error.code();
        if (code == QLatin1String("email-already-in-use"))
            return QStringLiteral("An account already exists with this email. Please login.");
        if (code == QLatin1String("weak-password"))
            return QStringLiteral("Password is too weak. Use at least 6 characters.");
        if (code == QLatin1String("invalid-email"))
            return QStringLiteral("Invalid email format.");
        if (!code.isEmpty())
            return QStringLiteral("Registration failed. Please try again later.");
    } catch (...) {
    }
    return QStringLiteral("Registration failed. Please try again.");
}

// Throws when the token is missing, not a string or empty. Both callers run it inside their try,
// so a 200 reply without a token leads to the direct sign-in after a login, and to "Account
// created but sign-in failed" after a registration.
QString idTokenOf(const QJsonObject& reply)
{
    const QJsonValue token = reply.value(QLatin1String("idToken"));
    if (!token.isString() || token.toString().isEmpty())
        throw std::runtime_error("The identity service's reply carries no ID token");
    return token.toString();
}

}

// Translates the REST reply's message by exact comparison. Anything unlisted is appended as it
// came, so "INVALID_EMAIL" shows as "Login failed: INVALID_EMAIL".
QString FirebaseAuthNotifier::signInRefusal(const QString& message)
{
    if (message == QLatin1String("EMAIL_NOT_FOUND") || message == QLatin1String("INVALID_PASSWORD")
        || message == QLatin1String("INVALID_LOGIN_CREDENTIALS"))
        return QStringLiteral("Invalid email or password.");
    if (message == QLatin1String("USER_DISABLED"))
        return QStringLiteral("This account has been disabled.");
    if (message == QLatin1String("TOO_MANY_ATTEMPTS_TRY_LATER"))
        return QStringLiteral("Too many attempts. Please try again later.");
    return QStringLiteral("Login failed: ") + message;
}

QString FirebaseAuthNotifier::registrationRefusal(const QString& message)
{
    if (message == QLatin1String("EMAIL_EXISTS"))
        return QStringLiteral("An account already exists with this email. Please login.");
    // The comparison covers the whole message with its explanation; "WEAK_PASSWORD" alone would go
    // to the last return and be shown raw.
    if (message == QLatin1String("WEAK_PASSWORD : Password should be at least 6 characters"))
        return QStringLiteral("Password is too weak. Use at least 6 characters.");
    if (message == QLatin1String("INVALID_EMAIL"))
        return QStringLiteral("Invalid email format.");
    return QStringLiteral("Registration failed: ") + message;
}

// Sets the error and ends loading in one state change, so no state in between shows a failure that
// still loads.
void FirebaseAuthNotifier::failWith(const QString& message)
{
    setState(m_state.copyWith({.error = message, .isLoading = false}));
}

// Runs the preparation first and stops with a message if it throws; only then does the state show
// loading and the REST sign-in begin.
QCoro::Task<bool> FirebaseAuthNotifier::signIn(QString email, QString password)
{
    std::exception_ptr failure;
    try {
        co_await prepareSignIn(false);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        failWith(signInFailure(failure));
        co_return false;
    }
    setState(m_state.copyWith({.isLoading = true}));
    // Both flags hold these values while the credentials are checked and the token is exchanged;
    // signedInThroughRest turns them round once there is a user.
    m_forceProfileReload = true;
    m_hasLiveUser = false;
    // Only the e-mail is trimmed. Blanks in a password may belong to it, so it goes on as typed.
    co_return co_await signInWithRestApi(email.trimmed(), password);
}

// Goes from ID token to custom token to signed-in user, and throws at the first step that yields
// nothing, so a returned user has a non-empty uid. State and flags are left to the callers, who
// react differently to a failure.
QCoro::Task<IdentityUser> FirebaseAuthNotifier::exchangeAndSignIn(QString idToken)
{
    if (!m_identity)
        throw IdentityError(QStringLiteral("No identity service is set up."));
    const QVariantMap request{{QStringLiteral("idToken"), idToken}};
    const QVariantMap reply = co_await m_core.functions.call(CloudFunctions::exchangeIdToken, request);
    const QVariant token = reply.value(QStringLiteral("customToken"));
    // The type is checked before the text because toString would also turn a number into a string.
    // A missing key gives an invalid variant and is refused here as well.
    if (token.metaType() != QMetaType::fromType<QString>() || token.toString().isEmpty())
        throw std::runtime_error("The token exchange gave no custom token");
    const IdentityUser user = co_await m_identity->signInWithCustomToken(token.toString());
    if (user.uid.isEmpty())
        throw std::runtime_error("The custom-token sign-in gave no user");
    co_return user;
}

// The flags change before the await, so code that runs while the profile loads already finds a
// resolved, live user.
QCoro::Task<> FirebaseAuthNotifier::signedInThroughRest(IdentityUser user)
{
    m_authResolved = true;
    m_forceProfileReload = false;
    m_hasLiveUser = true;
    co_await loadUserProfile(user);
}

// Has three exits with a message: no answer, a refusal by the service, and accepted credentials
// without a session. True is returned only after the profile load has finished.
QCoro::Task<bool> FirebaseAuthNotifier::signInWithRestApi(QString email, QString password)
{
    IdentityRestClient::Reply reply;
    QJsonObject body;
    // Separates a call that threw from one that came back with a refusal, which still has a status
    // and a message to translate. An exception while reading the body counts as unanswered too.
    bool answered = false;
    std::exception_ptr unanswered;
    try {
        const QJsonObject request{{"email", email}, {"password", password}, {"returnSecureToken", true}};
        reply = co_await m_rest.post(signInPath, request);
        body = reply.object();
        answered = true;
    } catch (const std::exception&) {
        unanswered = std::current_exception();
    }
    if (!answered) {
        failWith(unansweredText(unanswered, QStringLiteral("Login")));
        co_return false;
    }
    // A refusal ends the attempt here; the direct sign-in further down is tried only for
    // credentials the service has accepted.
    if (reply.status != 200) {
        failWith(signInRefusal(reply.refusalMessage()));
        co_return false;
    }

    // Stays empty when the exchange throws, and that emptiness is what selects the direct sign-in
    // below.
    std::optional<IdentityUser> user;
    try {
        const QString idToken = idTokenOf(body);
        user = co_await exchangeAndSignIn(idToken);
    } catch (const std::exception&) {
        qDebug().noquote() << "⚠️ Token exchange failed; signing in with e-mail directly: "
                                  + errorText(std::current_exception());
    }
    // The fallback stands after the try because co_await is not allowed inside a catch handler.
    // Without an identity client it is skipped and the missing user is reported below.
    if (!user && m_identity) {
        try {
            user = co_await m_identity->signInWithEmailAndPassword(email, password);
        } catch (const std::exception&) {
            qDebug().noquote() << "⚠️ Direct e-mail sign-in failed: " + errorText(std::current_exception());
        }
    }
    // Credentials that check out without a session are not a sign-in.
    if (!user || user->uid.isEmpty()) {
        failWith(QStringLiteral("Credentials verified but session could not be created. Please try Google Sign-In."));
        co_return false;
    }
    co_await signedInThroughRest(*user);
    co_return true;
}

// Wraps registerWithRestApi with the preparation, the check of the e-mail proof and the
// suppression of auth events. Name and e-mail are trimmed on the way, the password is not.
QCoro::Task<bool> FirebaseAuthNotifier::registerAccount(QString email, QString displayName, QString password,
                                                        AccountRegistration options)
{
    std::exception_ptr failure;
    try {
        co_await prepareLiveAuthentication();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        failWith(registrationFailure(failure));
        co_return false;
    }
    // Raised before the account is created and lowered again on each later way out. A new early
    // return after this line has to lower it too.
    m_suppressAuthEvents = true;
    m_isNewRegistration = true;
    setState(m_state.copyWith({.isLoading = true}));
    // A caller that claims a verified e-mail must have a proof held by this object; without one,
    // no account is requested.
    if (options.emailVerified && !m_emailVerificationProof) {
        m_suppressAuthEvents = false;
        failWith(QStringLiteral("Please verify your email again before creating the account."));
        co_return false;
    }
    bool registered = false;
    try {
        registered = co_await registerWithRestApi(email.trimmed(), displayName.trimmed(), password, options.phone);
    } catch (...) {
        failure = std::current_exception();
    }
    // Everything thrown above is caught and kept so that this line runs before the failure is
    // handled.
    m_suppressAuthEvents = false;
    if (failure) {
        failWith(registrationFailure(failure));
        co_return false;
    }
    // When this is false, registerWithRestApi has already put its message into the state.
    co_return registered;
}

// Creates the account, exchanges the token, writes the owner's document and loads the profile, in
// that order. Once the service answers 200 the account exists, so a later failure asks the user to
// log in, not to register again.
QCoro::Task<bool> FirebaseAuthNotifier::registerWithRestApi(QString email, QString displayName, QString password,
                                                            QString phone)
{
    IdentityRestClient::Reply reply;
    QJsonObject body;
    bool answered = false;
    std::exception_ptr unanswered;
    try {
        const QJsonObject request{
            {"email", email}, {"password", password}, {"displayName", displayName}, {"returnSecureToken", true}};
        reply = co_await m_rest.post(signUpPath, request);
        body = reply.object();
        answered = true;
    } catch (const std::exception&) {
        unanswered = std::current_exception();
    }
    if (!answered) {
        failWith(unansweredText(unanswered, QStringLiteral("Registration")));
        co_return false;
    }
    if (reply.status != 200) {
        failWith(registrationRefusal(reply.refusalMessage()));
        co_return false;
    }
    bool signedIn = false;
    try {
        const QString idToken = idTokenOf(body);
        const IdentityUser user = co_await exchangeAndSignIn(idToken);
        // m_identity needs no null check here, since exchangeAndSignIn throws without one. The
        // user must be present because createUserFirestoreDoc reads emailVerified from it.
        if (!m_identity->currentUser())
            throw std::runtime_error("The identity client holds no user after the custom-token sign-in");
        // Written before the profile load, so the load runs when the new account's document is
        // already there.
        co_await createUserFirestoreDoc(email, displayName, phone, user.uid);
        m_authResolved = true;
        m_hasLiveUser = true;
        co_await loadUserProfile(user);
        // Last step of the try, so it is reached only if token, session, document and profile all
        // succeeded.
        signedIn = true;
    } catch (const std::exception&) {
        qDebug().noquote() << "⚠️ Sign-in after registration failed: " + errorText(std::current_exception());
    }
    if (!signedIn) {
        failWith(QStringLiteral("Account created but sign-in failed. Please try logging in."));
        co_return false;
    }
    co_return true;
}

// Writes the first users document under the new uid. emailVerified comes from the identity
// client's user, or is false without one; what the registration form claimed does not enter here.
QCoro::Task<> FirebaseAuthNotifier::createUserFirestoreDoc(QString email, QString displayName, QString phone, QString uid)
{
    const IdentityService::MaybeUser user = m_identity ? m_identity->currentUser() : std::nullopt;
    const Database db = database();
    // The e-mail is stored trimmed and in lower case, the phone exactly as passed in. Set-up and
    // phone verification start as false, and the creation time is filled in by the server.
    const QVariantMap document{{QStringLiteral("email"), email.trimmed().toLower()},
                               {QStringLiteral("ownerName"), displayName.trimmed()},
                               {QStringLiteral("phone"), phone},
                               {QStringLiteral("photoUrl"), QString()},
                               {QStringLiteral("isShopSetupComplete"), false},
                               {QStringLiteral("emailVerified"), user ? user->emailVerified : false},
                               {QStringLiteral("phoneVerified"), false},
                               {QStringLiteral("ownerUid"), uid},
                               {QStringLiteral("authProvider"), QStringLiteral("email")},
                               {QStringLiteral("createdAt"), AppFieldValue::serverTimestamp(db)}};
    co_await db.doc(QStringLiteral("users/") + uid).set(document);
}

QCoro::Task<bool> FirebaseAuthNotifier::completeLinkWithPassword(QString)
{
    // Google sign-in runs in the browser here, so no credential ever waits to be linked.
    co_return false;
}

void FirebaseAuthNotifier::cancelPendingLink()
{
    // The empty optional names the e-mail as a changed field without a value, so the flag and the
    // address go together.
    setState(m_state.copyWith({.pendingAccountLink = false, .pendingLinkEmail = std::optional<QString>()}));
}
