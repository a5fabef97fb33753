#include "cloud_identity_client.h"

#include "core/platform/http_client.h"
#include "core/utils/clock.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrlQuery>

namespace {

const QString pleaseSignIn = QStringLiteral("Please sign in again");

IdentityUser userFrom(const QJsonObject& info)
{
    IdentityUser user;
    user.uid = info.value("localId").toString();
    user.email = info.value("email").toString();
    user.displayName = info.value("displayName").toString();
    user.photoUrl = info.value("photoUrl").toString();
    user.phoneNumber = info.value("phoneNumber").toString();
    user.emailVerified = info.value("emailVerified").toBool();
    for (const QJsonValue& provider : info.value("providerUserInfo").toArray())
        user.providerIds << provider.toObject().value("providerId").toString();
    user.providerIds << QStringLiteral("firebase");
    return user;
}

QJsonObject userJson(const IdentityUser& user)
{
    return {{"uid", user.uid},
            {"email", user.email},
            {"displayName", user.displayName},
            {"photoUrl", user.photoUrl},
            {"phoneNumber", user.phoneNumber},
            {"emailVerified", user.emailVerified},
            {"providerIds", QJsonArray::fromStringList(user.providerIds)}};
}

IdentityUser userOf(const QJsonObject& json)
{
    IdentityUser user;
    user.uid = json.value("uid").toString();
    user.email = json.value("email").toString();
    user.displayName = json.value("displayName").toString();
    user.photoUrl = json.value("photoUrl").toString();
    user.phoneNumber = json.value("phoneNumber").toString();
    user.emailVerified = json.value("emailVerified").toBool();
    for (const QJsonValue& provider : json.value("providerIds").toArray())
        user.providerIds << provider.toString();
    return user;
}

}

CloudIdentityClient::CloudIdentityClient(Settings settings, HttpClient& http, Clock& clock, QObject* parent)
    : IdentityService(parent), m_settings(std::move(settings)), m_http(http), m_clock(clock)
{
    restore();
}

CloudIdentityClient::~CloudIdentityClient() = default;

void CloudIdentityClient::useHost(QString identityHost, QString webApiKey)
{
    m_settings.identityHost = std::move(identityHost);
    m_settings.webApiKey = std::move(webApiKey);
}

QString CloudIdentityClient::defaultSessionFile()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("identity_session.json"));
}

IdentityError CloudIdentityClient::errorFor(const QString& serviceMessage)
{
    const QString reason = serviceMessage.section(QLatin1Char(' '), 0, 0);
    if (reason == QLatin1String("INVALID_LOGIN_CREDENTIALS") || reason == QLatin1String("INVALID_PASSWORD") ||
        reason == QLatin1String("EMAIL_NOT_FOUND"))
        return IdentityError(QStringLiteral("Invalid email or password."), QStringLiteral("invalid-credential"));
    if (reason == QLatin1String("TOO_MANY_ATTEMPTS_TRY_LATER"))
        return IdentityError(QStringLiteral("Too many attempts. Please try again later."),
                             QStringLiteral("too-many-requests"));
    if (reason == QLatin1String("USER_DISABLED"))
        return IdentityError(QStringLiteral("This account has been disabled. Please contact support."),
                             QStringLiteral("user-disabled"));
    if (reason == QLatin1String("EMAIL_EXISTS"))
        return IdentityError(QStringLiteral("An account already exists with this email. Please login."),
                             QStringLiteral("email-already-in-use"));
    if (reason == QLatin1String("WEAK_PASSWORD"))
        return IdentityError(QStringLiteral("Password is too weak. Use at least 6 characters."),
                             QStringLiteral("weak-password"));
    if (reason == QLatin1String("INVALID_EMAIL") || reason == QLatin1String("MISSING_EMAIL"))
        return IdentityError(QStringLiteral("Invalid email format."), QStringLiteral("invalid-email"));
    if (reason == QLatin1String("INVALID_ID_TOKEN") || reason == QLatin1String("TOKEN_EXPIRED") ||
        reason == QLatin1String("USER_NOT_FOUND") || reason == QLatin1String("INVALID_REFRESH_TOKEN"))
        return IdentityError(pleaseSignIn, QStringLiteral("user-token-expired"));
    if (reason == QLatin1String("INVALID_CUSTOM_TOKEN"))
        return IdentityError(QStringLiteral("This sign-in link has expired. Please sign in again."),
                             QStringLiteral("invalid-custom-token"));
    if (reason == QLatin1String("INVALID_OOB_CODE"))
        return IdentityError(QStringLiteral("This link has expired or was used already."),
                             QStringLiteral("invalid-action-code"));
    return IdentityError(QStringLiteral("Login failed (internal-error). Please check your credentials."),
                         QStringLiteral("internal-error"));
}

QCoro::Task<QJsonObject> CloudIdentityClient::post(QString path, QJsonObject body)
{
    QUrl url(m_settings.identityHost + path);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("key"), m_settings.webApiKey);
    url.setQuery(query);
    // A password or token never crosses the network in the clear.
    if (url.scheme() != QLatin1String("https") && !HttpClient::isLoopback(url))
        throw IdentityError(QStringLiteral("Network error. Please check your internet connection."),
                            QStringLiteral("network-request-failed"));
    HttpResponse response;
    try {
        const HttpRequest request{url};
        response = co_await m_http.postJson(request, body);
    } catch (const HttpTransportError&) {
        throw IdentityError(QStringLiteral("Network error. Please check your internet connection."),
                            QStringLiteral("network-request-failed"));
    }
    const QJsonObject reply = QJsonDocument::fromJson(response.body).object();
    if (response.status != 200)
        throw errorFor(reply.value("error").toObject().value("message").toString());
    co_return reply;
}

void CloudIdentityClient::adopt(const QJsonObject& tokens)
{
    if (!m_session)
        m_session = std::make_unique<Session>();
    m_session->idToken = tokens.value("idToken").toString(tokens.value("id_token").toString());
    const QString refresh = tokens.value("refreshToken").toString(tokens.value("refresh_token").toString());
    if (!refresh.isEmpty())
        m_session->refreshToken = refresh;
    const qint64 lifetime = tokens.value("expiresIn").toString(tokens.value("expires_in").toString()).toLongLong();
    m_session->expiresAtSeconds = m_clock.now().seconds() + lifetime;
}

QCoro::Task<IdentityUser> CloudIdentityClient::lookup(QString idToken)
{
    const QJsonObject body{{"idToken", idToken}};
    const QJsonObject reply = co_await post(QStringLiteral("/v1/accounts:lookup"), body);
    co_return userFrom(reply.value("users").toArray().first().toObject());
}

QCoro::Task<IdentityUser> CloudIdentityClient::signInWith(QString operation, QJsonObject body)
{
    body.insert("returnSecureToken", true);
    const QJsonObject tokens = co_await post(QStringLiteral("/v1/accounts:") + operation, body);
    const IdentityUser user = co_await lookup(tokens.value("idToken").toString());
    m_session = std::make_unique<Session>();
    adopt(tokens);
    m_session->user = user;
    keep();
    announce();
    co_return IdentityUser(user);
}

IdentityService::MaybeUser CloudIdentityClient::currentUser() const
{
    if (!m_session)
        return std::nullopt;
    return m_session->user;
}

SnapshotStream<IdentityService::MaybeUser> CloudIdentityClient::authStateChanges()
{
    return SnapshotStream<MaybeUser>([this](const std::shared_ptr<StreamChannel<MaybeUser>>& channel) {
        m_listeners.push_back(channel);
        channel->add(currentUser());
    });
}

void CloudIdentityClient::announce()
{
    const MaybeUser user = currentUser();
    std::erase_if(m_listeners, [](const auto& weak) { return weak.expired(); });
    for (const auto& weak : m_listeners) {
        if (auto channel = weak.lock())
            channel->add(user);
    }
}

QCoro::Task<IdentityUser> CloudIdentityClient::signInWithEmailAndPassword(QString email, QString password)
{
    const QJsonObject body{{"email", email.trimmed()}, {"password", password}};
    co_return co_await signInWith(QStringLiteral("signInWithPassword"), body);
}

QCoro::Task<IdentityUser> CloudIdentityClient::createUserWithEmailAndPassword(QString email, QString password)
{
    const QJsonObject body{{"email", email.trimmed()}, {"password", password}};
    co_return co_await signInWith(QStringLiteral("signUp"), body);
}

QCoro::Task<IdentityUser> CloudIdentityClient::signInWithCustomToken(QString token)
{
    const QJsonObject body{{"token", token}};
    co_return co_await signInWith(QStringLiteral("signInWithCustomToken"), body);
}

QCoro::Task<> CloudIdentityClient::signOut()
{
    if (!m_session)
        co_return;
    clear();
    announce();
}

QString CloudIdentityClient::signedInToken() const
{
    if (!m_session)
        throw IdentityError(pleaseSignIn, QStringLiteral("no-current-user"));
    return m_session->idToken;
}

QCoro::Task<QString> CloudIdentityClient::idToken(bool forceRefresh)
{
    signedInToken();
    if (!forceRefresh && m_session->expiresAtSeconds - m_clock.now().seconds() > refreshMarginSeconds)
        co_return QString(m_session->idToken);
    const QJsonObject body{{"grant_type", "refresh_token"}, {"refresh_token", m_session->refreshToken}};
    QJsonObject tokens;
    try {
        tokens = co_await post(QStringLiteral("/v1/token"), body);
    } catch (const IdentityError& error) {
        endIfRevoked(error);
        throw;
    }
    if (!m_session)
        throw IdentityError(pleaseSignIn, QStringLiteral("no-current-user"));
    adopt(tokens);
    keep();
    co_return QString(m_session->idToken);
}

void CloudIdentityClient::endIfRevoked(const IdentityError& error)
{
    // A revoked or disabled session ends here: the user signs in again.
    if (m_session && (error.code() == QLatin1String("user-token-expired") || error.code() == QLatin1String("user-disabled"))) {
        clear();
        announce();
    }
}

QCoro::Task<IdentityUser> CloudIdentityClient::reload()
{
    const QString token = co_await idToken(false);
    IdentityUser user;
    try {
        user = co_await lookup(token);
    } catch (const IdentityError& error) {
        endIfRevoked(error);
        throw;
    }
    if (!m_session)
        throw IdentityError(pleaseSignIn, QStringLiteral("no-current-user"));
    const bool changed = !(m_session->user == user);
    m_session->user = user;
    keep();
    if (changed)
        announce();
    co_return IdentityUser(user);
}

QCoro::Task<> CloudIdentityClient::sendEmailVerification()
{
    const QString token = co_await idToken(false);
    const QJsonObject body{{"requestType", "VERIFY_EMAIL"}, {"idToken", token}};
    co_await post(QStringLiteral("/v1/accounts:sendOobCode"), body);
}

QCoro::Task<> CloudIdentityClient::sendPasswordResetEmail(QString email)
{
    const QJsonObject body{{"requestType", "PASSWORD_RESET"}, {"email", email.trimmed()}};
    co_await post(QStringLiteral("/v1/accounts:sendOobCode"), body);
}

QCoro::Task<IdentityUser> CloudIdentityClient::updateProfile(QString displayName, QString photoUrl)
{
    const QString token = co_await idToken(false);
    const QJsonObject body{{"idToken", token}, {"displayName", displayName}, {"photoUrl", photoUrl},
                           {"returnSecureToken", true}};
    const QJsonObject tokens = co_await post(QStringLiteral("/v1/accounts:update"), body);
    if (!m_session)
        throw IdentityError(pleaseSignIn, QStringLiteral("no-current-user"));
    adopt(tokens);
    m_session->user.displayName = displayName;
    m_session->user.photoUrl = photoUrl;
    keep();
    announce();
    co_return IdentityUser(m_session->user);
}

QCoro::Task<> CloudIdentityClient::updatePassword(QString newPassword)
{
    const QString token = co_await idToken(false);
    const QJsonObject body{{"idToken", token}, {"password", newPassword}, {"returnSecureToken", true}};
    const QJsonObject tokens = co_await post(QStringLiteral("/v1/accounts:update"), body);
    if (!m_session)
        throw IdentityError(pleaseSignIn, QStringLiteral("no-current-user"));
    // The change revoked the old tokens; these are the new session's.
    adopt(tokens);
    keep();
}

QCoro::Task<> CloudIdentityClient::deleteUser()
{
    const QString token = co_await idToken(false);
    const QJsonObject body{{"idToken", token}};
    co_await post(QStringLiteral("/v1/accounts:delete"), body);
    clear();
    announce();
}

void CloudIdentityClient::keep()
{
    const QJsonObject session{{"user", userJson(m_session->user)},
                              {"idToken", m_session->idToken},
                              {"refreshToken", m_session->refreshToken},
                              {"expiresAt", m_session->expiresAtSeconds}};
    QDir().mkpath(QFileInfo(m_settings.sessionFile).absolutePath());
    QSaveFile file(m_settings.sessionFile);
    if (!file.open(QIODevice::WriteOnly) ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        file.write(QJsonDocument(session).toJson(QJsonDocument::Compact)) < 0 || !file.commit())
        qWarning().noquote() << "⚠️ The sign-in could not be kept: the next start asks for it again";
}

void CloudIdentityClient::restore()
{
    QFile file(m_settings.sessionFile);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QJsonObject session = QJsonDocument::fromJson(file.readAll()).object();
    const IdentityUser user = userOf(session.value("user").toObject());
    if (user.uid.isEmpty() || session.value("refreshToken").toString().isEmpty())
        return;
    m_session = std::make_unique<Session>();
    m_session->user = user;
    m_session->idToken = session.value("idToken").toString();
    m_session->refreshToken = session.value("refreshToken").toString();
    m_session->expiresAtSeconds = qint64(session.value("expiresAt").toDouble());
}

void CloudIdentityClient::clear()
{
    m_session.reset();
    QFile::remove(m_settings.sessionFile);
}
