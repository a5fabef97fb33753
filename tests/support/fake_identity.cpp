/*
 * Plays the sign-in service around one current user, m_user, and a list of listening channels.
 * signInAs and signOutNow change the user and tell the listeners, emitEvent and emitError reach
 * the listeners without touching the user, and the sign-in tasks change the user without telling
 * anyone. Calls that need an account throw when no user is set.
 */
#include "support/fake_identity.h"

IdentityUser identityUser(const QString& uid, const QString& email, QStringList providers)
{
    IdentityUser user;
    user.uid = uid;
    user.email = email;
    user.displayName = QStringLiteral("Asha Rao");
    user.emailVerified = true;
    user.providerIds = std::move(providers);
    return user;
}

void FakeIdentity::send(const MaybeUser& user)
{
    // Channels are held weakly, so one whose listener has gone is skipped.
    for (const auto& weak : m_listeners)
        if (auto channel = weak.lock())
            channel->add(user);
}

void FakeIdentity::signInAs(const IdentityUser& user)
{
    m_user = user;
    send(m_user);
}

void FakeIdentity::signOutNow()
{
    m_user.reset();
    send(m_user);
}

void FakeIdentity::emitEvent(const MaybeUser& user)
{
    // m_user stays as it was, so reload() and idToken() still answer for the earlier user whatever
    // the event said.
    send(user);
}

void FakeIdentity::emitError(const QString& message)
{
    for (const auto& weak : m_listeners)
        if (auto channel = weak.lock())
            channel->addError(std::make_exception_ptr(IdentityError(message)));
}

SnapshotStream<IdentityService::MaybeUser> FakeIdentity::authStateChanges()
{
    // The function captures `this`, so the fake must outlive any stream that can still be listened
    // to.
    return SnapshotStream<MaybeUser>([this](const std::shared_ptr<StreamChannel<MaybeUser>>& channel) {
        m_listeners.push_back(channel);
        // The current state is sent at once, an empty one included, so a new listener also learns
        // that nobody is signed in.
        if (m_deliverOnListen)
            channel->add(m_user);
    });
}

QCoro::Task<IdentityUser> FakeIdentity::signInWithEmailAndPassword(QString email, QString password)
{
    // Noted before the outcome is known, so refused attempts are listed too. The password is not
    // compared with anything; passwordUser alone decides.
    passwordSignIns.append({email, password});
    if (!passwordUser)
        throw IdentityError(signInError);
    // No event goes out here: a test that wants listeners to hear of the sign-in sends it itself.
    m_user = passwordUser;
    co_return IdentityUser(*passwordUser);
}

QCoro::Task<> FakeIdentity::signOut()
{
    // Counts attempts, failed ones included; a failure leaves the user signed in.
    ++signOuts;
    if (failSignOut)
        throw IdentityError(QStringLiteral("network down"));
    signOutNow();
    co_return;
}

QCoro::Task<IdentityUser> FakeIdentity::reload()
{
    if (!m_user)
        throw IdentityError(QStringLiteral("Please sign in again"));
    co_return IdentityUser(*m_user);
}

QCoro::Task<QString> FakeIdentity::idToken(bool)
{
    if (!m_user)
        throw IdentityError(QStringLiteral("Please sign in again"));
    // A token set by the test wins; otherwise it follows from the user, so uid "u1" gives
    // "token-u1".
    if (!token.isEmpty())
        co_return QString(token);
    co_return QStringLiteral("token-") + m_user->uid;
}

QCoro::Task<IdentityUser> FakeIdentity::createUserWithEmailAndPassword(QString email, QString password)
{
    // Shares the password sign-in's path, so it is recorded in passwordSignIns and refused in the
    // same cases.
    co_return co_await signInWithEmailAndPassword(std::move(email), std::move(password));
}

QCoro::Task<IdentityUser> FakeIdentity::signInWithCustomToken(QString)
{
    if (!passwordUser)
        throw IdentityError(signInError);
    m_user = passwordUser;
    co_return IdentityUser(*passwordUser);
}

QCoro::Task<> FakeIdentity::sendEmailVerification()
{
    if (!m_user)
        throw IdentityError(QStringLiteral("Please sign in again"));
    co_return;
}

QCoro::Task<> FakeIdentity::sendPasswordResetEmail(QString)
{
    co_return;
}

QCoro::Task<IdentityUser> FakeIdentity::updateProfile(QString displayName, QString photoUrl)
{
    if (!m_user)
        throw IdentityError(QStringLiteral("Please sign in again"));
    // Both fields are overwritten, even with empty strings, on the current user only; passwordUser
    // keeps its old values and listeners are not told.
    m_user->displayName = displayName;
    m_user->photoUrl = photoUrl;
    co_return IdentityUser(*m_user);
}

QCoro::Task<> FakeIdentity::updatePassword(QString)
{
    if (!m_user)
        throw IdentityError(QStringLiteral("Please sign in again"));
    co_return;
}

QCoro::Task<> FakeIdentity::deleteUser()
{
    if (!m_user)
        throw IdentityError(QStringLiteral("Please sign in again"));
    // Goes past signOut(), so the sign-out count does not rise and failSignOut has no effect, yet
    // listeners still hear of it.
    signOutNow();
    co_return;
}
