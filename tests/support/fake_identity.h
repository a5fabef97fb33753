#pragma once
#include "core/platform/identity_service.h"

#include <QList>
#include <memory>
#include <vector>

// An identity service a test drives: who is signed in, when events arrive, and how each call
// answers. Events reach listeners on the event loop, as the real stream's do.
class FakeIdentity final : public IdentityService
{
    Q_OBJECT
public:
    using IdentityService::IdentityService;

    // Sets the current user without telling anyone (the service holds a user the app has not
    // heard of yet).
    void setCurrentUser(MaybeUser user) { m_user = std::move(user); }
    // Sets the user and sends the event.
    void signInAs(const IdentityUser& user);
    void signOutNow();
    // Sends an event without changing the current user.
    void emitEvent(const MaybeUser& user);
    void emitError(const QString& message);
    // Whether a new listener gets the current user at once (the real service does).
    void setDeliverOnListen(bool deliver) { m_deliverOnListen = deliver; }

    MaybeUser currentUser() const override { return m_user; }
    SnapshotStream<MaybeUser> authStateChanges() override;
    QCoro::Task<IdentityUser> signInWithEmailAndPassword(QString email, QString password) override;
    QCoro::Task<> signOut() override;
    QCoro::Task<IdentityUser> reload() override;
    QCoro::Task<QString> idToken(bool forceRefresh) override;
    QCoro::Task<IdentityUser> createUserWithEmailAndPassword(QString email, QString password) override;
    QCoro::Task<IdentityUser> signInWithCustomToken(QString token) override;
    QCoro::Task<> sendEmailVerification() override;
    QCoro::Task<> sendPasswordResetEmail(QString email) override;
    QCoro::Task<IdentityUser> updateProfile(QString displayName, QString photoUrl) override;
    QCoro::Task<> updatePassword(QString newPassword) override;
    QCoro::Task<> deleteUser() override;

    // The user a password sign-in yields; none makes it fail with `signInError`.
    // Set: the ID token every call gets, as a real account's would.
    QString token;
    MaybeUser passwordUser;
    QString signInError = QStringLiteral("The password is invalid.");
    bool failSignOut = false;
    int signOuts = 0;
    QList<std::pair<QString, QString>> passwordSignIns;

private:
    void send(const MaybeUser& user);

    MaybeUser m_user;
    bool m_deliverOnListen = true;
    std::vector<std::weak_ptr<StreamChannel<MaybeUser>>> m_listeners;
};

IdentityUser identityUser(const QString& uid, const QString& email, QStringList providers = {QStringLiteral("password")});
