/*
 * Drives the settings page: it decides whether the selected tab may be seen and changed, and keeps
 * an editable copy of the shop profile until it is saved. attach() comes first: it watches the
 * providers, fills the fields from the user's own profile and then overwrites them once per store
 * from the active store's. Provider changes come back as signals on which QML reads rights and
 * profile afresh. A save is checked twice, here against the watched rights and then by the guard,
 * before FirebaseAuthNotifier writes; the outcome goes to the snack bar.
 */
#include "features/settings/screens/settings_web_screen_model.h"

#include "core/async/timeout_error.h"
#include "core/async/with_timeout.h"
#include "core/data/active_store_manager.h"
#include "core/data/current_hotel_id_provider.h"
#include "core/modules/service_set.h"
#include "core/providers/provider_scope.h"
#include "core/services/connectivity/connectivity_service.h"
#include "core/utils/clock.h"
#include "core/utils/upi_links.h"
#include "domain/permissions/permission_action.h"
#include "features/auth/providers/firebase_auth_notifier.h"
#include "features/permissions/services/module_mutation_guard.h"
#include "features/permissions/services/module_permission_denied.h"
#include "features/permissions/services/permission_center.h"

#include <QTimer>

namespace {

// What a finished save tells the user. The tone defaults to success, so only failures name one.
struct SaveOutcome
{
    QString text;
    SnackBarTone tone = SnackBarTone::success;
};

// The guard first (Save writes the store profile from every tab), then the update within its limit.
QCoro::Task<SaveOutcome> saveShopInfo(const ModuleMutationGuard& guard, FirebaseAuthNotifier& auth,
                                      FirebaseAuthNotifier::ShopInfo info, bool offline, Clock& clock)
{
    try {
        co_await guard.requireAction(SettingsRoutes::settings(), PermissionAction::update);
    } catch (const ModulePermissionDenied& denied) {
        // A denial is an ordinary outcome with its own text, so it does not reach the caller's
        // error handler, which puts "Error saving settings: " in front.
        co_return SaveOutcome{denied.message(), SnackBarTone::error};
    }
    using Saved = FirebaseAuthNotifier::ShopInfoSaved;
    Saved saved = Saved::queued;
    try {
        // After saveLimit, 10 seconds, the wait ends and counts as queued, so a slow write is
        // reported as saved offline and not as failed.
        saved = co_await withTimeout(auth.updateShopInfo(std::move(info)), SettingsWebScreenModel::saveLimit, clock);
    } catch (const TimeoutError&) {
        saved = Saved::queued;
    }
    // Refusal is tested first: a refused write must not claim, while offline, that it will sync
    // later.
    if (saved == Saved::refused)
        co_return SaveOutcome{QStringLiteral("Failed to save settings"), SnackBarTone::error};
    // The offline flag was read before the write began and decides the wording even when the write
    // came back as saved.
    if (offline || saved == Saved::queued)
        co_return SaveOutcome{QStringLiteral("Saved offline — will sync when online")};
    co_return SaveOutcome{QStringLiteral("Settings saved successfully!")};
}

// Returns the refusal's text, or nothing when the switch was accepted. A queued write counts as
// accepted, and unlike a save there is no time limit.
QCoro::Task<std::optional<QString>> switchGst(const ModuleMutationGuard& guard, FirebaseAuthNotifier& auth, bool enabled)
{
    try {
        co_await guard.requireAction(SettingsRoutes::settings(), PermissionAction::update);
    } catch (const ModulePermissionDenied& denied) {
        co_return denied.message();
    }
    FirebaseAuthNotifier::ShopInfo info;
    // The other members stay as ShopInfo starts them, so unsaved edits in the form are not sent
    // along with the switch.
    info.gstEnabled = enabled;
    const FirebaseAuthNotifier::ShopInfoSaved saved = co_await auth.updateShopInfo(info);
    if (saved == FirebaseAuthNotifier::ShopInfoSaved::refused)
        co_return QStringLiteral("Failed to update GST setting");
    co_return std::nullopt;
}

}  // namespace

SettingsWebScreenModel::SettingsWebScreenModel(QObject* parent) : ScreenModel(parent)
{
    connect(this, &ScreenModel::message, &m_snackBar, &SnackBarHost::showMessage);
}

SettingsWebScreenModel::SettingsWebScreenModel(const ServiceSet& services, QObject* parent)
    : SettingsWebScreenModel(parent)
{
    // The delegated constructor has already joined message to the snack bar, so anything announced
    // while attaching is shown.
    attachTo(&services);
}

void SettingsWebScreenModel::attach(const ServiceSet* services)
{
    m_services = services;
    if (!services) {
        setStatus(Status::Failed, QStringLiteral("Settings are not available here."));
        return;
    }
    m_auth = &services->get<FirebaseAuthNotifier>();
    ProviderScope& scope = services->get<ProviderScope>();
    const auto follow = [this](ProviderBase* provider, auto signal) {
        connect(provider, &ProviderBase::changed, this, signal);
    };
    m_settingsRights = scope.watch<RoutePermissionProvider>(SettingsRoutes::settings());
    m_hardwareRights = scope.watch<RoutePermissionProvider>(SettingsRoutes::hardware());
    m_hotel = scope.watch<CurrentHotelProvider>();
    m_hotelId = scope.watch<CurrentHotelIdProvider>();
    m_ownProfile = scope.watch<CurrentUserProvider>();
    m_storeProfile = scope.watch<ActiveStoreProfileProvider>();
    m_theme = scope.watch<ThemeSettingsNotifier>();
    // rightsOf() and isOwner() read these five, so a change in any of them can alter the visible
    // tabs and the body.
    for (ProviderBase* provider : {static_cast<ProviderBase*>(m_settingsRights.get()),
                                   static_cast<ProviderBase*>(m_hardwareRights.get()),
                                   static_cast<ProviderBase*>(m_hotel.get()), static_cast<ProviderBase*>(m_hotelId.get()),
                                   static_cast<ProviderBase*>(m_ownProfile.get())})
        follow(provider, &SettingsWebScreenModel::accessChanged);
    follow(m_ownProfile.get(), &SettingsWebScreenModel::profileChanged);
    follow(m_hotel.get(), &SettingsWebScreenModel::profileChanged);
    connect(m_auth, &FirebaseAuthNotifier::stateChanged, this, &SettingsWebScreenModel::profileChanged);
    follow(m_theme.get(), &SettingsWebScreenModel::themeChanged);
    connect(m_storeProfile.get(), &ProviderBase::changed, this, [this] {
        emit profileChanged();
        // After the current frame, so several changes before it copy once.
        QTimer::singleShot(0, this, &SettingsWebScreenModel::syncFromStore);
    });

    // The own profile gives the form values while the store's is still loading; syncFromStore()
    // below then overrides them. In the opposite order the own profile would replace the store's,
    // and the remembered store id would prevent a second copy.
    fillFrom(ownProfile());
    setStatus(Status::Ready);
    emit accessChanged();
    emit profileChanged();
    syncFromStore();
    loadReferral();
}

void SettingsWebScreenModel::setTab(const QString& name)
{
    if (name == m_tab)
        return;
    m_tab = name;
    emit tabChanged();
    // The body, the read-only state and canSave depend on the selected tab but notify through
    // accessChanged, so a tab change has to emit both.
    emit accessChanged();
}

RoutePermissionState SettingsWebScreenModel::rightsOf(const SettingsTab& tab) const
{
    // Only the hardware route has a handle of its own; any other route is judged by the settings
    // rights, so a tab with a third route needs a handle here too. Before attach() the handle is
    // empty and the answer is unresolved, not denied.
    const auto& handle = tab.permissionRoute == SettingsRoutes::hardware() ? m_hardwareRights : m_settingsRights;
    return handle ? handle->value() : RoutePermissionState::unresolved();
}

QString SettingsWebScreenModel::signedInUid() const
{
    // The identity service's user, asked afresh; none when it cannot be reached.
    return m_services ? m_services->get<ActiveStoreManager>().signedInUserId().value_or(QString()) : QString();
}

// Uses the best evidence at hand: the loaded store's role; failing that, a store id equal to the
// signed-in user's id; and with no store id, whether an own profile exists. With store id "u7" and
// no store loaded, user "u7" is an owner and user "u8" is not.
bool SettingsWebScreenModel::isOwner() const
{
    if (m_hotel && m_hotel->value())
        return m_hotel->value()->role == QLatin1String("owner");
    if (m_hotelId && !m_hotelId->value().isEmpty()) {
        const QString uid = signedInUid();
        return !uid.isEmpty() && m_hotelId->value() == uid;
    }
    return ownProfile().has_value();
}

bool SettingsWebScreenModel::canAccessTab(const SettingsTab& tab) const
{
    const RoutePermissionState rights = rightsOf(tab);
    // Unresolved rights hide a tab until they are known.
    if (!rights.resolved || !rights.canView)
        return false;
    return !tab.ownerOnly || isOwner();
}

QStringList SettingsWebScreenModel::visibleTabNames() const
{
    QStringList names;
    for (const SettingsTab& tab : SettingsTab::all())
        if (canAccessTab(tab))
            names.append(tab.name);
    return names;
}

QVariantList SettingsWebScreenModel::visibleTabs() const
{
    QVariantList tabs;
    for (const SettingsTab& tab : SettingsTab::all())
        if (canAccessTab(tab))
            tabs.append(tab.toMap());
    return tabs;
}

// Decides what the selected tab's place shows and remembers it in the mutable members, so the
// answer of this const getter can depend on an earlier call.
SettingsWebScreenModel::Body SettingsWebScreenModel::body() const
{
    const SettingsTab& tab = selected();
    const RoutePermissionState rights = rightsOf(tab);
    // The remembered body counts only for the tab it was decided for; a newly chosen tab shows
    // Loading.
    if (!rights.resolved)
        return m_decidedBody && m_decidedTab == tab.name ? *m_decidedBody : Body::Loading;
    // The store's record read again (after a save) leaves the role unknown for a moment.
    const bool roleReloading = m_hotelId && !m_hotelId->value().isEmpty() && m_hotel && !m_hotel->value()
        && m_hotelId->value() != signedInUid();
    // Here isOwner() would say no, and an owner whose store id differs from the user id would
    // briefly see NotOwner. With equal ids isOwner() still says yes, so roleReloading leaves that
    // case out.
    if (tab.ownerOnly && roleReloading && m_decidedBody && m_decidedTab == tab.name)
        return *m_decidedBody;
    Body decided = Body::Tab;
    // Ownership is judged before canView, so a non-owner who also lacks the view right gets
    // NotOwner and its text.
    if (tab.ownerOnly && !isOwner())
        decided = Body::NotOwner;
    else if (!rights.canView)
        decided = Body::Denied;
    m_decidedTab = tab.name;
    m_decidedBody = decided;
    return decided;
}

bool SettingsWebScreenModel::readOnly() const
{
    // Loading and the two refusals are not read-only; the word applies only to a body that is
    // shown.
    return body() == Body::Tab && !rightsOf(selected()).canUpdate;
}

QString SettingsWebScreenModel::deniedText() const
{
    if (body() == Body::NotOwner)
        return notOwnerText;
    return PermissionCenter::deniedViewMessage(selected().permissionRoute);
}

bool SettingsWebScreenModel::canSave() const
{
    return !m_saving && rightsOf(selected()).canUpdate;
}

std::optional<UserModel> SettingsWebScreenModel::storeProfile() const
{
    return m_storeProfile ? m_storeProfile->value() : std::nullopt;
}

std::optional<UserModel> SettingsWebScreenModel::ownProfile() const
{
    return m_ownProfile ? m_ownProfile->value() : std::nullopt;
}

// The text setters pass one of this object's own members as the field. An equal value emits
// nothing, which ends the round trip of a two-way QML binding.
void SettingsWebScreenModel::setField(QString& field, const QString& value)
{
    if (field == value)
        return;
    field = value;
    emit fieldsChanged();
}

// Replaces every field, with defaults when there is no profile: INR, Asia/Kolkata, a rate of 5 and
// defaultFooter. It leaves m_syncedStoreId alone, so the first store profile still overwrites the
// result.
void SettingsWebScreenModel::fillFrom(const std::optional<UserModel>& profile)
{
    m_shopName = profile ? profile->shopName : QString();
    m_ownerName = profile ? profile->ownerName : QString();
    m_contactNumber = profile ? profile->phone : QString();
    m_address = profile ? profile->address.value_or(QString()) : QString();
    m_email = profile ? profile->email.value_or(QString()) : QString();
    m_gstNumber = profile ? profile->gstNumber.value_or(QString()) : QString();
    m_upiId = profile ? profile->upiId.value_or(QString()) : QString();
    m_currency = profile && !profile->currency.isEmpty() ? profile->currency : QStringLiteral("INR");
    m_timezone = profile && !profile->timezone.isEmpty() ? profile->timezone : QStringLiteral("Asia/Kolkata");
    m_taxRate = profile ? profile->settings.taxRate : 5;
    m_footer = profile ? profile->settings.receiptFooter : defaultFooter;
    emit fieldsChanged();
}

void SettingsWebScreenModel::syncFromStore()
{
    const std::optional<UserModel> profile = storeProfile();
    // A later change to the same store's profile, such as one following a save, must not overwrite
    // what is being typed. Only a different store id fills the form again.
    if (!profile || profile->id == m_syncedStoreId)
        return;
    m_shopName = profile->shopName;
    m_ownerName = profile->ownerName;
    m_contactNumber = profile->phone;
    m_address = profile->address.value_or(QString());
    m_gstNumber = profile->gstNumber.value_or(QString());
    m_upiId = profile->upiId.value_or(QString());
    // A store without an email keeps the one already in the field, whereas a missing address, GST
    // number or UPI id empties its field.
    if (profile->email)
        m_email = *profile->email;
    m_footer = profile->settings.receiptFooter.isEmpty() ? defaultFooter : profile->settings.receiptFooter;
    m_currency = profile->currency;
    m_timezone = profile->timezone;
    m_taxRate = profile->settings.taxRate;
    m_syncedStoreId = profile->id;
    emit fieldsChanged();
}

void SettingsWebScreenModel::setSaving(bool saving)
{
    m_saving = saving;
    // Both saving and canSave notify through this signal.
    emit accessChanged();
}

QString SettingsWebScreenModel::refusalOfUpdate() const
{
    return PermissionCenter::deniedActionMessage(selected().permissionRoute, PermissionAction::update);
}

void SettingsWebScreenModel::save()
{
    if (!m_services || m_saving)
        return;
    if (!rightsOf(selected()).canUpdate) {
        say(refusalOfUpdate(), SnackBarTone::error);
        return;
    }
    // Text is trimmed for the write only; the fields keep what was typed.
    FirebaseAuthNotifier::ShopInfo info;
    info.shopName = m_shopName.trimmed();
    info.ownerName = m_ownerName.trimmed();
    info.phone = m_contactNumber.trimmed();
    info.address = m_address.trimmed();
    info.email = m_email.trimmed();
    info.gstNumber = m_gstNumber.trimmed();
    info.upiId = m_upiId.trimmed();
    info.receiptFooter = m_footer.trimmed();
    info.taxRate = m_taxRate;
    info.currency = m_currency;
    info.timezone = m_timezone;
    const bool offline = m_services->get<ConnectivityService>().isOffline();
    const ServiceSet& set = *m_services;
    // Before the run: a refusal may answer before it returns.
    setSaving(true);
    // The lambda holds its own copy of info, so typing during the save does not change what is
    // written.
    const bool started = run(
        QStringLiteral("save"),
        [&set, info, offline, this] {
            return saveShopInfo(set.get<const ModuleMutationGuard>(), *m_auth, info, offline, set.get<Clock>());
        },
        [this](const SaveOutcome& outcome) {
            // Success and error both have to clear the flag: while it is set, save() returns early
            // and canSave stays false.
            setSaving(false);
            say(outcome.text, outcome.tone);
        },
        [this](const QString& error) {
            setSaving(false);
            say(QStringLiteral("Error saving settings: ") + error, SnackBarTone::error);
        });
    // When run() reports that nothing started, the flag set above is taken back here.
    if (!started)
        setSaving(false);
}

QString SettingsWebScreenModel::profileShopName() const
{
    // The store's profile wins whenever it is loaded. If its shop name is empty the result is
    // "Settings", not the own profile's name.
    const std::optional<UserModel> profile = storeProfile() ? storeProfile() : ownProfile();
    return profile && !profile->shopName.isEmpty() ? profile->shopName : QStringLiteral("Settings");
}

bool SettingsWebScreenModel::gstEnabled() const
{
    const std::optional<UserModel> profile = storeProfile() ? storeProfile() : ownProfile();
    // Shown as on until a profile says otherwise.
    return profile ? profile->settings.gstEnabled : true;
}

// Writes at once, apart from save() and its flag. No field changes here: gstEnabled() reads the
// profile, so its value moves only when the profile does.
void SettingsWebScreenModel::setGstEnabled(bool enabled)
{
    if (!m_services)
        return;
    if (!rightsOf(selected()).canUpdate) {
        say(refusalOfUpdate(), SnackBarTone::error);
        return;
    }
    const ServiceSet& set = *m_services;
    run(
        QStringLiteral("gst"), [&set, enabled, this] { return switchGst(set.get<const ModuleMutationGuard>(), *m_auth, enabled); },
        [this](const std::optional<QString>& refusal) {
            if (refusal)
                say(*refusal, SnackBarTone::error);
        },
        [this](const QString&) { say(QStringLiteral("Failed to update GST setting"), SnackBarTone::error); });
}

QStringList SettingsWebScreenModel::taxRateChoices()
{
    return {QStringLiteral("Nil (0%)"), QStringLiteral("5%"), QStringLiteral("12%"), QStringLiteral("18%")};
}

// Each entry matches the label at the same position in taxRateChoices(), so the two lists must
// change together.
QList<double> SettingsWebScreenModel::taxRates()
{
    return {0, 5, 12, 18};
}

int SettingsWebScreenModel::taxRateIndex() const
{
    const qsizetype at = taxRates().indexOf(m_taxRate);
    // A held rate of 12 gives 2. A rate of 28 is not offered and gives 1, the 5% entry, while
    // m_taxRate stays 28 and is what save() sends.
    return at < 0 ? 1 : int(at);
}

void SettingsWebScreenModel::chooseTaxRate(int index)
{
    // An index outside 0 to 3, such as -1 for no selection, leaves the rate as it was.
    if (index < 0 || index >= taxRates().size())
        return;
    m_taxRate = taxRates().at(index);
    emit fieldsChanged();
}

QString SettingsWebScreenModel::upiQrData() const
{
    // Built from the fields as typed, not from the saved profile, so the code follows each edit.
    // An id of spaces alone gives an empty text.
    return upiActive() ? UpiLinks::qrData(m_shopName.trimmed(), m_upiId.trimmed()) : QString();
}

void SettingsWebScreenModel::signOut()
{
    // The empty callback means nothing further happens here when the sign-out ends; before
    // attach() there is no notifier and the call does nothing.
    if (m_auth)
        QCoro::connect(m_auth->signOut(), this, [] {});
}
