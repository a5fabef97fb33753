// The owner's shop profile and account after sign-in: first set-up, shop details, pictures and
// the account's deletion.

#include "features/auth/providers/firebase_auth_notifier.h"
#include "domain/functions/function_contract.h"

#include "core/config/remote_config_state.h"
#include "core/data/active_store_manager.h"
#include "core/data/offline_storage_service.h"
#include "core/modules/service_set.h"
#include "core/providers/provider_scope.h"
#include "features/auth/services/referral_service.h"
#include "core/async/timeout_error.h"
#include "core/async/with_timeout.h"
#include "core/data/db/app_field_value.h"
#include "core/data/db/database.h"
#include "core/platform/key_value_store.h"
#include "core/services/cloud_function_helper.h"
#include "core/utils/error_text.h"
#include "core/utils/store_slugs.h"

#include <QDebug>

namespace {

// Keeps the owner's shop data in step between the users document, the store list under user_hotels
// and the profile in m_state. Set-up, shop details and pictures go to the server first and reach
// the state afterwards, so a refused write leaves the shown profile alone; a demo skips the
// server. The store list is secondary: its failures are logged and do not change a method's
// result. Account deletion likewise waits for the server's success before it clears anything on
// this machine.
QString firstLine(const QString& text)
{
    return text.section(QLatin1Char('\n'), 0, 0);
}

// An absent value becomes an invalid QVariant, so the key stays in the map with no value instead
// of being left out.
QVariant optionalValue(const std::optional<QString>& value)
{
    return value ? QVariant(*value) : QVariant();
}

// The list entry of a store renamed; failures are left for the next rename.
QCoro::Task<> renameListEntry(Database db, QString path, QString name, std::chrono::seconds limit, Clock& clock)
{
    // Started without being awaited, so database, path and name are taken by value and exceptions
    // end here. The clock is a reference and must outlive the coroutine. Reading and writing each
    // get the full limit: 5 seconds would allow up to 10 in all.
    try {
        const DocumentReference entry = db.doc(path);
        const DocumentSnapshot snapshot = co_await withTimeout(entry.get(), limit, clock);
        // A missing entry is left missing; creating one is the work of completeShopSetup.
        if (!snapshot.exists())
            co_return;
        const QVariantMap change{{QStringLiteral("name"), name}, {QStringLiteral("slug"), invitationSlug(name)}};
        co_await withTimeout(entry.update(change), limit, clock);
    } catch (const std::exception&) {
        qDebug().noquote() << "⚠️ Store list name not updated: " + errorText(std::current_exception());
    }
}

}

// The key carries the uid, so users of one device skip separately: "u7" gives
// "shop_setup_skipped_u7".
QString FirebaseAuthNotifier::shopSetupSkipKey(const QString& uid)
{
    return QStringLiteral("shop_setup_skipped_") + uid;
}

bool FirebaseAuthNotifier::isShopSetupSkipped(const QString& uid) const
{
    const KeyValueStore& store = m_core.device;
    // A closed store or a missing entry counts as not skipped. isOpen is asked first, so a closed
    // store is not read.
    return store.isOpen() && store.boolean(shopSetupSkipKey(uid)).value_or(false);
}

// Serves the first set-up and later edits alike. Only the main write decides the result; the store
// list entry and the referral code may fail without turning it to false.
QCoro::Task<bool> FirebaseAuthNotifier::completeShopSetup(ShopSetup setup)
{
    const IdentityService::MaybeUser user = m_identity ? m_identity->currentUser() : std::nullopt;
    if (!user)
        co_return false;
    const QString uid = user->uid;
    const QString phone = setup.phone.isEmpty() ? QString() : normalizePhoneE164(setup.phone);
    bool phoneVerified = false;
    try {
        // Awaited first, so that phoneVerified is read from the refreshed state and not from an
        // older one.
        co_await refreshVerificationStatus();
        phoneVerified = m_state.user && m_state.user->phoneVerified;
        QVariantMap data{{QStringLiteral("shopName"), setup.shopName},
                         {QStringLiteral("ownerName"), setup.ownerName},
                         {QStringLiteral("ownerUid"), uid},
                         {QStringLiteral("address"), optionalValue(setup.address)},
                         {QStringLiteral("gstNumber"), optionalValue(setup.gstNumber)},
                         {QStringLiteral("isShopSetupComplete"), true}};
        if (!phone.isEmpty())
            data.insert(QStringLiteral("phone"), phone);
        // The first set-up goes through a cloud function, later ones straight to the document. For
        // the first, an empty phone is replaced by the profile's, so the key is present; later the
        // key is left out and the merge keeps the stored number.
        if (!m_state.isShopSetupComplete) {
            if (phone.isEmpty())
                data.insert(QStringLiteral("phone"), m_state.user ? m_state.user->phone : QString());
            co_await m_core.functions.call(CloudFunctions::completeHotelSetup, data);
        } else {
            // An edit does not send the completion flag again. Merging touches just the keys
            // given, so other fields of the document stay.
            data.remove(QStringLiteral("isShopSetupComplete"));
            co_await database().doc(QStringLiteral("users/") + uid).set(data, SetOptions::merged());
        }
    } catch (const std::exception&) {
        qDebug().noquote() << "⚠️ Shop set-up failed: " + errorText(std::current_exception());
        setError(QStringLiteral("Failed to save restaurant details. Please check your internet and try again."));
        co_return false;
    }

    // The details are already saved at this point, so a failure here is logged and the set-up goes
    // on.
    try {
        const Database db = database();
        // One arg call fills both places: uid "u7" gives "user_hotels/u7/hotels/u7". The owner's
        // first store has the owner's uid as its id.
        const DocumentReference entry = db.doc(QStringLiteral("user_hotels/%1/hotels/%1").arg(uid));
        const DocumentSnapshot snapshot = co_await entry.get();
        // An existing entry gets only name and slug, which keeps its role, status and creation
        // time; the full entry is written only where there is none.
        if (snapshot.exists()) {
            const QVariantMap change{{QStringLiteral("name"), setup.shopName},
                                     {QStringLiteral("slug"), invitationSlug(setup.shopName)}};
            co_await entry.update(change);
        } else {
            const QVariantMap created{{QStringLiteral("id"), uid},
                                      {QStringLiteral("name"), setup.shopName},
                                      {QStringLiteral("slug"), invitationSlug(setup.shopName)},
                                      {QStringLiteral("role"), QStringLiteral("owner")},
                                      {QStringLiteral("status"), QStringLiteral("active")},
                                      {QStringLiteral("createdAt"), AppFieldValue::serverTimestamp(db)}};
            co_await entry.set(created);
        }
    } catch (const std::exception&) {
        qDebug().noquote() << "⚠️ Store list entry not written: " + errorText(std::current_exception());
    }

    // Makes sure the new owner has a referral code; nothing waits for it.
    if (const ServiceSet* services = m_core.providers.services())
        if (const ReferralService* referrals = services->find<const ReferralService>())
            QCoro::connect(referrals->getOrCreateCode(), this, [](const QString&) {});
    m_isNewRegistration = false;

    AuthState::Changes changes{.isShopSetupComplete = true, .requiresShopSetup = false};
    if (m_state.user) {
        UserModel::Changes profile;
        profile.shopName = setup.shopName;
        profile.ownerName = setup.ownerName;
        // Follows the server write: an empty phone in the form keeps the number the profile has.
        profile.phone = phone.isEmpty() ? m_state.user->phone : phone;
        profile.phoneVerified = phoneVerified;
        profile.address = setup.address;
        profile.gstNumber = setup.gstNumber;
        changes.user = std::optional<UserModel>(m_state.user->copyWith(profile, m_core.clock));
    }
    setState(m_state.copyWith(changes));
    co_return true;
}

// Changes only the fields that are given. The result is saved, queued when the write was not
// confirmed in time, or refused, and the profile in the state is changed for the first two.
QCoro::Task<FirebaseAuthNotifier::ShopInfoSaved> FirebaseAuthNotifier::updateShopInfo(ShopInfo info)
{
    const IdentityService::MaybeUser user = m_identity ? m_identity->currentUser() : std::nullopt;
    // A demo has no signed-in user: its shop is the demo profile the state holds, changed in
    // memory only and gone with the demo.
    const bool demo = demoActive();
    if (!user && !demo)
        co_return ShopInfoSaved::refused;
    // The active store comes before the user's own uid. A demo without an active store ends up
    // with an empty id and is refused.
    const QString storeId = m_core.activeStore.storeId().value_or(user ? user->uid : QString());
    if (storeId.isEmpty())
        co_return ShopInfoSaved::refused;
    QVariantMap fields;
    // Takes optionals of differing types. An absent one adds no key and leaves the stored value
    // alone, while a present but empty string is written and clears the text.
    const auto put = [&fields](const char* key, const auto& value) {
        if (value)
            fields.insert(QString::fromLatin1(key), QVariant::fromValue(*value));
    };
    put("shopName", info.shopName);
    put("ownerName", info.ownerName);
    put("phone", info.phone);
    put("address", info.address);
    put("gstNumber", info.gstNumber);
    put("email", info.email);
    put("upiId", info.upiId);
    put("currency", info.currency);
    put("timezone", info.timezone);
    // The dotted keys address single entries inside settings, so the update does not replace the
    // whole map.
    put("settings.receiptFooter", info.receiptFooter);
    put("settings.gstEnabled", info.gstEnabled);
    put("settings.taxRate", info.taxRate);
    // With nothing given there is nothing to write, which counts as saved without asking the
    // server.
    if (fields.isEmpty())
        co_return ShopInfoSaved::saved;

    const Database db = database();
    ShopInfoSaved outcome = ShopInfoSaved::saved;
    if (!demo) {
        // A timeout only means the write is unconfirmed, so the method goes on and updates the
        // profile. Another failure returns before the list, the configuration or the profile is
        // touched.
        try {
            co_await withTimeout(db.doc(QStringLiteral("users/") + storeId).update(fields), shopDetailsWriteLimit,
                                 m_core.clock);
        } catch (const TimeoutError&) {
            outcome = ShopInfoSaved::queued;
        } catch (const std::exception&) {
            qDebug().noquote() << "⚠️ Shop details refused: " + errorText(std::current_exception());
            co_return ShopInfoSaved::refused;
        }
    }

    // Not awaited, so the result does not wait for the list. The path joins the user's uid with
    // the store's id, which differ when another store is active: "u7" and "s2" give
    // "user_hotels/u7/hotels/s2".
    if (user && !demo && info.shopName && !info.shopName->isEmpty())
        renameListEntry(db, QStringLiteral("user_hotels/%1/hotels/%2").arg(user->uid, storeId), *info.shopName,
                        shopDetailsWriteLimit, m_core.clock);
    if (info.upiId && !info.upiId->isEmpty())
        m_core.remoteConfig->storeUpiId = *info.upiId;

    if (m_state.user) {
        UserModel::Changes profile;
        profile.shopName = info.shopName;
        profile.ownerName = info.ownerName;
        profile.phone = info.phone;
        profile.address = info.address;
        profile.gstNumber = info.gstNumber;
        profile.email = info.email;
        profile.upiId = info.upiId;
        profile.currency = info.currency;
        profile.timezone = info.timezone;
        // The till taxes by these, so each one given reaches the profile on its own.
        if (info.receiptFooter || info.taxRate || info.gstEnabled) {
            // Starts from a copy of the current settings: with only a tax rate given, the receipt
            // footer and the GST switch keep their values.
            UserSettings settings = m_state.user->settings;
            if (info.receiptFooter)
                settings.receiptFooter = *info.receiptFooter;
            if (info.taxRate)
                settings.taxRate = *info.taxRate;
            if (info.gstEnabled)
                settings.gstEnabled = *info.gstEnabled;
            profile.settings = settings;
        }
        setState(m_state.copyWith({.user = std::optional<UserModel>(m_state.user->copyWith(profile, m_core.clock))}));
    }
    co_return outcome;
}

// Always writes to the user's own document, whichever store is active.
QCoro::Task<bool> FirebaseAuthNotifier::updateProfileImage(QString url)
{
    return saveProfileImage(QStringLiteral("profileImagePath"), std::move(url), false);
}

// The logo belongs to the shop, so this one follows the active store and falls back to the user's
// uid.
QCoro::Task<bool> FirebaseAuthNotifier::updateShopLogo(QString url)
{
    return saveProfileImage(QStringLiteral("shopLogoPath"), std::move(url), true);
}

// Collects each failure as a reason and reports it after the try. Unlike updateShopInfo, a timeout
// counts as a failure here and leaves the profile as it was.
QCoro::Task<bool> FirebaseAuthNotifier::saveProfileImage(QString field, QString value, bool useActiveStore)
{
    QString reason;
    try {
        const IdentityService::MaybeUser user = m_identity ? m_identity->currentUser() : std::nullopt;
        if (!user)
            throw std::runtime_error("Sign in before saving a profile image.");
        const QString target = useActiveStore ? m_core.activeStore.storeId().value_or(user->uid) : user->uid;
        const QVariantMap change{{field, value}};
        try {
            co_await withTimeout(database().doc(QStringLiteral("users/") + target).update(change), imageWriteLimit,
                                 m_core.clock);
        } catch (const TimeoutError&) {
            // Thrown inside the inner handler, this leaves for the outer catch, where its text
            // becomes the reason shown.
            throw std::runtime_error("Saving the image could not be confirmed. Check your connection and retry.");
        }
        // The state holds one profile. When the logo of a different store was written, that
        // profile is not the changed document and stays as it is.
        if (m_state.user && m_state.user->id == target) {
            UserModel::Changes profile;
            // Each field name other than "shopLogoPath" sets the profile image, so a third kind of
            // picture needs a branch of its own.
            if (field == QLatin1String("shopLogoPath"))
                profile.shopLogoPath = value;
            else
                profile.profileImagePath = value;
            setState(m_state.copyWith({.user = std::optional<UserModel>(m_state.user->copyWith(profile, m_core.clock))}));
        }
        co_return true;
    } catch (const std::exception&) {
        reason = errorText(std::current_exception());
    }
    setError(QStringLiteral("Unable to save the image: ") + reason);
    co_return false;
}

// The server deletes the account first. If that fails, the method returns with local settings,
// session and chosen store untouched, and the user stays signed in.
QCoro::Task<bool> FirebaseAuthNotifier::deleteAccount()
{
    if (!m_identity || !m_identity->currentUser())
        co_return false;
    setState(m_state.copyWith({.isLoading = true}));
    QString failure;
    try {
        co_await m_core.functions.call(CloudFunctions::deleteUserAccount);
    } catch (const std::exception&) {
        failure = errorText(std::current_exception());
    }
    if (!failure.isEmpty()) {
        // Only the first line of the error reaches the screen: "denied" followed by a second line
        // of detail shows as "Failed to delete account: denied".
        setState(m_state.copyWith({.error = QStringLiteral("Failed to delete account: ") + firstLine(failure),
                                   .isLoading = false}));
        co_return false;
    }
    // From here on the account no longer exists, so failures of the clean-up are logged and the
    // result stays true.
    try {
        co_await m_core.storage.clearUserLocalSettings();
    } catch (const std::exception&) {
        qDebug().noquote() << "Account deletion: clearUserLocalSettings failed: " + errorText(std::current_exception());
    }
    // Both hooks are optional and are called only when set.
    if (m_themeReset)
        m_themeReset();
    if (m_services.stopNotifications)
        m_services.stopNotifications();
    // The account is gone on the server: its session and its chosen store go with it here.
    m_signOutRequested = true;
    m_hasLiveUser = false;
    m_authResolved = false;
    setChosenStore(std::nullopt);
    // The signed-out state is set before the identity client is awaited, so the screen leaves the
    // account even if that sign-out is slow or fails.
    setState(AuthState::signedOut());
    try {
        co_await m_identity->signOut();
    } catch (const std::exception&) {
        qDebug().noquote() << "Account deletion: identity sign-out failed: " + errorText(std::current_exception());
    }
    co_return true;
}
