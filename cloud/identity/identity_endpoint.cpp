/*
 * Answers the identity service's HTTP requests and leaves the decisions about accounts to
 * LocalIdentity. A request that serves accepts goes to handle, which sends the browser page to
 * actionPage, the refresh exchange to token and the remaining operations to accounts by the name
 * after the colon. Those three read fields, call m_identity and shape the reply; the endpoint
 * itself keeps no state between requests. A refusal travels as an IdentityRefusal exception:
 * handle turns it into the JSON error body, while actionPage catches its own and shows a page
 * instead. The helpers at the top read request fields and build the reply bodies that several
 * operations share.
 */
#include "identity/identity_endpoint.h"
#include "identity/identity_refusal.h"
#include "identity/local_identity.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// The colon is part of the prefix: handle cuts off exactly these 13 characters, so
// "/v1/accounts:signUp" leaves the operation "signUp".
const QString accountsPrefix = QStringLiteral("/v1/accounts:");
const QString tokenPath = QStringLiteral("/v1/token");
const QString actionPath = QStringLiteral("/__/auth/action");

// A text field: none when absent; a value of another type is refused.
std::optional<QString> textField(const QJsonObject& body, const char* name)
{
    // A missing key and an explicit JSON null both read as absent. An empty string does not: it
    // comes back as a present, empty value, and the update operation depends on that difference.
    const QJsonValue value = body.value(QLatin1String(name));
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        throw IdentityRefusal(QStringLiteral("INVALID_ARGUMENT : %1 must be a string").arg(QLatin1String(name)));
    return value.toString();
}

// An absent field becomes an empty string here and is not refused on the spot. LocalIdentity
// refuses the empty value with the fitting message, such as MISSING_EMAIL or MISSING_ID_TOKEN, and
// an empty requestType or grant_type fails the comparison that follows. A new caller has to make
// sure that something rejects the empty value.
QString requiredText(const QJsonObject& body, const char* name)
{
    return textField(body, name).value_or(QString());
}

// The fields that the sign-in replies share. The lifetime goes out as decimal text, not as a
// number, so 3600 would be sent as "3600". Callers adjust the result where their reply differs:
// signUp removes "registered", update adds two fields.
QJsonObject signedIn(const IssuedTokens& tokens, const char* kind)
{
    return {{"kind", QLatin1String(kind)},
            {"idToken", tokens.idToken},
            {"refreshToken", tokens.refreshToken},
            {"expiresIn", QString::number(tokens.expiresIn)},
            {"localId", tokens.account.uid},
            {"email", tokens.account.email},
            {"displayName", tokens.account.displayName},
            {"registered", true}};
}

// The account as the lookup operation shows it to its owner. The password hash stays out; whether
// there is one shows only through the "password" entry in the provider list, which is empty for an
// account that a custom token created.
QJsonObject userInfo(const Account& account)
{
    QJsonArray providers;
    if (!account.passwordHash.isEmpty())
        providers.append(QJsonObject{{"providerId", "password"}, {"email", account.email}, {"federatedId", account.email}});
    // The two times have different JSON types: passwordUpdatedAt is a number and createdAt is
    // text, both in milliseconds. A double holds whole numbers exactly up to 2^53, far above
    // present-day millisecond times, so nothing is rounded.
    QJsonObject user{{"localId", account.uid},
                     {"email", account.email},
                     {"emailVerified", account.emailVerified},
                     {"displayName", account.displayName},
                     {"photoUrl", account.photoUrl},
                     {"phoneNumber", account.phoneNumber},
                     {"disabled", account.disabled},
                     {"providerUserInfo", providers},
                     {"passwordUpdatedAt", double(account.passwordUpdatedAtMs)},
                     {"createdAt", QString::number(account.createdAtMs)}};
    // The claims go out as JSON text inside a string, not as a nested object, so a client has to
    // parse customAttributes a second time. The field is left out when there are no claims.
    if (!account.customClaims.isEmpty())
        user.insert("customAttributes", QString::fromUtf8(QJsonDocument(account.customClaims).toJson(QJsonDocument::Compact)));
    return user;
}

QJsonObject parsedBody(const CloudRequest& request)
{
    // An empty body, malformed JSON and a top-level array all fail the one isObject test, so an
    // operation that needs no fields would still have to be sent "{}".
    const QJsonDocument document = QJsonDocument::fromJson(request.body);
    if (!document.isObject())
        throw IdentityRefusal(QStringLiteral("INVALID_JSON_PAYLOAD : the body must be a JSON object"));
    return document.object();
}

// A form post, "+" standing for a space as browsers send it.
QUrlQuery formBody(const QByteArray& body)
{
    // The plus signs are replaced before any percent-decoding, which keeps an encoded plus intact:
    // "a+b%2Bc" becomes "a b%2Bc" here and "a b+c" once a caller reads the field fully decoded. In
    // the reverse order both would end up as spaces, and a new password containing a plus would be
    // stored wrongly.
    return QUrlQuery(QString::fromUtf8(QByteArray(body).replace('+', ' ')));
}

// Builds a whole HTML page. The title is escaped here, but content is inserted as markup, so a
// caller must escape whatever text it puts into it, as actionPage does with the e-mail and the
// refusal message.
CloudReply page(int status, const QString& title, const QString& content)
{
    // Both values go into a single arg call, which fills the places in one pass; with chained
    // calls a "%1" or "%2" inside the title could be taken for a placeholder.
    const QString html = QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title>"
                                        "<style>body{font-family:sans-serif;max-width:28em;margin:4em auto}</style>"
                                        "</head><body><h1>%1</h1>%2</body></html>")
                             .arg(title.toHtmlEscaped(), content);
    // The policy blocks scripts and outside resources and leaves room for the two things the page
    // needs: its inline style block and a form that posts back to the same origin. The page can
    // carry a one-time code in a hidden field, hence no-store.
    return {status, QByteArrayLiteral("text/html; charset=utf-8"), html.toUtf8(),
            {{"Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'"},
             {"X-Frame-Options", "DENY"},
             {"Cache-Control", "no-store"}}};
}

// The value comes from the request, so it is escaped: a double quote in it would otherwise end the
// attribute early. The name is inserted as it is and has to be a fixed word from the code.
QString hiddenField(const QString& name, const QString& value)
{
    return QStringLiteral("<input type=\"hidden\" name=\"") + name + QStringLiteral("\" value=\"")
           + value.toHtmlEscaped() + QStringLiteral("\">");
}

}

IdentityEndpoint::IdentityEndpoint(LocalIdentity& identity) : m_identity(identity)
{
}

// handle relies on this test: once it has ruled out the action page and the token path, it takes
// the path to start with the accounts prefix without looking again.
bool IdentityEndpoint::serves(const CloudRequest& request) const
{
    return request.path.startsWith(accountsPrefix) || request.path == tokenPath || request.path == actionPath;
}

// The status appears twice, as the HTTP status and as "code" in the body, and the message is
// repeated in the "errors" list, so a client may read either place.
CloudReply IdentityEndpoint::refusal(int status, const QString& message)
{
    const QJsonArray errors{QJsonObject{{"message", message}, {"domain", "global"}, {"reason", "invalid"}}};
    const QJsonObject error{{"code", status}, {"message", message}, {"errors", errors}};
    return CloudReply::json(status, QJsonObject{{"error", error}});
}

bool IdentityEndpoint::takesPageBodies(const CloudRequest& request) const
{
    return request.path == actionPath;
}

QCoro::Task<CloudReply> IdentityEndpoint::handle(CloudRequest request)
{
    // The calls are awaited inside the try block. A refusal thrown after a suspension, for example
    // once a password hash is ready, is rethrown at the co_await and so still reaches the catch
    // below; handing back the inner task unawaited would let it pass by. Exceptions of other types
    // are not turned into replies here.
    try {
        // The action page comes before the method and key checks because a browser opens it with
        // GET and its form posts no "key" parameter.
        if (request.path == actionPath)
            co_return co_await actionPage(std::move(request));
        if (request.method != "POST")
            co_return refusal(405, QStringLiteral("METHOD_NOT_ALLOWED"));
        if (request.query.queryItemValue(QStringLiteral("key"), QUrl::FullyDecoded) != m_identity.webApiKey())
            co_return refusal(400, QStringLiteral("API key not valid. Please pass a valid API key."));
        if (request.path == tokenPath)
            co_return token(request);
        const QString operation = request.path.mid(accountsPrefix.size());
        const QJsonObject body = parsedBody(request);
        co_return co_await accounts(operation, body, request.client);
    } catch (const IdentityRefusal& refused) {
        co_return refusal(refused.status(), refused.message());
    }
}

// The parameters are taken by value because the coroutine can suspend while a password is hashed,
// and references to the caller's objects might not outlive that. Operation names are compared
// case-sensitively, and an unknown one falls through to the 404 at the end.
QCoro::Task<CloudReply> IdentityEndpoint::accounts(QString operation, QJsonObject body, QString client)
{
    if (operation == QLatin1String("signUp")) {
        const QString email = requiredText(body, "email");
        const QString password = requiredText(body, "password");
        const QString displayName = textField(body, "displayName").value_or(QString()).trimmed();
        const IssuedTokens tokens = co_await m_identity.signUp(email, password, displayName);
        QJsonObject reply = signedIn(tokens, "identitytoolkit#SignupNewUserResponse");
        reply.remove("registered");
        co_return CloudReply::json(200, reply);
    }
    if (operation == QLatin1String("signInWithPassword")) {
        const QString email = requiredText(body, "email");
        const QString password = requiredText(body, "password");
        const IssuedTokens tokens = co_await m_identity.signInWithPassword(email, password, client);
        co_return CloudReply::json(200, signedIn(tokens, "identitytoolkit#VerifyPasswordResponse"));
    }
    if (operation == QLatin1String("signInWithCustomToken")) {
        const IssuedTokens tokens = m_identity.signInWithCustomToken(requiredText(body, "token"));
        co_return CloudReply::json(200, signedIn(tokens, "identitytoolkit#VerifyCustomTokenResponse"));
    }
    if (operation == QLatin1String("sendOobCode")) {
        const QString type = requiredText(body, "requestType");
        if (type == QLatin1String("VERIFY_EMAIL")) {
            // Sending the mail returns nothing, so the account is looked up first to name the
            // address in the reply. Both calls check the ID token.
            const Account account = m_identity.lookup(requiredText(body, "idToken"));
            m_identity.sendEmailVerification(requiredText(body, "idToken"));
            co_return CloudReply::json(200, QJsonObject{{"kind", "identitytoolkit#GetOobConfirmationCodeResponse"},
                                                        {"email", account.email}});
        }
        if (type == QLatin1String("PASSWORD_RESET")) {
            const QString email = requiredText(body, "email");
            m_identity.sendPasswordReset(email);
            // The reply names the address in the form the store was searched with: trimmed and
            // lower-cased, not as the client typed it.
            co_return CloudReply::json(200, QJsonObject{{"kind", "identitytoolkit#GetOobConfirmationCodeResponse"},
                                                        {"email", LocalIdentity::normalisedEmail(email)}});
        }
        throw IdentityRefusal(QStringLiteral("INVALID_REQ_TYPE"));
    }
    if (operation == QLatin1String("lookup")) {
        const Account account = m_identity.lookup(requiredText(body, "idToken"));
        co_return CloudReply::json(200, QJsonObject{{"kind", "identitytoolkit#GetAccountInfoResponse"},
                                                    {"users", QJsonArray{userInfo(account)}}});
    }
    if (operation == QLatin1String("update")) {
        // The presence of oobCode alone chooses between two different operations. With it, the
        // code is the proof, no ID token is needed and the other fields are ignored. An empty
        // oobCode still takes this branch and is refused as missing.
        if (const std::optional<QString> code = textField(body, "oobCode")) {
            const Account account = m_identity.applyEmailVerification(*code);
            co_return CloudReply::json(200, QJsonObject{{"kind", "identitytoolkit#SetAccountInfoResponse"},
                                                        {"localId", account.uid},
                                                        {"email", account.email},
                                                        {"emailVerified", true}});
        }
        // Each field keeps the difference between absent and empty. An absent displayName leaves
        // the name alone and an empty one clears it, while an empty email or password is refused
        // by LocalIdentity::update.
        LocalIdentity::Changes changes{textField(body, "displayName"), textField(body, "photoUrl"),
                                       textField(body, "email"), textField(body, "password")};
        const IssuedTokens tokens = co_await m_identity.update(requiredText(body, "idToken"), changes);
        QJsonObject reply = signedIn(tokens, "identitytoolkit#SetAccountInfoResponse");
        reply.insert("emailVerified", tokens.account.emailVerified);
        reply.insert("photoUrl", tokens.account.photoUrl);
        co_return CloudReply::json(200, reply);
    }
    if (operation == QLatin1String("resetPassword")) {
        const QString code = requiredText(body, "oobCode");
        const std::optional<QString> newPassword = textField(body, "newPassword");
        QString email;
        // Without newPassword the code is only looked at and stays usable, so an app can show the
        // address before it asks for a password. With it, even when it is empty, the reset itself
        // is attempted.
        if (newPassword)
            email = co_await m_identity.resetPassword(code, *newPassword);
        else
            email = m_identity.checkPasswordResetCode(code);

        co_return CloudReply::json(200, QJsonObject{{"kind", "identitytoolkit#ResetPasswordResponse"},
                                                    {"email", email},
                                                    {"requestType", "PASSWORD_RESET"}});
    }
    if (operation == QLatin1String("delete")) {
        m_identity.deleteSelf(requiredText(body, "idToken"));
        co_return CloudReply::json(200, QJsonObject{{"kind", "identitytoolkit#DeleteAccountResponse"}});
    }
    co_return refusal(404, QStringLiteral("NOT_FOUND"));
}

CloudReply IdentityEndpoint::token(const CloudRequest& request)
{
    QString grantType;
    QString refreshToken;
    // A prefix test, because the header may go on with parameters such as "; charset=UTF-8". Any
    // other content type is read as JSON with the same two field names.
    if (request.header("Content-Type").startsWith("application/x-www-form-urlencoded")) {
        const QUrlQuery form = formBody(request.body);
        grantType = form.queryItemValue(QStringLiteral("grant_type"), QUrl::FullyDecoded);
        refreshToken = form.queryItemValue(QStringLiteral("refresh_token"), QUrl::FullyDecoded);
    } else {
        const QJsonObject body = parsedBody(request);
        grantType = requiredText(body, "grant_type");
        refreshToken = requiredText(body, "refresh_token");
    }
    if (grantType != QLatin1String("refresh_token"))
        throw IdentityRefusal(QStringLiteral("INVALID_GRANT_TYPE"));
    const IssuedTokens tokens = m_identity.refresh(refreshToken);
    // The ID token serves as the access token too, so both fields carry the same text.
    return CloudReply::json(200, QJsonObject{{"access_token", tokens.idToken},
                                             {"expires_in", QString::number(tokens.expiresIn)},
                                             {"token_type", "Bearer"},
                                             {"refresh_token", tokens.refreshToken},
                                             {"id_token", tokens.idToken},
                                             {"user_id", tokens.account.uid},
                                             {"project_id", m_identity.projectId()}});
}

// Shows the form on GET and acts on POST, so merely opening the link, as a mail program's preview
// might, does not spend the code. The form carries mode and code along in hidden fields, and the
// post therefore reads the same names from its body that the link had in its query.
QCoro::Task<CloudReply> IdentityEndpoint::actionPage(CloudRequest request)
{
    const bool posted = request.method == "POST";
    if (!posted && request.method != "GET")
        co_return page(405, QStringLiteral("Not allowed"), {});
    const QUrlQuery fields = posted ? formBody(request.body) : request.query;
    const QString mode = fields.queryItemValue(QStringLiteral("mode"), QUrl::FullyDecoded);
    const QString code = fields.queryItemValue(QStringLiteral("oobCode"), QUrl::FullyDecoded);
    const auto form = [&](const QString& controls) {
        return QStringLiteral("<form method=\"post\" action=\"/__/auth/action\">") + hiddenField(QStringLiteral("mode"), mode)
               + hiddenField(QStringLiteral("oobCode"), code) + controls + QStringLiteral("</form>");
    };
    try {
        if (mode == QLatin1String("verifyEmail")) {
            if (!posted)
                co_return page(200, QStringLiteral("Verify your email"),
                               form(QStringLiteral("<button type=\"submit\">Verify</button>")));
            m_identity.applyEmailVerification(code);
            co_return page(200, QStringLiteral("Your email is verified"),
                           QStringLiteral("<p>You can go back to the app.</p>"));
        }
        if (mode == QLatin1String("resetPassword")) {
            // Checked for GET and POST alike: a spent or expired code is reported before a
            // password is asked for, and the page can name the address it belongs to.
            const QString email = m_identity.checkPasswordResetCode(code);
            if (!posted)
                co_return page(200, QStringLiteral("Choose a new password"),
                               QStringLiteral("<p>For %1</p>").arg(email.toHtmlEscaped())
                                   + form(QStringLiteral("<input type=\"password\" name=\"newPassword\" "
                                                             "minlength=\"6\" required autofocus> "
                                                             "<button type=\"submit\">Save</button>")));
            // The minlength in the form is a convenience of the browser; resetPassword checks the
            // length itself. A password refused there leaves the code unspent, so the same link
            // can be opened again.
            co_await m_identity.resetPassword(code, fields.queryItemValue(QStringLiteral("newPassword"), QUrl::FullyDecoded));
            co_return page(200, QStringLiteral("Your password is changed"),
                           QStringLiteral("<p>Sign in with the new password in the app.</p>"));
        }
    } catch (const IdentityRefusal& refused) {
        // An unknown, expired, spent or wrong-kind code gives this one message, so the page names
        // the likely causes instead of showing the raw refusal text.
        if (refused.message() == QLatin1String("INVALID_OOB_CODE"))
            co_return page(400, QStringLiteral("This link has expired or was used already"), {});
        co_return page(400, QStringLiteral("This did not work"),
                       QStringLiteral("<p>%1</p>").arg(refused.message().toHtmlEscaped()));
    }
    co_return page(400, QStringLiteral("This link is not valid"), {});
}
