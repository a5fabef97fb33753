/*
 * Backs the store list screen: it repairs and watches the user's list, turns it into a status and
 * texts for display, and carries out the user's actions. attach gets the provider handles, and
 * their change signals drive updateStatus, checkSignInRedirect and the changed signal. Opening,
 * status changes and creation go through run, with a callback for success and one for failure. The
 * start steps, the automatic open and the logout are coroutines connected straight to the model.
 * m_opening and the creation provider's value each act as a lock against a second action of the
 * same kind.
 */
#include "features/hotels/screens/hotel_selector_screen_model.h"

#include "core/modules/service_set.h"
#include "core/data/active_store_manager.h"
#include "core/data/offline_storage_service.h"
#include "core/async/with_timeout.h"
#include "core/data/current_hotel_id_provider.h"
#include "core/platform/key_value_store.h"
#include "features/auth/providers/auth_providers.h"
#include "features/auth/providers/firebase_auth_notifier.h"
#include "features/hotels/providers/hotel_providers.h"
#include "features/hotels/services/hotel_opener.h"
#include "features/hotels/services/hotel_service.h"
#include "core/utils/error_text.h"
#include "core/providers/provider_scope.h"
#include "core/utils/clock.h"

#include <QDebug>
#include <QTimer>
#include <coroutine>

namespace {

using namespace std::chrono_literals;

// The first list a stream delivers.
class FirstList
{
public:
    // Listening starts in the constructor, so the stream may deliver before anyone awaits. In that
    // case the result waits in the state and await_ready lets the coroutine go on without
    // suspending.
    explicit FirstList(const SnapshotStream<QList<HotelInfo>>& stream) : m_state(std::make_shared<State>())
    {
        // The callbacks hold the state weakly, so one that comes after the awaiter is gone finds
        // no state and does nothing.
        std::weak_ptr<State> weak = m_state;
        m_state->subscription = stream.listen(
            nullptr, [weak](const QList<HotelInfo>& list) {
                // Whichever comes first, a list or an error, settles the wait and later deliveries
                // are ignored. The locked pointer also keeps the state alive while wake resumes a
                // coroutine that may destroy the awaiter.
                if (auto state = weak.lock(); state && !state->value && !state->error) {
                    state->value = list;
                    state->wake();
                }
            },
            [weak](std::exception_ptr error) {
                if (auto state = weak.lock(); state && !state->value && !state->error) {
                    state->error = error;
                    state->wake();
                }
            });
    }

    bool await_ready() const { return m_state->value || m_state->error; }
    void await_suspend(std::coroutine_handle<> handle) { m_state->waiting = handle; }
    QList<HotelInfo> await_resume()
    {
        // Cancelled here as well as in wake, because a delivery during listen runs wake before the
        // subscription has been stored in the state.
        m_state->subscription.cancel();
        if (m_state->error)
            std::rethrow_exception(m_state->error);
        return *m_state->value;
    }

private:
    // Shared by the awaiter and the stream callbacks. At most one of value and error is ever set,
    // and waiting is null until the coroutine has suspended.
    struct State
    {
        std::optional<QList<HotelInfo>> value;
        std::exception_ptr error;
        std::coroutine_handle<> waiting;
        StreamSubscription subscription;
        void wake()
        {
            subscription.cancel();
            // The handle is cleared before the resume, so it cannot be resumed twice. It is null
            // when the result arrived before the suspension, and then there is nobody to wake.
            if (auto handle = std::exchange(waiting, nullptr))
                handle.resume();
        }
    };
    std::shared_ptr<State> m_state;
};

// Takes the stream by value so that it lives in the coroutine frame for the whole wait, beyond the
// caller's temporary.
QCoro::Task<QList<HotelInfo>> firstList(SnapshotStream<QList<HotelInfo>> stream)
{
    co_return co_await FirstList(stream);
}

// The repair steps in order; only the first passes failures on, which skips the rest.
QCoro::Task<> runRepairs(const HotelService& hotels)
{
    try {
        co_await hotels.ensureDefaultHotel();
        co_await hotels.recoverOwnedHotels();
        co_await hotels.resolvePendingInvites();
        co_await hotels.pruneInvalidHotels();
    } catch (const std::exception& error) {
        // The failure ends here and the coroutine still finishes normally, so runStartSteps goes
        // on to mark the default step done and the screen does not stay loading because of a
        // failed repair.
        qWarning().noquote() << "⚠️ ensureDefaultHotel error: " + errorText(std::current_exception());
    }
}

// The one active store of a fresh list, when there is exactly one within 10 seconds.
QCoro::Task<std::optional<HotelInfo>> onlyActiveStore(const HotelService& hotels, Clock& clock)
{
    try {
        // Reads a new stream from the service, not the watched provider, so the choice rests on a
        // list asked for after the repairs. A timeout arrives as an exception and ends in the
        // empty answer below.
        const QList<HotelInfo> list = co_await withTimeout(firstList(hotels.hotelsStream()), 10s, clock);
        QList<HotelInfo> active;
        for (const HotelInfo& entry : list)
            if (entry.isActive())
                active.append(entry);
        // With three stores of which one is active, that one is returned. With two active, or
        // none, the user has to choose.
        if (active.size() == 1)
            co_return active.first();
    } catch (const std::exception&) {
    }
    co_return std::nullopt;
}

// Undoes the store choice that HotelOpener::open makes, in memory and in the preferences, and only
// then signs out, so the choice is cleared while the user is still signed in.
QCoro::Task<> logoutFlow(const ServiceSet& services)
{
    CurrentHotelIdProvider::set(services.get<ProviderScope>(), QString());
    services.get<ActiveStoreManager>().setChosenStoreId(std::nullopt);
    services.get<ProviderScope>().refreshKeys();
    // This is the key HotelOpener::open writes. The removal is awaited before the sign-out, and
    // skipped when the preferences are absent or not open.
    if (KeyValueStore* preferences = services.get<OfflineStorageService>().preferences(); preferences && preferences->isOpen())
        co_await preferences->remove(QStringLiteral("last_hotel_id"));
    co_await services.get<FirebaseAuthNotifier>().signOut();
}

}

// Without services the getters give empty or default answers and the actions do nothing. The work
// begins once attach gets a service set.
HotelSelectorScreenModel::HotelSelectorScreenModel(QObject* parent) : ScreenModel(parent) {}

HotelSelectorScreenModel::HotelSelectorScreenModel(const ServiceSet& services, bool autoOpen, QObject* parent)
    : ScreenModel(parent), m_autoOpen(autoOpen)
{
    attachTo(&services);
}

HotelSelectorScreenModel::~HotelSelectorScreenModel() = default;

void HotelSelectorScreenModel::setAutoOpen(bool autoOpen)
{
    // The flag is read when the repairs finish, so setting it before then still takes effect. A
    // later change only notifies and opens no store.
    if (m_autoOpen == autoOpen)
        return;
    m_autoOpen = autoOpen;
    emit changed();
}

// Gets the provider handles, connects their signals and then starts the work. A null service set
// is ignored and leaves the present handles in place.
void HotelSelectorScreenModel::attach(const ServiceSet* services)
{
    if (!services)
        return;
    m_services = services;
    m_visible = services->get<ProviderScope>().watch<VisibleHotelsProvider>();
    m_creation = services->get<ProviderScope>().watch<RestaurantCreationProvider>();
    m_auth = services->get<ProviderScope>().watch<AuthNotifierProvider>();
    connect(m_visible.get(), &ProviderBase::changed, this, [this] {
        // The status is set before changed goes out, so whoever reacts to the signal reads a
        // status that fits the new list.
        updateStatus();
        emit changed();
    });
    connect(m_creation.get(), &ProviderBase::changed, this, &HotelSelectorScreenModel::changed);
    connect(m_auth.get(), &ProviderBase::changed, this, [this] {
        emit changed();
        checkSignInRedirect();
    });
    // Goes before updateStatus because in a demo, or without a user, it marks the default step
    // done at once and the status depends on that flag.
    runStartSteps();
    updateStatus();
    checkSignInRedirect();
}

// Runs once per model: m_started keeps a second attach from repeating the repairs. The repairs run
// in the background, and their continuation marks the step done and may start the automatic open.
void HotelSelectorScreenModel::runStartSteps()
{
    if (m_started || !m_services)
        return;
    m_started = true;
    const ServiceSet& services = *m_services;
    const IdentityService* identity = services.get<FirebaseAuthNotifier>().identity();
    // The repairs need a signed-in user. In a demo or without one the step counts as done straight
    // away, and the return also skips the automatic open.
    if (isDemo() || !identity || !identity->currentUser()) {
        m_defaultStepDone = true;
        updateStatus();
        emit changed();
        return;
    }
    // The model is the context of the connection, so the continuation is dropped if the model is
    // destroyed first.
    QCoro::connect(runRepairs(services.get<const HotelService>()), this, [this] {
        m_defaultStepDone = true;
        updateStatus();
        emit changed();
        // The service set is held by a guarded pointer and may have gone during the repairs, so it
        // is tested again before use.
        if (!m_autoOpen || !m_services)
            return;
        QCoro::connect(onlyActiveStore(m_services->get<const HotelService>(), m_services->get<Clock>()), this,
                       [this](const std::optional<HotelInfo>& only) {
                           if (only)
                               openStore(*only);
                       });
    });
}

// Sends the user to the login screen at most once per model. It waits until the sign-in state has
// stopped loading, and leaves a demo or a current identity user alone.
void HotelSelectorScreenModel::checkSignInRedirect()
{
    if (!m_services || m_redirectScheduled)
        return;
    const AuthState& state = m_services->get<FirebaseAuthNotifier>().state();
    const IdentityService* identity = m_services->get<FirebaseAuthNotifier>().identity();
    if (state.isLoading || state.isDemoMode || (identity && identity->currentUser()))
        return;
    m_redirectScheduled = true;
    // The zero timer puts the signal off to the event loop, after attach has returned, so the
    // screen can connect to it first. The timer is dropped if the model is destroyed.
    QTimer::singleShot(0, this, [this] { emit navigate(QStringLiteral("/login")); });
}

// The order of the tests decides. Loading comes before the error, so a reload hides an old
// failure, and the error comes before the value, so a failure wins over a list that is still held.
// Until the default step is done, a failure without a list also shows as loading, while a list
// that has already arrived is shown without waiting for the repairs.
void HotelSelectorScreenModel::updateStatus()
{
    if (!m_visible || (!m_defaultStepDone && !m_visible->hasValue()) || m_visible->isLoading())
        setStatus(Status::Loading);
    else if (m_visible->hasError())
        setStatus(Status::Failed, QStringLiteral("Error: ") + m_visible->errorText());
    else if (!m_visible->hasValue())
        setStatus(Status::Loading);
    else
        setStatus(m_visible->value().isEmpty() ? Status::Empty : Status::Ready);
}

// Wraps the entries as variants for QML, active or not. The list is empty until the provider has a
// value.
QVariantList HotelSelectorScreenModel::hotels() const
{
    QVariantList out;
    if (m_visible && m_visible->hasValue())
        for (const HotelInfo& entry : m_visible->value())
            out.append(QVariant::fromValue(entry));
    return out;
}

// Returns a copy of the entry, so callers can keep using it after the provider has replaced its
// list.
std::optional<HotelInfo> HotelSelectorScreenModel::listed(const QString& storeId) const
{
    if (m_visible && m_visible->hasValue())
        for (const HotelInfo& entry : m_visible->value())
            if (entry.id == storeId)
                return entry;
    return std::nullopt;
}

// One owned entry is enough. During a reload or after a failure the answer is false even if an
// older list is held, and the title, subtitle and create button follow it.
bool HotelSelectorScreenModel::ownsStore() const
{
    if (!m_visible || !m_visible->hasValue() || m_visible->isLoading() || m_visible->hasError())
        return false;
    const QList<HotelInfo>& list = m_visible->value();
    return std::any_of(list.begin(), list.end(), [](const HotelInfo& entry) { return entry.isOwner(); });
}

QString HotelSelectorScreenModel::title() const
{
    return ownsStore() ? QStringLiteral("My Hotels") : QStringLiteral("Accessible Hotels");
}

QString HotelSelectorScreenModel::subtitle() const
{
    return ownsStore() ? QStringLiteral("Select a restaurant to manage or create a new one")
                       : QStringLiteral("Hotels you have been given access to");
}

// Takes the first name that is not empty: the identity's display name, then the profile's owner
// name, then its shop name. An empty display name therefore falls through to the profile.
QString HotelSelectorScreenModel::ownerName() const
{
    if (!m_services)
        return {};
    const AuthState& state = m_services->get<FirebaseAuthNotifier>().state();
    const IdentityService* identity = m_services->get<FirebaseAuthNotifier>().identity();
    const IdentityService::MaybeUser user = identity ? identity->currentUser() : std::nullopt;
    if (user && !user->displayName.isEmpty())
        return user->displayName;
    if (state.user && !state.user->ownerName.isEmpty())
        return state.user->ownerName;
    if (state.user && !state.user->shopName.isEmpty())
        return state.user->shopName;
    return {};
}

// The name "hill cafe" gives "H", and no name at all gives "U".
QString HotelSelectorScreenModel::avatarLetter() const
{
    const QString name = ownerName();
    return name.isEmpty() ? QStringLiteral("U") : name.left(1).toUpper();
}

// The identity's address comes first. The profile's is used when there is no identity user or that
// user's address is empty.
QString HotelSelectorScreenModel::email() const
{
    if (!m_services)
        return {};
    const IdentityService* identity = m_services->get<FirebaseAuthNotifier>().identity();
    const IdentityService::MaybeUser user = identity ? identity->currentUser() : std::nullopt;
    if (user && !user->email.isEmpty())
        return user->email;
    const AuthState& state = m_services->get<FirebaseAuthNotifier>().state();
    return state.user ? state.user->email.value_or(QString()) : QString();
}

bool HotelSelectorScreenModel::isDemo() const
{
    return m_services && m_services->get<FirebaseAuthNotifier>().state().isDemoMode;
}

bool HotelSelectorScreenModel::showCreateButton() const
{
    return ownsStore() && !isDemo();
}

// Empty while no creation runs, which is also what createHotel tests before it starts one.
QString HotelSelectorScreenModel::creatingName() const
{
    return m_creation ? m_creation->value() : QString();
}

// An id that is not in the present list is ignored.
void HotelSelectorScreenModel::openHotel(const QString& storeId)
{
    if (const std::optional<HotelInfo> entry = listed(storeId))
        openStore(*entry);
}

void HotelSelectorScreenModel::openStore(const HotelInfo& store)
{
    // A non-empty m_opening means an open is under way, so a second tap, or the automatic open
    // meeting a tap, is dropped until the first one ends.
    if (!m_opening.isEmpty() || !m_services)
        return;
    m_opening = store.id;
    emit changed();
    // Both callbacks hold a copy of this lambda, since they run after openStore has returned. Each
    // calls it first, so the lock is released whatever the outcome.
    const auto opened = [this] {
        m_opening.clear();
        emit changed();
    };
    run(
        HotelOpener::open(*m_services, store),
        [this, opened](const HotelOpener::Outcome& outcome) {
            opened();
            // A route takes precedence over a message. An outcome with neither only releases the
            // lock.
            if (!outcome.route.isEmpty())
                emit navigate(outcome.route);
            else if (!outcome.message.isEmpty())
                say(outcome.message, SnackBarTone::standard, outcome.messageMs);
        },
        [opened](const QString& error) {
            opened();
            qWarning().noquote() << "Opening the store failed: " + error;
        });
}

void HotelSelectorScreenModel::toggleHotelStatus(const QString& storeId)
{
    // The next status is worked out from the listed entry, so a store that is not listed cannot be
    // toggled.
    const std::optional<HotelInfo> entry = listed(storeId);
    if (!entry || !m_services)
        return;
    const QString next = entry->isActive() ? QStringLiteral("suspended") : QStringLiteral("active");
    setStatusOf(storeId, next);
}

// Unlike the toggle, this does not look at the list, so it also works for an id that is not
// listed.
void HotelSelectorScreenModel::setHotelActive(const QString& storeId)
{
    if (!m_services)
        return;
    setStatusOf(storeId, QStringLiteral("active"));
}

// Uses m_services without a test, so callers must have checked it, as both do. Success shows no
// message; only a failure is reported.
void HotelSelectorScreenModel::setStatusOf(const QString& storeId, const QString& status)
{
    run(m_services->get<const HotelService>().setHotelStatus(storeId, status), [] {}, [this](const QString& failure) {
        say(QStringLiteral("Failed to update status: ") + failure, SnackBarTone::standard, 0);
    });
}

void HotelSelectorScreenModel::createHotel(const QString& name)
{
    const QString trimmed = name.trimmed();
    // Trimming first makes a name of blanks count as empty. A creation already under way refuses a
    // second one without a message.
    if (trimmed.isEmpty() || !m_creation || !m_creation->value().isEmpty())
        return;
    run(
        m_creation->create(trimmed),
        [this](const HotelInfo& created) {
            say(QStringLiteral("Restaurant \"%1\" created").arg(created.name), SnackBarTone::standard, 0);
        },
        [this](const QString& error) {
            const QString readable = readableError(error);
            // A text such as "Exception:" with nothing after it reads as empty, and the general
            // sentence then stands in for it.
            emit createFailed(readable.isEmpty() ? QStringLiteral("Something went wrong. Please try again.") : readable);
        });
}

void HotelSelectorScreenModel::logout()
{
    // Nothing begun for the user leaving navigates or reports after this.
    resetRuns();
    // Connected directly, not through run, and started after resetRuns, so the reset does not
    // touch it.
    if (m_services)
        QCoro::connect(logoutFlow(*m_services), this, [] {});
}

// The bracket rule goes first and uses the last bracket: "Exception: [a/b] No access" gives "No
// access". A text that ends with the bracket has no message after it, so it goes on to the prefix
// test and is otherwise returned whole, trimmed.
QString HotelSelectorScreenModel::readableError(const QString& text)
{
    const QString trimmed = text.trimmed();
    const qsizetype bracket = trimmed.lastIndexOf(QLatin1Char(']'));
    if (bracket >= 0 && bracket + 1 < trimmed.size())
        return trimmed.mid(bracket + 1).trimmed();
    if (trimmed.startsWith(QLatin1String("Exception:")))
        return trimmed.mid(int(qstrlen("Exception:"))).trimmed();
    return trimmed;
}

// Case does not matter, so "Manager" gives #2196F3. An unknown or empty role gets the last colour.
QString HotelSelectorScreenModel::roleColor(const QString& role)
{
    const QString key = role.toLower();
    if (key == QLatin1String("owner"))
        return QStringLiteral("#FF8F00");
    if (key == QLatin1String("manager"))
        return QStringLiteral("#2196F3");
    if (key == QLatin1String("accountant"))
        return QStringLiteral("#009688");
    if (key == QLatin1String("cashier"))
        return QStringLiteral("#4CAF50");
    if (key == QLatin1String("staff"))
        return QStringLiteral("#9E9E9E");
    return QStringLiteral("#9C27B0");
}
