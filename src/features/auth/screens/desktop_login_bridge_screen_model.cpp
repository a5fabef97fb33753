/*
 * Signs a user in and then hands the account over to the desktop app. A successful e-mail or
 * Google sign-in leads to completeHandoff, which stops early while a check is open or the code is
 * unconfirmed; onStateChanged, checksDone and confirmCode start it again from the top. page()
 * derives the visible page from the flags, so the methods that change them emit a refresh.
 * m_completing is shared by startCompletion, completeOnce and continueToDesktop, and the
 * coroutines watch the model through a QPointer because it can be destroyed while they wait.
 */
#include "features/auth/screens/desktop_login_bridge_screen_model.h"
#include "domain/functions/function_contract.h"

#include "core/modules/service_set.h"
#include "core/config/deployment_settings.h"
#include "core/data/db/query.h"
#include "core/platform/local_web_app.h"
#include "core/platform/url_launcher.h"
#include "core/services/cloud_function_helper.h"
#include "features/auth/providers/firebase_auth_notifier.h"

#include <QDebug>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

DesktopLoginBridgeScreenModel::DesktopLoginBridgeScreenModel(QObject* parent) : ScreenModel(parent) {}

DesktopLoginBridgeScreenModel::DesktopLoginBridgeScreenModel(const ServiceSet& services, Query query, QObject* parent)
    : ScreenModel(parent), m_query(std::move(query))
{
    // attach works out the registration mode from m_query, so the query has to be in place before
    // this call.
    attachTo(&services);
}

void DesktopLoginBridgeScreenModel::attach(const ServiceSet* services)
{
    // Registration comes from the query once, when the page opens.
    m_registrationMode = m_query.registrationIntent && !m_query.uid;
    setStatus(Status::Ready);
    if (!services)
        return;
    m_services = services;
    m_auth = &services->get<FirebaseAuthNotifier>();
    connect(m_auth, &FirebaseAuthNotifier::stateChanged, this, &DesktopLoginBridgeScreenModel::onStateChanged);
    // The signal reports only later changes, so this first call shows a user who is already signed
    // in.
    onStateChanged();
}

// An invalid or null value clears the field, while an empty string still counts as present. The
// registration mode is worked out again because the changed field may be the uid: with an intent
// and no uid it is true, and once a uid arrives it turns false.
void DesktopLoginBridgeScreenModel::setInput(std::optional<QString>& field, const QVariant& value)
{
    field = value.isValid() && !value.isNull() ? std::optional<QString>(value.toString()) : std::nullopt;
    m_registrationMode = m_query.registrationIntent && !m_query.uid;
    refresh();
}

void DesktopLoginBridgeScreenModel::setRegistrationIntent(bool intent)
{
    // The intent is stored even when a uid keeps the form in sign-in mode, since requiresShopSetup
    // and runGoogleLogin read the two together.
    m_query.registrationIntent = intent;
    m_registrationMode = intent && !m_query.uid;
    refresh();
}

bool DesktopLoginBridgeScreenModel::signedIn() const
{
    return m_auth && m_auth->state().firebaseUser.has_value();
}

QString DesktopLoginBridgeScreenModel::accountEmail() const
{
    if (!signedIn())
        return {};
    const QString email = m_auth->state().firebaseUser->email;
    // An account without an address gets a general label, so an empty result means that nobody is
    // signed in.
    return email.isEmpty() ? QStringLiteral("Signed-in account") : email;
}

QString DesktopLoginBridgeScreenModel::continueLabel() const
{
    return m_query.nonce ? QStringLiteral("Continue to Phone Verification") : QStringLiteral("Continue to Windows");
}

bool DesktopLoginBridgeScreenModel::emailReadOnly() const
{
    // While a link is pending, runEmailSubmit passes on only the password, so an edited address
    // would have no effect.
    return m_auth && m_auth->state().pendingAccountLink;
}

bool DesktopLoginBridgeScreenModel::requiresShopSetup() const
{
    // The phone hand-off is a step of shop set-up itself: asking for set-up first would send
    // the owner back to the page that opened this one.
    if (!m_auth || m_query.nonce)
        return false;
    const AuthState& state = m_auth->state();
    // The second half covers a registration that came with a uid: it waits for isShopSetupComplete
    // even when the notifier itself does not ask for set-up.
    return state.requiresShopSetup || (m_query.registrationIntent && m_query.uid && !state.isShopSetupComplete);
}

// Picks the page by priority: waiting beats an open check, and an open check beats Linked and
// Main. The checks count only after completeHandoff has set m_awaitingChecks, so a signed-in user
// with an unverified e-mail sees Main until then. With both checks open, the e-mail step comes
// first.
DesktopLoginBridgeScreenModel::Page DesktopLoginBridgeScreenModel::page() const
{
    if (m_busy || m_googleBusy)
        return Page::Waiting;
    if (m_awaitingChecks && signedIn()) {
        if (!m_auth->state().isEmailVerified)
            return Page::EmailStep;
        if (requiresShopSetup())
            return Page::ShopSetup;
    }
    return m_linked ? Page::Linked : Page::Main;
}

void DesktopLoginBridgeScreenModel::onStateChanged()
{
    // The checks have passed: the completion runs again once this change has been shown.
    if (m_awaitingChecks && signedIn() && m_auth->state().isEmailVerified && !requiresShopSetup()
        && !m_repeatScheduled) {
        // The notifier can signal several times before the timer fires; this flag folds those
        // signals into one run.
        m_repeatScheduled = true;
        QTimer::singleShot(0, this, [this] {
            m_repeatScheduled = false;
            // Cleared before the run, because completeHandoff sets it again if it finds a check
            // still open.
            m_awaitingChecks = false;
            startCompletion(QString::fromLatin1(continueFailedText));
        });
    }
    refresh();
}

void DesktopLoginBridgeScreenModel::setError(const QString& text)
{
    m_error = text;
    refresh();
}

QString DesktopLoginBridgeScreenModel::normalizeLinkCode(const QString& code)
{
    return code.trimmed().toUpper();
}

bool DesktopLoginBridgeScreenModel::isLinkCode(const QString& normalizedCode)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-HJ-NP-Z2-9]{8}$"));
    return pattern.match(normalizedCode).hasMatch();
}

// Searches the lower-cased text for known phrases, and the first hit wins. Unknown or empty text
// gets the general message, so raw server wording stays off the page.
QString DesktopLoginBridgeScreenModel::mapDesktopTokenError(const QString& errorText)
{
    const QString text = errorText.toLower();
    if (text.contains(QLatin1String("invalid link code")))
        return QString::fromLatin1(invalidCodeText);
    if (text.contains(QLatin1String("session not found")))
        return QStringLiteral("Session not found. Please restart sign-in from the desktop app.");
    if (text.contains(QLatin1String("already been used")))
        return QStringLiteral("This sign-in code was already used. Please start again.");
    if (text.contains(QLatin1String("session expired")) || text.contains(QLatin1String("deadline-exceeded")))
        return QStringLiteral("Sign-in session expired. Please restart sign-in from the desktop app.");
    if (text.contains(QLatin1String("unauthenticated")) || text.contains(QLatin1String("must be authenticated")))
        return QStringLiteral("Please complete login first, then retry linking your desktop app.");
    return QString::fromLatin1(linkFailedText);
}

QString DesktopLoginBridgeScreenModel::phonePageAddress(const QString& webAppHost,
                                                        const QList<std::pair<QString, QString>>& query)
{
    QUrlQuery items;
    for (const auto& [key, value] : query)
        items.addQueryItem(key, QString::fromLatin1(QUrl::toPercentEncoding(value)));
    return webAppHost + QLatin1String(phonePagePath) + QLatin1Char('?') + items.query(QUrl::FullyEncoded);
}

// Tells whether the page could be opened; for a local page, true means only that the signal was
// emitted. Either service may be absent, and with neither the answer is false, which the caller
// turns into a message.
QCoro::Task<bool> DesktopLoginBridgeScreenModel::openInThisWindow(QString address)
{
    const QUrl url(address);
    // A page of this machine's web app: the window itself moves on.
    if (m_services && m_services->find<LocalWebApp>() && m_services->find<LocalWebApp>()->serves(url)) {
        emit navigateRequested(LocalWebApp::routeOf(url));
        co_return true;
    }
    UrlLauncher* launcher = m_services ? m_services->find<UrlLauncher>() : nullptr;
    if (!launcher)
        co_return false;
    co_return co_await launcher->launchUrl(url);
}

// Runs from the start each time; what was already settled lives in members, so a repeat passes the
// stops that are cleared. The order is account, e-mail and shop set-up, then the phone branch or
// the link code. A stop returns normally after setting a message or a flag. An exception from the
// status refresh goes to the caller, while a failed server call becomes a message here.
QCoro::Task<> DesktopLoginBridgeScreenModel::completeHandoff()
{
    QPointer<DesktopLoginBridgeScreenModel> self(this);
    FirebaseAuthNotifier* auth = m_auth;
    if (!auth || !auth->state().firebaseUser)
        co_return;
    // Copied now, because the notifier's user may change during the waits below.
    const QString accountUid = auth->state().firebaseUser->uid;
    // A query without a uid lets any account pass this point.
    if (m_query.uid && *m_query.uid != accountUid) {
        setError(QString::fromLatin1(sameAccountText));
        co_return;
    }
    co_await auth->refreshVerificationStatus();
    // After a wait both must be tested again: the model may be destroyed and the user may have
    // signed out.
    if (!self || !auth->state().firebaseUser)
        co_return;
    if (!auth->state().isEmailVerified || requiresShopSetup()) {
        m_awaitingChecks = true;
        refresh();
        co_return;
    }
    const QString webAppHost = m_services ? m_services->get<const DeploymentSettings>().webAppHost : QString();
    if (m_query.nonce) {
        // Stricter than the first account test: a phone hand-off needs a uid in the query, so a
        // missing one is refused here.
        if (m_query.uid && *m_query.uid == accountUid) {
            QList<std::pair<QString, QString>> query{{QStringLiteral("nonce"), *m_query.nonce},
                                                     {QStringLiteral("uid"), accountUid}};
            if (m_query.phone)
                query.append({QStringLiteral("phone"), *m_query.phone});
            const QString address = phonePageAddress(webAppHost, query);
            const bool opened = co_await openInThisWindow(address);
            if (self && !opened)
                setError(QStringLiteral("Could not open verification. Please try again."));
        } else {
            setError(QString::fromLatin1(sameAccountText));
        }
        co_return;
    }
    if (!m_query.code || m_query.code->isEmpty()) {
        setError(QString::fromLatin1(noCodeText));
        co_return;
    }
    // The normalised form is also what goes to the server, so a lower-case code in the query still
    // works.
    const QString code = normalizeLinkCode(*m_query.code);
    if (!isLinkCode(code)) {
        setError(QString::fromLatin1(invalidCodeText));
        co_return;
    }
    // A crafted link must not hand this account to another desktop: the user first says the
    // code is the one on their own screen.
    if (!m_codeConfirmed) {
        // confirmCode takes the answer; a yes sets m_codeConfirmed, and the next run passes this
        // point.
        m_confirmingCode = true;
        refresh();
        co_return;
    }

    QVariantMap reply;
    QString failure;
    try {
        const QVariantMap data{{QStringLiteral("linkCode"), code}};
        reply = co_await m_services->get<const CloudFunctionHelper>().call(CloudFunctions::generateDesktopToken, data);
    } catch (const std::exception&) {
        // Only the text is kept here; members are touched after the self test, since the model may
        // be gone when the call fails.
        failure = ::errorText(std::current_exception());
    }
    if (!self)
        co_return;
    if (!failure.isEmpty()) {
        qDebug().noquote() << "Desktop token error: " + failure;
        setError(mapDesktopTokenError(failure));
        co_return;
    }
    // Accepts only a real boolean: the string "true" or the number 1 counts as false, so a reply
    // of another shape ends in the general failure text.
    const auto isTrue = [&reply](const char* key) {
        const QVariant value = reply.value(QString::fromLatin1(key));
        return value.metaType() == QMetaType::fromType<bool>() && value.toBool();
    };
    // Tested before success, so a reply with both flags goes to the phone page. The nonce here
    // comes from the reply, not from the query.
    if (isTrue("requiresPhoneVerification")) {
        const QList<std::pair<QString, QString>> query{
            {QStringLiteral("nonce"), reply.value(QStringLiteral("nonce")).toString()},
            {QStringLiteral("uid"), accountUid},
            {QStringLiteral("code"), code}};
        const QString address = phonePageAddress(webAppHost, query);
        const bool opened = co_await openInThisWindow(address);
        if (self && !opened)
            setError(QStringLiteral("Could not open phone verification. Please retry."));
        co_return;
    }
    if (isTrue("success")) {
        m_linked = true;
        m_error.clear();
        refresh();
        co_return;
    }
    setError(QString::fromLatin1(linkFailedText));
}

// A request made while a completion runs is dropped, not queued. Both callbacks must release the
// flag, or later completions would be blocked. The cause goes to the log and the user sees
// `onFailure`.
void DesktopLoginBridgeScreenModel::startCompletion(const QString& onFailure)
{
    if (m_completing)
        return;
    // Set before completeHandoff is called, because a QCoro task starts running at once.
    m_completing = true;
    run(completeHandoff(), [this] { m_completing = false; refresh(); },
        [this, onFailure](const QString& error) {
            qDebug().noquote() << "Desktop hand-off could not continue: " + error;
            m_completing = false;
            setError(onFailure);
        });
}

// Checks all fields in one pass so that the messages appear together. The owner's name matters
// only in registration mode, and the password is measured as typed: five characters fail, six
// pass.
void DesktopLoginBridgeScreenModel::submitEmail(const QString& ownerName, const QString& email, const QString& password)
{
    m_ownerNameError = m_registrationMode && ownerName.trimmed().isEmpty() ? QStringLiteral("Required") : QString();
    m_emailError = email.trimmed().isEmpty() ? QStringLiteral("Required") : QString();
    m_passwordError = password.size() < 6 ? QStringLiteral("Min 6 characters") : QString();
    refresh();
    if (!m_ownerNameError.isEmpty() || !m_emailError.isEmpty() || !m_passwordError.isEmpty() || m_busy || !m_auth)
        return;
    // Stays set through the sign-in and the completion after it, so page() shows Waiting until
    // both end.
    m_busy = true;
    m_error.clear();
    refresh();
    run(runEmailSubmit(ownerName, email, password), [this] { m_busy = false; refresh(); },
        [this](const QString& error) {
            m_busy = false;
            setError(QStringLiteral("Sign-in failed: ") + error);
        });
}

// A pending link takes precedence over registration, and registration over plain sign-in. The
// strings are taken by value because submitEmail may return, and its references end, while this
// still waits.
QCoro::Task<> DesktopLoginBridgeScreenModel::runEmailSubmit(QString ownerName, QString email, QString password)
{
    QPointer<DesktopLoginBridgeScreenModel> self(this);
    FirebaseAuthNotifier* auth = m_auth;
    bool ok = false;
    if (auth->state().pendingAccountLink)
        ok = co_await auth->completeLinkWithPassword(password);
    else if (m_registrationMode)
        ok = co_await auth->registerAccount(email.trimmed(), ownerName.trimmed(), password);
    else
        ok = co_await auth->signIn(email.trimmed(), password);
    if (!self)
        co_return;
    if (!ok) {
        setError(auth->state().error.value_or(QString()));
        co_return;
    }
    co_await completeOnce();
}

// Lets a sign-in coroutine wait for the completion, which startCompletion cannot do as it returns
// at once. An exception is held until the flag is released and then thrown on, so that submitEmail
// or googleLogin can report it.
QCoro::Task<> DesktopLoginBridgeScreenModel::completeOnce()
{
    if (m_completing)
        co_return;
    QPointer<DesktopLoginBridgeScreenModel> self(this);
    m_completing = true;
    std::exception_ptr failure;
    try {
        co_await completeHandoff();
    } catch (...) {
        failure = std::current_exception();
    }
    if (self)
        m_completing = false;
    if (failure)
        std::rethrow_exception(failure);
}

void DesktopLoginBridgeScreenModel::googleLogin()
{
    if (m_googleBusy || !m_auth)
        return;
    m_googleBusy = true;
    m_error.clear();
    refresh();
    run(runGoogleLogin(), [this] { m_googleBusy = false; refresh(); },
        [this](const QString& error) {
            m_googleBusy = false;
            setError(QStringLiteral("Google sign-in failed: ") + error);
        });
}

QCoro::Task<> DesktopLoginBridgeScreenModel::runGoogleLogin()
{
    QPointer<DesktopLoginBridgeScreenModel> self(this);
    FirebaseAuthNotifier* auth = m_auth;
    // An intent with a uid starts the form in sign-in mode, yet for Google it still counts as a
    // registration.
    const bool registration = m_registrationMode || (m_query.registrationIntent && m_query.uid);
    const bool ok = co_await auth->signInWithGoogle(registration);
    if (!self)
        co_return;
    if (ok) {
        co_await completeOnce();
        co_return;
    }
    m_error = auth->state().error.value_or(QString());
    // A pending link is not a plain failure: the form turns to sign-in with the known address, and
    // the next submitEmail finishes the link with the password.
    if (auth->state().pendingAccountLink) {
        m_registrationMode = false;
        m_linkEmail = auth->state().pendingLinkEmail.value_or(QString());
        m_emailFormShown = true;
        m_error = QStringLiteral("Enter your existing account password to link Google.");
    }
    refresh();
}

// Takes two flags: m_busy brings up the waiting page and m_completing keeps other completions out.
// Both callbacks must release both.
void DesktopLoginBridgeScreenModel::continueToDesktop()
{
    if (m_busy || m_completing || !m_auth)
        return;
    m_busy = true;
    m_error.clear();
    refresh();
    m_completing = true;
    run(completeHandoff(), [this] {
        m_completing = false;
        m_busy = false;
        refresh();
    }, [this](const QString& error) {
        qDebug().noquote() << "Desktop hand-off could not continue: " + error;
        m_completing = false;
        m_busy = false;
        setError(QString::fromLatin1(continueFailedText));
    });
}

// Does nothing unless the question is open. A no leaves m_codeConfirmed false, so a later
// completion asks again.
void DesktopLoginBridgeScreenModel::confirmCode(bool shown)
{
    if (!m_confirmingCode)
        return;
    m_confirmingCode = false;
    if (!shown) {
        setError(QString::fromLatin1(notConfirmedText));
        return;
    }
    m_codeConfirmed = true;
    continueToDesktop();
}

void DesktopLoginBridgeScreenModel::checksDone()
{
    // The checks are not tested here; completeHandoff does that and sets the flag again if one is
    // still open.
    m_awaitingChecks = false;
    startCompletion(QString::fromLatin1(continueFailedText));
}

void DesktopLoginBridgeScreenModel::useAnotherAccount()
{
    if (!m_auth)
        return;
    // emailReadOnly and runEmailSubmit follow the pending link, so it is cancelled together with
    // the account.
    m_auth->cancelPendingLink();
    run(m_auth->signOut(), [this] { setError({}); }, [this](const QString&) { refresh(); });
}

void DesktopLoginBridgeScreenModel::showRegistrationForm()
{
    // Holds until setInput or setRegistrationIntent works the mode out from the query again.
    m_registrationMode = true;
    m_emailFormShown = true;
    refresh();
}

void DesktopLoginBridgeScreenModel::showSignInForm()
{
    m_registrationMode = false;
    m_emailFormShown = true;
    refresh();
}

void DesktopLoginBridgeScreenModel::togglePasswordHidden()
{
    m_passwordHidden = !m_passwordHidden;
    refresh();
}
