#include "embedded_identity.h"

QString EmbeddedIdentity::emailUnavailable()
{
    return QStringLiteral("E-mail sign-in is not available yet in this desktop build. "
                          "Try the demo restaurant instead.");
}

QString EmbeddedIdentity::browserUnavailable()
{
    return QStringLiteral("Google sign-in and registration are not available yet in this desktop build. "
                          "Try the demo restaurant instead.");
}

SnapshotStream<IdentityService::MaybeUser> EmbeddedIdentity::authStateChanges()
{
    return SnapshotStream<MaybeUser>([](const std::shared_ptr<StreamChannel<MaybeUser>>& channel) {
        channel->add(std::nullopt);
    });
}

QCoro::Task<IdentityUser> EmbeddedIdentity::signInWithEmailAndPassword(QString, QString)
{
    throw IdentityError(emailUnavailable());
    co_return {};
}

QCoro::Task<IdentityUser> EmbeddedIdentity::signInWithBrowser(bool)
{
    throw IdentityError(browserUnavailable());
    co_return {};
}

QCoro::Task<> EmbeddedIdentity::signOut()
{
    co_return;
}

QCoro::Task<IdentityUser> EmbeddedIdentity::reload()
{
    throw IdentityError(QStringLiteral("Please sign in again"));
    co_return {};
}

QCoro::Task<QString> EmbeddedIdentity::idToken(bool)
{
    throw IdentityError(QStringLiteral("Please sign in again"));
    co_return {};
}
