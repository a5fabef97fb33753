#pragma once
#include "core/platform/identity_service.h"

// The account service of this desktop build until the local cloud's identity service joins
// it: nobody is ever signed in, and each way in says plainly that it is not available yet. The
// demo restaurant needs no account.
class EmbeddedIdentity final : public IdentityService
{
    Q_OBJECT
public:
    using IdentityService::IdentityService;

    MaybeUser currentUser() const override { return std::nullopt; }
    SnapshotStream<MaybeUser> authStateChanges() override;
    QCoro::Task<IdentityUser> signInWithEmailAndPassword(QString email, QString password) override;
    QCoro::Task<IdentityUser> signInWithBrowser(bool registration) override;
    QCoro::Task<> signOut() override;
    QCoro::Task<IdentityUser> reload() override;
    QCoro::Task<QString> idToken(bool forceRefresh) override;

    static QString emailUnavailable();
    static QString browserUnavailable();
};
