#include "features/auth/providers/firebase_auth_notifier.h"
#include "domain/functions/function_contract.h"

#include "core/config/remote_config_state.h"
#include "core/config/deployment_settings.h"
#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "core/data/offline_storage_service.h"
#include "core/services/demo/demo_data_service.h"
#include "core/async/delay.h"
#include "core/async/timeout_error.h"
#include "core/async/with_timeout.h"
#include "core/data/current_hotel_id_provider.h"
#include "core/data/db/app_field_value.h"
#include "core/data/db/document_reference.h"
#include "core/data/db/query.h"
#include "core/data/db/snapshots.h"
#include "core/data/demo/seed/restaurant_demo_seed.h"
#include "core/platform/key_value_store.h"
#include "core/providers/provider_scope.h"
#include "core/services/cloud_function_helper.h"
#include "core/utils/error_text.h"

#include <QDebug>

namespace {

constexpr auto demoStoreId = "demo_restaurant";

QString textOf(const QVariantMap& data, const QString& key)
{
    const QVariant value = data.value(key);
    return value.metaType() == QMetaType::fromType<QString>() ? value.toString() : QString();
}

std::optional<QString> optionalText(const QVariantMap& data, const QString& key)
{
    const QVariant value = data.value(key);
    if (value.metaType() != QMetaType::fromType<QString>())
        return std::nullopt;
    return value.toString();
}

std::optional<Timestamp> optionalTimestamp(const QVariantMap& data, const QString& key)
{
    const QVariant value = data.value(key);
    if (value.metaType() != QMetaType::fromType<Timestamp>())
        return std::nullopt;
    return value.value<Timestamp>();
}

// Google accounts count as verified whatever the flag says.
bool emailVerifiedOf(const IdentityUser& user)
{
    return user.hasProvider(QStringLiteral("google.com")) || user.emailVerified;
}

// `task` within `limit`; past it the wait fails with `message`.
template <typename T>
QCoro::Task<T> within(QCoro::Task<T> task, std::chrono::seconds limit, Clock& clock, QString message)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await withTimeout(std::move(task), limit, clock);
            co_return;
        } else {
            co_return co_await withTimeout(std::move(task), limit, clock);
        }
    } catch (const TimeoutError&) {
        throw std::runtime_error(message.toStdString());
    }
}

AuthState signedInState(const IdentityUser& user, std::optional<UserModel> profile)
{
    AuthState state;
    state.status = AuthStatus::authenticated;
    state.firebaseUser = user;
    state.user = std::move(profile);
    state.isLoggedIn = true;
    return state;
}

}

FirebaseAuthNotifier::FirebaseAuthNotifier(CoreServices core, IdentityService* identity, HttpClient* http,
                                           SessionServices services, QObject* parent)
    : DemoSession(parent),
      m_core(std::move(core)),
      m_identity(identity),
      m_services(std::move(services)),
      m_rest(http, m_core.deployment, m_core.clock)
{
    if (!m_identity) {
        qDebug().noquote() << "Firebase unavailable for auth notifier: no identity service is registered";
        m_state = AuthState::signedOut();
        return;
    }
    m_identityAvailable = true;
}

FirebaseAuthNotifier::~FirebaseAuthNotifier()
{
    m_subscription.cancel();
    // A hand-off still waiting ends unsigned; its waiter is told so.
    if (m_desktopHandoff)
        endDesktopHandoff(m_desktopHandoff, false);
}

void FirebaseAuthNotifier::addSessionServices(const SessionServices& services)
{
    const auto fill = [](auto& slot, const auto& given) {
        if (!slot && given)
            slot = given;
    };
    fill(m_services.registerPushToken, services.registerPushToken);
    fill(m_services.removePushToken, services.removePushToken);
    fill(m_services.startNotifications, services.startNotifications);
    fill(m_services.stopNotifications, services.stopNotifications);
    fill(m_services.googleSignOut, services.googleSignOut);
}

std::optional<QString> FirebaseAuthNotifier::signedInUid() const
{
    const IdentityService::MaybeUser user = m_identity ? m_identity->currentUser() : std::nullopt;
    if (!user || user->uid.isEmpty())
        return std::nullopt;
    return user->uid;
}

void FirebaseAuthNotifier::setState(AuthState state)
{
    const bool wasDemo = m_state.isDemoMode;
    m_state = std::move(state);
    m_core.providers.refreshKeys();
    emit stateChanged();
    if (wasDemo != m_state.isDemoMode)
        emit demoModeChanged();
}

void FirebaseAuthNotifier::start()
{
    if (!m_identityAvailable || m_started)
        return;
    m_started = true;
    Clock& clock = m_core.clock;
    m_firstCheck = clock.callAfter(firstCheck, [this] { runFirstCheck(); });
    m_lastCheck = clock.callAfter(lastCheck, [this] { runLastCheck(); });
    m_subscription = m_identity->authStateChanges().listen(
        this, [this](const IdentityService::MaybeUser& user) { onIdentityEvent(user); },
        [this](std::exception_ptr error) { onIdentityError(error); });
}

bool FirebaseAuthNotifier::demoActive() const
{
    return m_core.database.isDemo();
}

Database FirebaseAuthNotifier::database() const
{
    return m_core.database.database();
}

void FirebaseAuthNotifier::onIdentityEvent(const IdentityService::MaybeUser& user)
{
    if (m_state.isDemoMode || demoActive() || m_suppressAuthEvents)
        return;
    if (user) {
        handleUser(*user);
        return;
    }
    if (!m_hasLiveUser || m_signOutRequested || !m_identity->currentUser()) {
        m_authResolved = true;
        m_signOutRequested = false;
        setState(AuthState::signedOut());
    }
}

QCoro::Task<> FirebaseAuthNotifier::handleUser(IdentityUser user)
{
    if (isTransientPhoneOnlyAuth(user)) {
        qDebug().noquote() << "Ignoring transient phone-only auth session during registration";
        try {
            co_await m_identity->signOut();
        } catch (...) {
        }
        co_return;
    }
    if (m_authResolved && !m_forceProfileReload)
        co_return;
    m_authResolved = true;
    m_forceProfileReload = false;
    m_hasLiveUser = true;
    co_await loadUserProfile(user);
}

void FirebaseAuthNotifier::onIdentityError(std::exception_ptr error)
{
    qDebug().noquote() << "authStateChanges stream error: " + errorText(error);
    if (!m_state.isDemoMode && !demoActive() && m_state.isLoading) {
        m_authResolved = true;
        setState(AuthState::signedOut());
    }
}

QCoro::Task<> FirebaseAuthNotifier::runFirstCheck()
{
    m_firstCheck.reset();
    if (m_state.isDemoMode || demoActive() || !m_state.isLoading || m_hasLiveUser || m_authResolved
        || m_suppressAuthEvents || desktopHandoffRunning())
        co_return;
    m_authResolved = true;
    std::exception_ptr failure;
    try {
        if (const IdentityService::MaybeUser user = m_identity->currentUser())
            co_await loadUserProfile(*user);
        else
            setState(AuthState::signedOut());
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        qDebug().noquote() << "Auth timeout handler error: " + errorText(failure);
        setState(AuthState::signedOut());
    }
}

void FirebaseAuthNotifier::runLastCheck()
{
    m_lastCheck.reset();
    if (m_state.isDemoMode || demoActive() || !m_state.isLoading || m_suppressAuthEvents || desktopHandoffRunning())
        return;
    setState(AuthState::signedOut());
}

bool FirebaseAuthNotifier::desktopHandoffRunning() const
{
    // Its loading is the browser's sign-in, not a start that never resolved: it ends by itself.
    return m_desktopHandoff != nullptr || m_state.desktopLoginUrl.has_value();
}

void FirebaseAuthNotifier::setError(const QString& message)
{
    setState(m_state.copyWith({.error = message}));
}

void FirebaseAuthNotifier::clearError()
{
    setState(m_state.copyWith());
}

bool FirebaseAuthNotifier::isTransientPhoneOnlyAuth(const IdentityUser& user)
{
    if (!user.email.trimmed().isEmpty())
        return false;
    QStringList providers;
    for (const QString& id : user.providerIds)
        if (!id.trimmed().isEmpty())
            providers << id.trimmed();
    if (providers.isEmpty())
        return false;
    for (const QString& id : providers)
        if (id != QLatin1String("phone") && id != QLatin1String("firebase"))
            return false;
    return true;
}

// ---- profile loading ----------------------------------------------------------------------

QCoro::Task<> FirebaseAuthNotifier::loadUserProfile(const IdentityUser& user)
{
    return m_profileLoad.run([this, user] { return loadProfileNow(user); });
}

AuthState FirebaseAuthNotifier::errorState(const IdentityUser& user) const
{
    AuthState state = signedInState(user, std::nullopt);
    state.error = QStringLiteral("Failed to load user profile");
    return state;
}

QCoro::Task<bool> FirebaseAuthNotifier::hasMembership(Database db, IdentityUser user)
{
    // A lookup that fails cannot rule membership out: a team member must never be taken for a
    // new owner because a read failed, so the check is tried again before giving up.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (attempt > 0)
            co_await delay(membershipRetryDelay, m_core.clock);
        bool failed = false;
        Clock& clock = m_core.clock;
        const QString unanswered = QStringLiteral("The store memberships did not answer within %1 seconds")
                                       .arg(membershipQueryLimit.count());
        try {
            const Query entriesQuery = db.collection(QStringLiteral("user_hotels/%1/hotels").arg(user.uid)).limit(1);
            const QuerySnapshot entries = co_await within(entriesQuery.get(), membershipQueryLimit, clock, unanswered);
            if (!entries.isEmpty())
                co_return true;
        } catch (const std::exception& error) {
            qDebug().noquote() << "Store list lookup failed: " + errorText(std::current_exception());
            failed = true;
        }
        if (!user.email.isEmpty()) {
            try {
                const Query invitesQuery = db.collection(QStringLiteral("pending_member_invites"))
                                               .where(QStringLiteral("email"), FilterOperator::IsEqualTo, user.email)
                                               .limit(1);
                const QuerySnapshot invites =
                    co_await within(invitesQuery.get(), membershipQueryLimit, clock, unanswered);
                if (!invites.isEmpty())
                    co_return true;
            } catch (const std::exception& error) {
                qDebug().noquote() << "Invitation lookup failed: " + errorText(std::current_exception());
                failed = true;
            }
        }
        if (!failed)
            co_return false;
    }
    throw std::runtime_error("Could not check the account's store memberships");
}

QCoro::Task<> FirebaseAuthNotifier::loadProfileNow(IdentityUser user)
{
    const QString uid = user.uid;
    const bool emailVerified = emailVerifiedOf(user);
    // Only an owner's own profile names the store's payee; any other session pays the default.
    m_core.remoteConfig->storeUpiId.clear();
    std::exception_ptr failure;
    try {
        const Database db = database();
        const DocumentSnapshot doc =
            co_await withTimeout(db.doc(QStringLiteral("users/") + uid).get(), profileReadLimit, m_core.clock);
        const QString phone = user.phoneNumber;
        const bool phoneVerified = !phone.isEmpty();

        if (doc.exists()) {
            const QVariantMap data = doc.data().value_or(QVariantMap());
            syncLoginVerification();
            if (textOf(data, QStringLiteral("ownerUid")).isEmpty()) {
                bool ownsStore = false;
                try {
                    const QuerySnapshot owned = co_await db.collection(QStringLiteral("user_hotels/%1/hotels").arg(uid))
                                                    .where(QStringLiteral("role"), FilterOperator::IsEqualTo, QStringLiteral("owner"))
                                                    .limit(1).get();
                    ownsStore = !owned.isEmpty();
                } catch (const std::exception&) {
                }
                if (!ownsStore) {
                    // A leftover store document: served as a member, nothing written.
                    UserModel ghost;
                    ghost.id = uid;
                    ghost.ownerName = !user.displayName.isEmpty() ? user.displayName : textOf(data, QStringLiteral("ownerName"));
                    ghost.phone = phone;
                    ghost.email = user.email;
                    ghost.phoneVerified = phoneVerified;
                    ghost.emailVerified = user.emailVerified;
                    ghost.phoneVerifiedAt = optionalTimestamp(data, QStringLiteral("phoneVerifiedAt"));
                    ghost.createdAt = optionalTimestamp(data, QStringLiteral("createdAt")).value_or(m_core.clock.now());
                    AuthState state = signedInState(user, ghost);
                    state.isShopSetupComplete = true;
                    state.isEmailVerified = emailVerified;
                    setState(std::move(state));
                    co_return;
                }
                const QVariantMap backfill{{QStringLiteral("ownerUid"), uid}};
                db.doc(QStringLiteral("users/") + uid).set(backfill, SetOptions::merged());
            }

            const QVariant setupFlag = data.value(QStringLiteral("isShopSetupComplete"));
            const bool skipped = m_core.storage.preferences()
                                 && m_core.storage.preferences()->boolean(QStringLiteral("shop_setup_skipped_") + uid).value_or(false);
            const bool setupComplete = (setupFlag.metaType() == QMetaType::fromType<bool>() && setupFlag.toBool())
                                       || !textOf(data, QStringLiteral("shopName")).trimmed().isEmpty() || skipped;

            UserModel owner;
            owner.id = uid;
            owner.shopName = textOf(data, QStringLiteral("shopName"));
            owner.ownerName = textOf(data, QStringLiteral("ownerName"));
            owner.phone = phone;
            owner.email = user.email;
            owner.address = optionalText(data, QStringLiteral("address"));
            owner.gstNumber = optionalText(data, QStringLiteral("gstNumber"));
            owner.shopLogoPath = optionalText(data, QStringLiteral("shopLogoPath"));
            owner.profileImagePath = optionalText(data, QStringLiteral("profileImagePath"));
            owner.upiId = optionalText(data, QStringLiteral("upiId"));
            owner.photoUrl = optionalText(data, QStringLiteral("photoUrl"));
            if (!owner.photoUrl && !user.photoUrl.isEmpty())
                owner.photoUrl = user.photoUrl;
            if (ReadResult<UserSettings> settings = UserSettings::fromMap(data.value(QStringLiteral("settings")).toMap()))
                owner.settings = settings.take();
            owner.phoneVerified = phoneVerified;
            owner.emailVerified = emailVerified;
            owner.phoneVerifiedAt = optionalTimestamp(data, QStringLiteral("phoneVerifiedAt"));
            owner.consentVersion = optionalText(data, QStringLiteral("consentVersion"));
            owner.createdAt = optionalTimestamp(data, QStringLiteral("createdAt")).value_or(m_core.clock.now());

            if (owner.upiId && !owner.upiId->isEmpty())
                m_core.remoteConfig->storeUpiId = *owner.upiId;
            AuthState state = signedInState(user, owner);
            state.isShopSetupComplete = setupComplete;
            state.requiresShopSetup = m_isNewRegistration && !setupComplete;
            state.isEmailVerified = emailVerified;
            setState(std::move(state));

            refreshCloudSettings(uid);
            if (m_services.registerPushToken)
                m_services.registerPushToken(uid);
            if (m_services.startNotifications)
                m_services.startNotifications(uid);
            co_return;
        }

        UserModel minimal;
        minimal.id = uid;
        minimal.ownerName = user.displayName;
        minimal.email = user.email;
        minimal.emailVerified = emailVerified;
        minimal.createdAt = m_core.clock.now();

        const bool member = co_await hasMembership(db, user);
        if (member) {

            AuthState state = signedInState(user, minimal);
            state.isShopSetupComplete = true;
            state.isEmailVerified = emailVerified;
            setState(std::move(state));
            co_return;
        }

        const QVariantMap starting{{QStringLiteral("shopName"), QString()},
                                   {QStringLiteral("ownerName"), user.displayName},
                                   {QStringLiteral("email"), user.email},
                                   {QStringLiteral("phone"), QString()},
                                   {QStringLiteral("appType"), QStringLiteral("hotels")},
                                   {QStringLiteral("isShopSetupComplete"), false},
                                   {QStringLiteral("emailVerified"), user.emailVerified},
                                   {QStringLiteral("phoneVerified"), false},
                                   {QStringLiteral("ownerUid"), uid},
                                   {QStringLiteral("createdAt"), AppFieldValue::serverTimestamp(db)}};
        // The store must take the new owner's profile before the session goes on.
        const QString unconfirmed = QStringLiteral("The store did not confirm the new profile within %1 seconds")
                                        .arg(newOwnerWriteLimit.count());
        QCoro::Task<> write = db.doc(QStringLiteral("users/") + uid).set(starting, SetOptions::merged());
        co_await within(std::move(write), newOwnerWriteLimit, m_core.clock, unconfirmed);
        AuthState state = signedInState(user, minimal);
        state.requiresShopSetup = m_isNewRegistration;
        state.isEmailVerified = emailVerified;
        setState(std::move(state));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        qDebug().noquote() << "Error loading user profile: " + errorText(failure);
        setState(errorState(user));
    }
}

QCoro::Task<> FirebaseAuthNotifier::syncLoginVerification()
{
    try {
        co_await withTimeout(m_core.functions.call(CloudFunctions::syncAccountVerification),
                             verificationSyncLimit, m_core.clock);
    } catch (const std::exception& error) {
        qDebug().noquote() << "Could not sync login verification: " + errorText(std::current_exception());
    }
}

QCoro::Task<> FirebaseAuthNotifier::refreshCloudSettings(QString uid)
{
    QPointer<FirebaseAuthNotifier> self(this);
    auto current = [self, uid] {
        return self && !self->m_state.isDemoMode && self->m_state.isLoggedIn && self->m_state.firebaseUser
               && self->m_state.firebaseUser->uid == uid;
    };
    try {
        co_await m_core.storage.loadAllSettingsFromCloud(current);
    } catch (const std::exception& error) {
        qDebug().noquote() << "Could not load login cloud settings: " + errorText(std::current_exception());
    }
}

QCoro::Task<bool> FirebaseAuthNotifier::refreshVerificationStatus()
{
    if (!m_identity || !m_identity->currentUser())
        throw IdentityError(QStringLiteral("Please sign in again"));
    const IdentityUser reloaded = co_await m_identity->reload();
    if (!m_identity->currentUser())
        throw IdentityError(QStringLiteral("Please sign in again"));
    co_await m_identity->idToken(true);
    const QVariantMap answer = co_await m_core.functions.call(CloudFunctions::syncAccountVerification);
    const bool verified = answer.value(QStringLiteral("emailVerified")).toBool();
    AuthState::Changes changes{.firebaseUser = std::optional<IdentityUser>(reloaded), .isEmailVerified = verified};
    if (m_state.user) {
        UserModel::Changes verification;
        // An account without a verified number answers an empty one: the profile keeps its own.
        const QString phone = answer.value(QStringLiteral("phone")).toString();
        if (!phone.isEmpty())
            verification.phone = phone;
        verification.phoneVerified = answer.value(QStringLiteral("phoneVerified")).toBool();
        verification.emailVerified = verified;
        const UserModel profile = m_state.user->copyWith(verification, m_core.clock);
        changes.user = std::optional<UserModel>(profile);
    }
    setState(m_state.copyWith(changes));
    co_return verified;
}

// ---- sign-in and sign-out -----------------------------------------------------------------

QCoro::Task<> FirebaseAuthNotifier::signOut()
{
    const IdentityService::MaybeUser user = m_identity ? m_identity->currentUser() : std::nullopt;
    const std::optional<QString> uid = user ? std::optional<QString>(user->uid) : std::nullopt;
    const bool wasDemo = m_state.isDemoMode;
    co_await prepareLiveAuthentication();
    if (wasDemo)
        co_return;
    m_signOutRequested = true;
    m_hasLiveUser = false;
    m_authResolved = false;
    m_forceProfileReload = false;
    setChosenStore(std::nullopt);
    setState(AuthState::signedOut());

    std::exception_ptr failure;
    try {
        try {
            if (!m_services.googleSignOut)
                throw std::runtime_error("Google sign-in has no handler on this desktop");
            co_await m_services.googleSignOut();
        } catch (const std::exception& error) {
            qDebug().noquote() << "Google sign-out failed (non-fatal): " + errorText(std::current_exception());
        }
        if (m_identity)
            co_await m_identity->signOut();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        qDebug().noquote() << "Error signing out: " + errorText(failure);
        setState(AuthState::signedOut());
        co_return;
    }
    if (uid && m_services.removePushToken) {
        try {
            co_await withTimeout(m_services.removePushToken(*uid), pushTokenRemovalLimit, m_core.clock);
        } catch (const std::exception& error) {
            qDebug().noquote() << "FCM cleanup skipped: " + errorText(std::current_exception());
        }
    }
    if (m_services.stopNotifications)
        m_services.stopNotifications();
    try {
        co_await m_core.storage.clearUserLocalSettings();
    } catch (const std::exception& error) {
        qDebug().noquote() << "Sign-out: clearUserLocalSettings failed: " + errorText(std::current_exception());
    }
}

// ---- the demo restaurant ------------------------------------------------------------------

void FirebaseAuthNotifier::setChosenStore(const std::optional<QString>& storeId)
{
    m_core.activeStore.setChosenStoreId(storeId);
    m_core.providers.refreshKeys();
}

void FirebaseAuthNotifier::setCurrentHotelId(const QString& storeId)
{
    CurrentHotelIdProvider::set(m_core.providers, storeId);
}

QCoro::Task<> FirebaseAuthNotifier::startDemoModeForHotelSelection()
{
    if (m_state.isDemoMode)
        co_return;
    setState(m_state.copyWith({.isLoading = true}));
    co_await m_core.storage.clearDemoData();
    std::exception_ptr failure;
    try {
        if (demoActive())
            co_await m_core.demoData.clearDemoData();
        m_core.database.beginDemo();
        // The store list shows while the seed builds; "Open" then mostly finds it built.
        m_core.demoData.prepareSeed();
        const Timestamp now = m_core.clock.now();
        ReadResult<UserModel> owner = UserModel::fromFirestore(
            QString::fromLatin1(demoStoreId), RestaurantDemoSeed::ownerProfile(now), m_core.clock);
        if (!owner)
            throw std::runtime_error(owner.error().toStdString());
        activateDemoMode(owner.value());
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    qDebug().noquote() << "Demo initialization failed: " + errorText(failure);
    if (demoActive())
        co_await m_core.demoData.clearDemoData();
    setState(m_state.copyWith({.error = QStringLiteral("Could not load the demo: ") + errorText(failure),
                               .isLoading = false}));
}

void FirebaseAuthNotifier::activateDemoMode(const UserModel& owner)
{
    setCurrentHotelId(QString::fromLatin1(demoStoreId));
    setChosenStore(QString::fromLatin1(demoStoreId));
    m_core.providers.advanceDemoGeneration();
    AuthState state;
    state.status = AuthStatus::authenticated;
    state.user = owner;
    state.isLoggedIn = true;
    state.isShopSetupComplete = true;
    state.isEmailVerified = true;
    state.isDemoMode = true;
    setState(std::move(state));
}

QCoro::Task<> FirebaseAuthNotifier::exitDemoMode()
{
    co_await m_core.storage.clearDemoData();
    co_await m_core.demoData.clearDemoData();
    setChosenStore(std::nullopt);
    setCurrentHotelId(QString());
    m_hasLiveUser = false;
    m_authResolved = false;
    m_forceProfileReload = false;
    m_signOutRequested = false;
    setState(AuthState::signedOut());
    m_core.providers.advanceDemoGeneration();
}

QCoro::Task<UserModel> FirebaseAuthNotifier::loadDemoOwner()
{
    const DocumentSnapshot doc = co_await database().doc(QStringLiteral("users/") + QLatin1String(demoStoreId)).get();
    if (!doc.exists())
        throw std::runtime_error("The demo restaurant profile was not seeded.");
    ReadResult<UserModel> owner = UserModel::fromFirestore(doc.id(), *doc.data(), m_core.clock);
    if (!owner)
        throw std::runtime_error(owner.error().toStdString());
    co_return owner.take();
}

QCoro::Task<> FirebaseAuthNotifier::resetDemoMode()
{
    if (!m_state.isDemoMode)
        co_return;
    co_await m_core.storage.clearDemoData();
    co_await m_core.demoData.clearDemoData();
    std::exception_ptr failure;
    try {
        co_await m_core.demoData.loadDemoData();
        const UserModel owner = co_await loadDemoOwner();
        setState(m_state.copyWith({.user = std::optional<UserModel>(owner)}));
        m_core.providers.advanceDemoGeneration();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    qDebug().noquote() << "Demo reset failed: " + errorText(failure);
    co_await m_core.demoData.clearDemoData();
    setChosenStore(std::nullopt);
    setCurrentHotelId(QString());
    AuthState state = AuthState::signedOut();
    state.error = QStringLiteral("Could not reset demo: ") + errorText(failure);
    setState(std::move(state));
    m_core.providers.advanceDemoGeneration();
    std::rethrow_exception(failure);
}

QCoro::Task<> FirebaseAuthNotifier::prepareLiveAuthentication()
{
    if (m_state.isDemoMode || demoActive())
        co_await exitDemoMode();
}

QCoro::Task<> FirebaseAuthNotifier::prepareSignIn(bool registration)
{
    co_await prepareLiveAuthentication();
    m_isNewRegistration = registration;
    if (KeyValueStore* preferences = m_core.storage.preferences())
        co_await preferences->remove(QStringLiteral("google_registration_redirect"));
}
