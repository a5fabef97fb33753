#pragma once
#include "core/platform/identity_service.h"

#include <QJsonObject>
#include <memory>
#include <vector>

class Clock;
class HttpClient;

// The account service over the identity REST calls of the cloud ("/v1/accounts:...?key=",
// "/v1/token?key="). The signed-in user and the refresh token are kept in an owner-only file,
// so a restart stays signed in; ID tokens are refreshed 5 minutes before they expire. Refusals
// become IdentityError with the client's codes and the messages the sign-in screens show.
// Passwords and tokens go over plain HTTP only to this machine.
class CloudIdentityClient final : public IdentityService
{
    Q_OBJECT
public:
    struct Settings
    {
        QString identityHost;   // "http://127.0.0.1:<port>" for the local cloud
        QString webApiKey;
        QString sessionFile;
    };

    static constexpr int refreshMarginSeconds = 5 * 60;

    CloudIdentityClient(Settings settings, HttpClient& http, Clock& clock, QObject* parent = nullptr);
    ~CloudIdentityClient() override;

    // The service's address and key once a cloud started after this client was made runs.
    void useHost(QString identityHost, QString webApiKey);

    MaybeUser currentUser() const override;
    SnapshotStream<MaybeUser> authStateChanges() override;
    QCoro::Task<IdentityUser> signInWithEmailAndPassword(QString email, QString password) override;
    QCoro::Task<IdentityUser> createUserWithEmailAndPassword(QString email, QString password) override;
    QCoro::Task<IdentityUser> signInWithCustomToken(QString token) override;
    QCoro::Task<> signOut() override;
    QCoro::Task<IdentityUser> reload() override;
    QCoro::Task<QString> idToken(bool forceRefresh) override;
    QCoro::Task<> sendEmailVerification() override;
    QCoro::Task<> sendPasswordResetEmail(QString email) override;
    QCoro::Task<IdentityUser> updateProfile(QString displayName, QString photoUrl) override;
    QCoro::Task<> updatePassword(QString newPassword) override;
    QCoro::Task<> deleteUser() override;

    // The data folder's session file.
    static QString defaultSessionFile();
    // The error the client raises for a refusal message of the service.
    static IdentityError errorFor(const QString& serviceMessage);

private:
    struct Session
    {
        IdentityUser user;
        QString idToken;
        QString refreshToken;
        qint64 expiresAtSeconds = 0;
    };

    QCoro::Task<QJsonObject> post(QString path, QJsonObject body);
    QCoro::Task<IdentityUser> signInWith(QString operation, QJsonObject body);
    QCoro::Task<IdentityUser> lookup(QString idToken);
    void adopt(const QJsonObject& tokens);
    void keep();
    void restore();
    void clear();
    void announce();
    void endIfRevoked(const IdentityError& error);
    QString signedInToken() const;

    Settings m_settings;
    HttpClient& m_http;
    Clock& m_clock;
    std::unique_ptr<Session> m_session;
    std::vector<std::weak_ptr<StreamChannel<MaybeUser>>> m_listeners;
};
