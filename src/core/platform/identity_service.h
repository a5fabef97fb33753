#pragma once
#include "core/data/db/snapshot_stream.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

// The signed-in account as the identity service reports it.
struct IdentityUser
{
    QString uid;
    QString email;          // empty when the account has none
    QString displayName;
    QString photoUrl;
    QString phoneNumber;
    bool emailVerified = false;
    QStringList providerIds; // "google.com", "password", "phone", "firebase", ...

    bool hasProvider(const QString& providerId) const { return providerIds.contains(providerId); }
    friend bool operator==(const IdentityUser&, const IdentityUser&) = default;
};

// A refusal of the identity service; the text is meant for the user. The code, when there is
// one, is the identity client's ("invalid-credential", "too-many-requests", "user-disabled",
// "email-already-in-use", "weak-password", "invalid-email", "network-request-failed", ...).
class IdentityError : public std::runtime_error
{
public:
    explicit IdentityError(const QString& message, QString code = {})
        : std::runtime_error(message.toStdString()), m_code(std::move(code))
    {
    }
    const QString& code() const { return m_code; }

private:
    QString m_code;
};

// The account service of the cloud: who is signed in, and the ways in and out. The host
// registers its implementation under the plugin name "authentication"; tests use a fake.
class IdentityService : public QObject
{
    Q_OBJECT
public:
    using MaybeUser = std::optional<IdentityUser>;

    explicit IdentityService(QObject* parent = nullptr) : QObject(parent) {}

    virtual MaybeUser currentUser() const = 0;
    // Each listener gets the signed-in user (or none) first, then every change.
    virtual SnapshotStream<MaybeUser> authStateChanges() = 0;

    // Fails with IdentityError carrying a message for the sign-in screen.
    virtual QCoro::Task<IdentityUser> signInWithEmailAndPassword(QString email, QString password) = 0;
    // Makes the account and signs it in.
    virtual QCoro::Task<IdentityUser> createUserWithEmailAndPassword(QString email, QString password) = 0;
    // A token a cloud function minted for this sign-in; good once.
    virtual QCoro::Task<IdentityUser> signInWithCustomToken(QString token) = 0;
    virtual QCoro::Task<> signOut() = 0;
    // The current user read again from the service; fails when nobody is signed in.
    virtual QCoro::Task<IdentityUser> reload() = 0;
    virtual QCoro::Task<QString> idToken(bool forceRefresh) = 0;
    // The signed-in user's e-mail gets a verification link.
    virtual QCoro::Task<> sendEmailVerification() = 0;
    virtual QCoro::Task<> sendPasswordResetEmail(QString email) = 0;
    virtual QCoro::Task<IdentityUser> updateProfile(QString displayName, QString photoUrl) = 0;
    virtual QCoro::Task<> updatePassword(QString newPassword) = 0;
    // Deletes the signed-in user's account and signs out.
    virtual QCoro::Task<> deleteUser() = 0;
};
