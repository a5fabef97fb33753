#pragma once
#include "core/async/single_flight.h"
#include "core/data/db/snapshot_stream.h"
#include "core/data/signed_in_user_source.h"
#include "features/auth/models/auth_state.h"
#include "features/auth/services/demo_session.h"
#include "features/auth/services/identity_rest_client.h"

#include <QObject>
#include <QPointer>
#include <chrono>
#include <functional>
#include <memory>

class ActiveStoreManager;
class AppDatabase;
class Clock;
class ClockAlarm;
class CloudFunctionHelper;
class DemoDataService;
class KeyValueStore;
class OfflineStorageService;
class ProviderScope;
struct DeploymentSettings;
struct RemoteConfigState;
class ClockTimer;
class Completion;
class Database;
class HttpClient;

// What a registration states besides the account's e-mail, name and password.
struct AccountRegistration
{
    bool emailVerified = false;   // the caller verified the address by code first
    QString phone = {};           // stored as given
    QString phoneVerificationProof = {};   // accepted, not used
};

// Holds the one sign-in state for the whole run: follows the identity service, loads the
// signed-in user's profile and tells owners, members and new owners apart, enters and leaves
// the demo restaurant, and signs out. Operations never throw to a screen (demo reset aside):
// a failure leaves its message in the state's error.
class FirebaseAuthNotifier : public DemoSession, public SignedInUserSource
{
    Q_OBJECT
public:
    // The per-user services a session starts and stops; each may be left empty (the desktop
    // has no push messaging, and the notification listener joins the build later).
    struct SessionServices
    {
        std::function<void(const QString& uid)> registerPushToken;
        std::function<QCoro::Task<>(const QString& uid)> removePushToken;
        std::function<void(const QString& uid)> startNotifications;
        std::function<void()> stopNotifications;
        std::function<QCoro::Task<>()> googleSignOut;
    };

    // What the sign-in state reads and writes besides the identity service: the database and
    // the chosen store, the device's settings, the demo's data, the provider scope it rekeys,
    // the cloud functions and the values held for the run.
    struct CoreServices
    {
        Clock& clock;
        const DeploymentSettings& deployment;
        AppDatabase& database;
        ActiveStoreManager& activeStore;
        OfflineStorageService& storage;
        KeyValueStore& device;
        DemoDataService& demoData;
        ProviderScope& providers;
        const CloudFunctionHelper& functions;
        std::shared_ptr<RemoteConfigState> remoteConfig;
        // A session of the web app rather than the desktop's: no browser hand-off.
        bool webSession = false;
    };

    static constexpr std::chrono::seconds firstCheck{5};
    static constexpr std::chrono::seconds lastCheck{10};
    static constexpr std::chrono::seconds profileReadLimit{10};
    static constexpr std::chrono::seconds verificationSyncLimit{15};
    static constexpr std::chrono::seconds pushTokenRemovalLimit{5};
    static constexpr std::chrono::seconds membershipRetryDelay{2};
    // No step of a sign-in waits on the server for ever: past its limit it fails, saying what
    // did not answer.
    static constexpr std::chrono::seconds membershipQueryLimit{10};
    static constexpr std::chrono::seconds newOwnerWriteLimit{15};
    static constexpr std::chrono::seconds desktopPollInterval{3};
    static constexpr std::chrono::seconds desktopPollCallLimit{15};

    // The session stays resolving until start(). Without an identity service it is signed out
    // for the whole run; without an HTTP client e-mail sign-in, registration and password reset
    // fail as a lost connection does.
    FirebaseAuthNotifier(CoreServices core, IdentityService* identity, HttpClient* http = nullptr,
                         SessionServices services = {}, QObject* parent = nullptr);
    ~FirebaseAuthNotifier() override;

    // The services a feature built after the sign-in state brings, for the hooks still empty:
    // those the sign-in state was made with (a composition's, a test's) stay.
    void addSessionServices(const SessionServices& services);

    // Follows the identity service from now on; later calls do nothing. The start calls it once
    // the gates have passed and the settings store is open, so no profile load (nor its new-owner
    // write) runs under a gate screen.
    void start();

    const AuthState& state() const { return m_state; }
    // The identity service's user, asked afresh.
    std::optional<QString> signedInUid() const override;
    IdentityService* identity() const { return m_identity; }

    void setError(const QString& message);
    void clearError();
    QCoro::Task<> signOut();

    // E-mail sign-in and registration through the identity REST calls and the token exchange;
    // the outcome is left in the state, the result says whether the user ended up signed in.
    QCoro::Task<bool> signIn(QString email, QString password);
    QCoro::Task<bool> registerAccount(QString email, QString displayName, QString password,
                                      AccountRegistration options = {});
    // No operation of this edition records a credential waiting to be linked.
    QCoro::Task<bool> completeLinkWithPassword(QString password);
    void cancelPendingLink();

    // The browser hand-off: a session on the server, the web app's bridge page opened with its
    // link code, and a poll every 3 seconds until the browser side is done or it expires.
    QCoro::Task<bool> signInDesktop(bool onboarding = false, bool registration = false);
    void cancelDesktopAuth();
    QCoro::Task<bool> signInWithGoogle(bool registration = false);
    // 32 bytes from the secure source as 64 lower-case hexadecimal digits.
    static QString newDesktopSessionSecret();
    // "<web app>/desktop-login?code=…&intent=register|login[&uid=…]", every value encoded.
    static QString desktopLoginAddress(const QString& webAppHost, const QString& linkCode, bool registration,
                                       const std::optional<QString>& onboardingUid);

    // Account checks that are not sign-ins.
    QCoro::Task<bool> sendPasswordResetEmail(QString email);
    QCoro::Task<bool> sendRegistrationOTP(QString email);
    QCoro::Task<bool> verifyRegistrationOTP(QString email, QString otp);
    QCoro::Task<bool> markEmailVerified();
    QCoro::Task<bool> updatePhoneVerified(QString phone);
    static QString normalizePhoneE164(const QString& phone);
    bool holdsEmailVerificationProof() const { return m_emailVerificationProof.has_value(); }

    // What the REST replies' messages become for the sign-in screens.
    static QString signInRefusal(const QString& message);
    static QString registrationRefusal(const QString& message);
    static QString passwordResetRefusal(const QString& message);

    bool isDemoMode() const override { return m_state.isDemoMode; }
    QCoro::Task<> startDemoModeForHotelSelection();
    QCoro::Task<> exitDemoMode() override;
    // Raises the failure of a reset.
    QCoro::Task<> resetDemoMode() override;

    // The owner's shop profile and account after sign-in.
    static constexpr std::chrono::seconds shopDetailsWriteLimit{8};
    static constexpr std::chrono::seconds imageWriteLimit{20};
    struct ShopSetup
    {
        QString shopName;
        QString ownerName;
        QString phone;                       // "+91" and the ten digits, or empty
        std::optional<QString> address;
        std::optional<QString> gstNumber;
    };
    // The first set-up through "completeHotelSetup", or a merge into the profile when it was done
    // before; the store-list entry named after the shop.
    QCoro::Task<bool> completeShopSetup(ShopSetup setup);
    // Only the fields given are written, into the document and the signed-in profile alike.
    struct ShopInfo
    {
        std::optional<QString> shopName, ownerName, phone, address, gstNumber, email, upiId, currency, timezone,
            receiptFooter;
        std::optional<bool> gstEnabled;
        std::optional<double> taxRate;
    };
    // How the store took a shop-details write: confirmed, still on its way after 8 seconds (the
    // database client sends it when it can), or refused (or nobody signed in).
    enum class ShopInfoSaved { saved, queued, refused };
    QCoro::Task<ShopInfoSaved> updateShopInfo(ShopInfo info);
    QCoro::Task<bool> updateProfileImage(QString url);
    QCoro::Task<bool> updateShopLogo(QString url);
    // The account, its store list and memberships removed on the server; nobody is signed in
    // afterwards and the chosen store is dropped.
    QCoro::Task<bool> deleteAccount();
    bool isShopSetupSkipped(const QString& uid) const;
    static QString shopSetupSkipKey(const QString& uid);
    // What the theme goes back to when the account is deleted.
    void setThemeReset(std::function<void()> reset) { m_themeReset = std::move(reset); }

    // Asks the server to sync the verification flags; true when the e-mail is verified.
    QCoro::Task<bool> refreshVerificationStatus();

    // A transient phone-only identity exists only while a phone number is verified.
    static bool isTransientPhoneOnlyAuth(const IdentityUser& user);

signals:
    void stateChanged();

private:
    void setState(AuthState state);
    void onIdentityEvent(const IdentityService::MaybeUser& user);
    void onIdentityError(std::exception_ptr error);
    QCoro::Task<> handleUser(IdentityUser user);
    QCoro::Task<> runFirstCheck();
    void runLastCheck();
    bool desktopHandoffRunning() const;
    bool demoActive() const;
    Database database() const;

    // Single flight: a caller that comes while a load runs waits for it and loads nothing.
    QCoro::Task<> loadUserProfile(const IdentityUser& user);
    QCoro::Task<> loadProfileNow(IdentityUser user);
    QCoro::Task<bool> hasMembership(Database database, IdentityUser user);
    QCoro::Task<> syncLoginVerification();
    QCoro::Task<> refreshCloudSettings(QString uid);
    AuthState errorState(const IdentityUser& user) const;

    void activateDemoMode(const UserModel& owner);
    QCoro::Task<UserModel> loadDemoOwner();
    QCoro::Task<> prepareLiveAuthentication();
    // Before a password or browser sign-in: out of the demo, the registration flag set and a
    // stale registration redirect dropped.
    QCoro::Task<> prepareSignIn(bool registration);
    void setChosenStore(const std::optional<QString>& storeId);
    void setCurrentHotelId(const QString& storeId);

    QCoro::Task<bool> signInWithRestApi(QString email, QString password);
    QCoro::Task<bool> registerWithRestApi(QString email, QString displayName, QString password, QString phone);
    // The custom token for a REST ID token, signed in on the identity client.
    QCoro::Task<IdentityUser> exchangeAndSignIn(QString idToken);
    QCoro::Task<> createUserFirestoreDoc(QString email, QString displayName, QString phone, QString uid);
    QCoro::Task<> signedInThroughRest(IdentityUser user);
    void failWith(const QString& message);

    struct DesktopHandoff;
    QCoro::Task<> pollDesktopHandoff(std::shared_ptr<DesktopHandoff> handoff);
    QCoro::Task<> finishDesktopHandoff(std::shared_ptr<DesktopHandoff> handoff, QVariantMap reply);
    void endDesktopHandoff(const std::shared_ptr<DesktopHandoff>& handoff, bool signedIn);

    CoreServices m_core;
    IdentityService* m_identity;
    SessionServices m_services;
    AuthState m_state = AuthState::starting();
    StreamSubscription m_subscription;
    std::unique_ptr<ClockAlarm> m_firstCheck;
    std::unique_ptr<ClockAlarm> m_lastCheck;
    SingleFlight<void> m_profileLoad;
    IdentityRestClient m_rest;
    std::optional<QString> m_emailVerificationProof;
    std::optional<QString> m_desktopSessionSecret;
    std::shared_ptr<DesktopHandoff> m_desktopHandoff;
    // Raised by every cancel: a hand-off whose start outlived one is dropped.
    quint64 m_desktopGeneration = 0;

    QCoro::Task<bool> saveProfileImage(QString field, QString value, bool useActiveStore);
    std::function<void()> m_themeReset;

    bool m_identityAvailable = false;
    bool m_started = false;
    bool m_authResolved = false;
    bool m_hasLiveUser = false;
    bool m_forceProfileReload = false;
    bool m_signOutRequested = false;
    bool m_suppressAuthEvents = false;
    bool m_isNewRegistration = false;
};
