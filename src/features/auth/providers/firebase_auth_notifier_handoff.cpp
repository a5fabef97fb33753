// The desktop's browser sign-in hand-off: a session on the server with a secret of the
// desktop's own, the bridge page's address, and the poll that signs in once the browser is done.
#include "features/auth/providers/firebase_auth_notifier.h"
#include "domain/functions/function_contract.h"

#include "core/config/deployment_settings.h"
#include "core/async/clock_timer.h"
#include "core/async/completion.h"
#include "core/async/with_timeout.h"
#include "core/services/cloud_function_helper.h"
#include "core/utils/error_text.h"

#include <QDebug>
#include <QUrl>
#include <sodium.h>

// Signs a desktop user in through the browser. signInDesktop registers a fresh secret with the
// server, publishes the page address in the state and waits on this record's completion. Meanwhile
// a timer polls with link code and secret; a ready reply goes to finishDesktopHandoff, and
// endDesktopHandoff wakes the waiter with the result. cancelDesktopAuth raises
// m_desktopGeneration, which tells a start still awaiting its server reply that it has been
// overtaken. The record is shared by m_desktopHandoff and the running coroutines, while the
// timer's connection holds it weakly.
struct FirebaseAuthNotifier::DesktopHandoff
{
    QString linkCode;
    QString secret;
    Timestamp expiresAt;
    // Finished once, by endDesktopHandoff, after signedIn has its final value.
    Completion done;
    bool signedIn = false;
    // One poll call at a time: ticks that come while one runs do nothing.
    bool inFlight = false;
    std::unique_ptr<ClockTimer> timer;
};

namespace {


// Keeps a value inside its own query parameter: "a&b" becomes "a%26b" and cannot start a new one.
QString encoded(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

bool isNumber(const QVariant& value)
{
    const int type = value.metaType().id();
    return type == QMetaType::Double || type == QMetaType::LongLong || type == QMetaType::Int
           || type == QMetaType::ULongLong || type == QMetaType::UInt;
}

// Tells the server to drop a hand-off; its answer does not matter.
QCoro::Task<> dropOnServer(const CloudFunctionHelper& functions, QString linkCode, QString secret)
{
    // The callers do not await this coroutine, so nobody would receive an exception. Code and
    // secret are taken by value to live in its own frame.
    try {
        const QVariantMap request{{QStringLiteral("linkCode"), linkCode},
                                  {QStringLiteral("secret"), secret},
                                  {QStringLiteral("cancel"), true}};
        co_await functions.call(CloudFunctions::redeemDesktopLoginSession, request);
    } catch (const std::exception&) {
    }
}

}

// Returns 32 random bytes as 64 hexadecimal digits.
QString FirebaseAuthNotifier::newDesktopSessionSecret()
{
    // sodium_init gives 1 when it has run before, so only a negative result is a failure and
    // repeated calls are fine.
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium could not be initialised");
    QByteArray bytes(32, Qt::Uninitialized);
    randombytes_buf(bytes.data(), size_t(bytes.size()));
    const QString secret = QString::fromLatin1(bytes.toHex());
    // Wipes the raw bytes before their buffer is released; the hexadecimal copy lives on as the
    // result.
    sodium_memzero(bytes.data(), size_t(bytes.size()));
    return secret;
}

// Code "A+1" for a login with uid "u7" gives the host followed by
// "/desktop-login?code=A%2B1&intent=login&uid=u7". The host is used as it stands, so it must not
// end in a slash. The secret is not part of the address.
QString FirebaseAuthNotifier::desktopLoginAddress(const QString& webAppHost, const QString& linkCode, bool registration,
                                                  const std::optional<QString>& onboardingUid)
{
    QString address = webAppHost + QStringLiteral("/desktop-login?code=") + encoded(linkCode) + QStringLiteral("&intent=")
                      + (registration ? QStringLiteral("register") : QStringLiteral("login"));
    if (onboardingUid)
        address += QStringLiteral("&uid=") + encoded(*onboardingUid);
    return address;
}

// Once the hand-off is set up, the task completes only when it ends: by sign-in, expiry, a failed
// poll or a cancel. Only the first gives true.
QCoro::Task<bool> FirebaseAuthNotifier::signInDesktop(bool onboarding, bool registration)
{
    cancelDesktopAuth();
    // Read after the cancel above has raised the counter. If that made it 5 and another cancel
    // comes during an await, the counter is 6 and this start knows it is outdated.
    const quint64 generation = m_desktopGeneration;
    std::exception_ptr failure;
    try {
        co_await prepareLiveAuthentication();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        qDebug().noquote() << "⚠️ Could not end the demo before the browser sign-in: " + errorText(failure);
        failWith(QStringLiteral("Sign-in failed. Please try again."));
        co_return false;
    }
    // Onboarding a user whose shop still needs set-up counts as a registration, even if the caller
    // passed false.
    const bool effectiveRegistration = registration || (onboarding && m_state.requiresShopSetup);
    m_isNewRegistration = effectiveRegistration;
    setState(m_state.copyWith({.isLoading = true}));

    const QString secret = newDesktopSessionSecret();
    const std::optional<QString> onboardingUid = onboarding ? signedInUid() : std::nullopt;
    QString linkCode;
    Timestamp expiresAt;
    try {
        const QVariantMap request{{QStringLiteral("secret"), secret},
                                  {QStringLiteral("onboarding"), onboarding},
                                  {QStringLiteral("registration"), effectiveRegistration}};
        const QVariantMap reply = co_await m_core.functions.call(CloudFunctions::createDesktopLoginSession, request);
        const QVariant code = reply.value(QStringLiteral("linkCode"));
        const QVariant expiry = reply.value(QStringLiteral("expiresAtMs"));
        if (code.metaType() != QMetaType::fromType<QString>() || !isNumber(expiry))
            throw std::runtime_error("The hand-off reply lacks its link code or expiry");
        linkCode = code.toString();
        // Passing through double loses nothing here: present-day millisecond times are near
        // 1.8e12, far below 2^53.
        expiresAt = Timestamp::fromMilliseconds(qint64(expiry.toDouble()));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        const QString text = errorText(failure);
        qDebug().noquote() << "⚠️ Could not start the browser sign-in: " + text;
        // An overtaken start fails silently, since the state now belongs to whoever raised the
        // counter.
        if (generation == m_desktopGeneration)
            failWith(text.contains(QLatin1String("permission-denied")) || text.contains(QLatin1String("PERMISSION_DENIED"))
                         ? QStringLiteral("Sign-in is not available right now. Please try again later.")
                         : QStringLiteral("Sign-in failed. Please try again."));
        co_return false;
    }
    // A cancel or a newer hand-off came while this one was being made: it is dropped at once.
    if (generation != m_desktopGeneration) {
        // The secret has not reached m_desktopSessionSecret yet, so cancelDesktopAuth could not
        // drop this session; it has to happen here.
        dropOnServer(m_core.functions, linkCode, secret);
        co_return false;
    }

    m_desktopSessionSecret = secret;
    const QString address = desktopLoginAddress(m_core.deployment.webAppHost, linkCode, effectiveRegistration,
                                                onboardingUid);
    setState(m_state.copyWith({.desktopLinkCode = linkCode,
                               .desktopLinkExpiresAt = expiresAt,
                               .desktopLoginUrl = std::optional<QString>(address),
                               .isLoading = true}));

    auto handoff = std::make_shared<DesktopHandoff>();
    handoff->linkCode = linkCode;
    handoff->secret = secret;
    handoff->expiresAt = expiresAt;
    handoff->timer = std::make_unique<ClockTimer>(m_core.clock, desktopPollInterval);
    // The record owns the timer, so a strong pointer in the timer's connection would form a cycle
    // and keep both alive.
    const std::weak_ptr<DesktopHandoff> polled = handoff;
    connect(handoff->timer.get(), &ClockTimer::timeout, this, [this, polled] {
        if (const std::shared_ptr<DesktopHandoff> current = polled.lock())
            pollDesktopHandoff(current);
    });
    m_desktopHandoff = handoff;
    handoff->timer->start();
    // The local shared pointer keeps the record alive for this wait, even after a cancel has
    // emptied the member.
    co_await handoff->done.wait();
    co_return handoff->signedIn;
}

// The first end wins. If a cancel comes while the profile loads, its false stands and the later
// true is ignored.
void FirebaseAuthNotifier::endDesktopHandoff(const std::shared_ptr<DesktopHandoff>& handoff, bool signedIn)
{
    handoff->timer->stop();
    if (handoff->done.isDone())
        return;
    handoff->signedIn = signedIn;
    handoff->done.finish();
}

// Runs once per tick. An answer other than "ready" changes nothing and the next tick asks again,
// but a call that throws ends the hand-off.
QCoro::Task<> FirebaseAuthNotifier::pollDesktopHandoff(std::shared_ptr<DesktopHandoff> handoff)
{
    if (handoff->done.isDone() || handoff->inFlight)
        co_return;
    if (m_core.clock.now() > handoff->expiresAt) {
        setState(m_state.copyWith({.desktopLoginUrl = std::optional<QString>(),
                                   .error = QStringLiteral("Sign-in expired. Please try again."),
                                   .isLoading = false}));
        endDesktopHandoff(handoff, false);
        co_return;
    }
    handoff->inFlight = true;
    // The notifier may be destroyed during an await. The record survives through the parameter,
    // but members may be touched only while this pointer is set.
    const QPointer<FirebaseAuthNotifier> self(this);
    bool failed = false;
    try {
        const QVariantMap request{{QStringLiteral("linkCode"), handoff->linkCode},
                                  {QStringLiteral("secret"), handoff->secret}};
        // The limit bounds how long one hanging call can hold inFlight and so hold off the
        // following ticks.
        QCoro::Task<QVariantMap> call = m_core.functions.call(CloudFunctions::redeemDesktopLoginSession, request);
        const QVariantMap reply = co_await withTimeout(std::move(call), desktopPollCallLimit, m_core.clock);
        // Checked again after the await, because a cancel may have ended the hand-off while the
        // call ran.
        if (self && !handoff->done.isDone()
            && reply.value(QStringLiteral("status")).toString() == QLatin1String("ready")) {
            handoff->timer->stop();
            co_await finishDesktopHandoff(handoff, reply);
        }
    } catch (const std::exception&) {
        qDebug().noquote() << "⚠️ Browser sign-in poll failed: " + errorText(std::current_exception());
        failed = true;
    }
    if (!self)
        co_return;
    handoff->inFlight = false;
    // After a cancel the state has already been settled, so a late failure must not put an error
    // over it.
    if (!failed || handoff->done.isDone())
        co_return;
    setState(m_state.copyWith({.desktopLoginUrl = std::optional<QString>(),
                               .error = QStringLiteral("Could not complete browser sign-in. Please try again."),
                               .isLoading = false}));
    endDesktopHandoff(handoff, false);
}

// Throws when the token, the identity client or the user is missing; pollDesktopHandoff catches
// that and ends the hand-off with a message.
QCoro::Task<> FirebaseAuthNotifier::finishDesktopHandoff(std::shared_ptr<DesktopHandoff> handoff, QVariantMap reply)
{
    const QVariant token = reply.value(QStringLiteral("customToken"));
    if (token.metaType() != QMetaType::fromType<QString>() || token.toString().isEmpty())
        throw std::runtime_error("The ready hand-off carries no custom token");
    if (!m_identity)
        throw IdentityError(QStringLiteral("No identity service is set up."));
    const IdentityUser user = co_await m_identity->signInWithCustomToken(token.toString());
    if (user.uid.isEmpty())
        throw std::runtime_error("Sign-in failed");
    m_authResolved = true;
    m_forceProfileReload = false;
    m_hasLiveUser = true;
    // The identity event may have loaded this user's profile already.
    const bool shown = m_state.isLoggedIn && !m_state.isLoading && m_state.user && m_state.user->id == user.uid;
    if (!shown)
        co_await loadUserProfile(user);
    // Cleared so that a later cancel, which needs both code and secret, does not ask the server to
    // drop a session already used.
    m_desktopSessionSecret.reset();
    setState(m_state.copyWith({.desktopLoginUrl = std::optional<QString>(), .isLoading = false}));
    // Comes last, so signInDesktop resumes only when profile and state are settled.
    endDesktopHandoff(handoff, true);
}

// Also works with nothing running; it then still raises the counter and resets the login fields.
void FirebaseAuthNotifier::cancelDesktopAuth()
{
    ++m_desktopGeneration;
    // The member is emptied first, because finishing the hand-off can resume its waiter.
    if (const std::shared_ptr<DesktopHandoff> handoff = std::exchange(m_desktopHandoff, nullptr))
        endDesktopHandoff(handoff, false);
    const std::optional<QString> linkCode = m_state.desktopLinkCode;
    const std::optional<QString> secret = std::exchange(m_desktopSessionSecret, std::nullopt);
    if (linkCode && secret)
        dropOnServer(m_core.functions, *linkCode, *secret);
    // The current error is passed along by name so that it is carried through the cancel.
    AuthState next = m_state.copyWith({.desktopLoginUrl = std::optional<QString>(), .error = m_state.error, .isLoading = false});
    next.desktopLinkCode.reset();
    next.desktopLinkExpiresAt.reset();
    setState(std::move(next));
}

QCoro::Task<bool> FirebaseAuthNotifier::signInWithGoogle(bool registration)
{
    // The web app's pages have no Google sign-in of their own on this machine.
    if (m_core.webSession) {
        failWith(QStringLiteral("Google sign-in failed. Please try again."));
        co_return false;
    }
    std::exception_ptr failure;
    try {
        co_await prepareSignIn(registration);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        qDebug().noquote() << "⚠️ Google sign-in could not start: " + errorText(failure);
        failWith(QStringLiteral("Google sign-in failed. Please try again."));
        co_return false;
    }
    // The same flag values as in signIn; finishDesktopHandoff turns both round after the browser's
    // sign-in.
    m_forceProfileReload = true;
    m_hasLiveUser = false;
    co_return co_await signInDesktop(false, registration);
}
