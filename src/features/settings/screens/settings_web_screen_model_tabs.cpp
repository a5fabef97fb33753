// The tabs' own parts of the settings workspace: the General tab's verification rows, logo and
// theme controls, and the Account tab's picture, export and deletion.

#include "features/settings/screens/settings_web_screen_model.h"

#include "core/config/build_info.h"
#include "core/config/deployment_settings.h"
#include "core/modules/service_set.h"
#include "features/settings/models/theme_choices.h"
#include "core/platform/documents_folder.h"
#include "core/platform/file_picker.h"
#include "core/services/cloud_function_helper.h"
#include "core/services/export/data_export_service.h"
#include "core/services/images/image_service.h"
#include "core/utils/clock.h"
#include "core/widgets/image_sources.h"
#include "domain/functions/function_contract.h"
#include "features/auth/providers/firebase_auth_notifier.h"
#include "features/auth/services/referral_service.h"
#include "features/onboarding/services/privacy_consent_service.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QPointer>

namespace {

// The server's own reason when it refused the code ("You cannot use your own referral code."),
// else the call's error as it came.
QCoro::Task<QVariantMap> redeemCode(const CloudFunctionHelper& functions, QString code)
{
    const QVariantMap request{{QString::fromLatin1("code"), code}};
    // Filled only when the caught error carries a refusal. An error without one leaves by the
    // rethrow, and other exception types pass straight through, so the last line can dereference
    // it without a test.
    std::optional<QString> refusal;
    try {
        co_return co_await functions.call(CloudFunctions::redeemReferralCode, request);
    } catch (const FirebaseFunctionsException& error) {
        if (!error.refusal())
            throw;
        refusal = error.refusal()->message;
    }
    throw std::runtime_error(refusal->toStdString());
}

// How an image upload ended when nothing was thrown. With picked false the other two fields mean
// nothing; with picked true and saved false, error may hold the reason, or be empty when none was
// given. Exceptions don't end up here: they reach the error handler given to run.
struct ImageOutcome
{
    bool picked = false;
    bool saved = false;
    QString error;
};

// Upload, then the address into the profile; nothing picked ends quietly.
QCoro::Task<ImageOutcome> uploadLogo(ImageService& images, FirebaseAuthNotifier& auth, ImageService::Status onStatus)
{
    // The callback is taken by value, so the coroutine's frame keeps its own copy across each
    // suspension. The two services are references and have to outlive the upload.
    const std::optional<QString> address = co_await images.pickAndUploadLogo(onStatus);
    if (!address)
        co_return ImageOutcome{};
    // An empty callback is allowed. This step reports its own text because the upload is over by
    // now and only the profile update is left.
    if (onStatus)
        onStatus(QStringLiteral("Saving image..."));
    const bool saved = co_await auth.updateShopLogo(*address);
    // The error is read from the auth state once the update has returned, whatever its result, so
    // it counts only when saved is false.
    co_return ImageOutcome{true, saved, auth.state().error.value_or(QString())};
}

// The stored file goes first and the profile's address second. If the deletion throws, the profile
// is not touched and keeps its address; if it succeeds, an empty string takes the address's place
// and the update's result is the answer.
QCoro::Task<bool> clearLogo(ImageService& images, FirebaseAuthNotifier& auth)
{
    co_await images.deleteLogoFromStorage();
    const bool saved = co_await auth.updateShopLogo(QString());
    co_return saved;
}

// Same course as uploadLogo without the progress texts: no address means nothing was picked, and
// an address still has to be written to the profile before the image counts as saved.
QCoro::Task<ImageOutcome> uploadProfileImage(ImageService& images, FirebaseAuthNotifier& auth)
{
    const std::optional<QString> address = co_await images.pickAndUploadProfileImage();
    if (!address)
        co_return ImageOutcome{};
    const bool saved = co_await auth.updateProfileImage(*address);
    co_return ImageOutcome{true, saved, auth.state().error.value_or(QString())};
}

// The whole export as a file the user keeps; none when the dialog was cancelled.
QCoro::Task<std::optional<QString>> exportToFile(const PrivacyConsentService& consent, FilePicker& files,
                                                 QString suggestedPath)
{
    // The text is gathered before the dialog opens, so an export that fails throws from here and
    // the user is never asked for a place to save it.
    const QString text = co_await consent.exportAllUserData();
    const QString title = QStringLiteral("Export My Data");
    const QStringList extensions{QStringLiteral("json")};
    const std::optional<QString> path = co_await files.saveFile(title, suggestedPath, extensions, text.toUtf8());
    // The export holds the customers' phones and ledgers: for this user's eyes only.
    if (path)
        QFile::setPermissions(*path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    co_return path;
}

}  // namespace

QString SettingsWebScreenModel::fontSizeWord(double scale)
{
    return ThemeChoices::sizeWord(scale);
}

// indexOf gives -1 for a value that is not in the list, and the max turns that into 0. "EUR" in
// currencies() gives 2, while an unlisted "GBP" gives 0 and so shows as INR. An empty list gives 0
// too, so the result is not proof that an entry exists.
int SettingsWebScreenModel::choiceIndex(const QStringList& choices, const QString& value)
{
    return std::max(0, int(choices.indexOf(value)));
}

QStringList SettingsWebScreenModel::currencies()
{
    return {QStringLiteral("INR"), QStringLiteral("USD"), QStringLiteral("EUR")};
}

QStringList SettingsWebScreenModel::timezones()
{
    return {QStringLiteral("Asia/Kolkata"), QStringLiteral("America/New_York"), QStringLiteral("Europe/London")};
}

QStringList SettingsWebScreenModel::accentSwatches()
{
    return ThemeChoices::swatches();
}

QStringList SettingsWebScreenModel::fontFamilies()
{
    return ThemeChoices::fontFamilies();
}

// Without a theme notifier the variant is invalid, which QML sees as undefined, so bindings have
// to allow for that.
QVariant SettingsWebScreenModel::theme() const
{
    return m_theme ? QVariant::fromValue(m_theme->value()) : QVariant();
}

// This and the four setters below hand the value to the notifier and do nothing while there is
// none. They emit nothing themselves.
void SettingsWebScreenModel::setPrimaryColor(const QString& hex)
{
    if (m_theme)
        m_theme->setPrimaryColor(hex);
}

void SettingsWebScreenModel::setFontFamily(const QString& family)
{
    if (m_theme)
        m_theme->setFontFamily(family);
}

void SettingsWebScreenModel::setFontSizeScale(double scale)
{
    if (m_theme)
        m_theme->setFontSizeScale(scale);
}

void SettingsWebScreenModel::setUseSystemTheme(bool follow)
{
    if (m_theme)
        m_theme->setUseSystemTheme(follow);
}

void SettingsWebScreenModel::setDarkMode(bool dark)
{
    if (m_theme)
        m_theme->setDarkMode(dark);
}

// Joins version and build number with a plus sign: version 1.2.3 with build 45 reads "Version
// 1.2.3+45".
QString SettingsWebScreenModel::versionLine() const
{
    return QStringLiteral("Version ") + QString::fromUtf8(BuildInfo::version) + QLatin1Char('+')
        + QString::fromUtf8(BuildInfo::buildNumber);
}

QString SettingsWebScreenModel::supportEmail() const
{
    return m_services ? m_services->get<const DeploymentSettings>().supportEmail : QString();
}

QString SettingsWebScreenModel::supportPhone() const
{
    return m_services ? m_services->get<const DeploymentSettings>().supportPhone : QString();
}

// Either of two signs is enough: the role "owner" in the current hotel entry, or a profile whose
// id is the signed-in user's. The store's profile is preferred for the second test and the user's
// own is used only when there is none. The test for an empty uid keeps a profile with an empty id
// from matching when nobody is signed in.
bool SettingsWebScreenModel::ownerView() const
{
    if (m_hotel && m_hotel->value() && m_hotel->value()->role == QLatin1String("owner"))
        return true;
    const std::optional<UserModel> candidate = storeProfile() ? storeProfile() : ownProfile();
    const QString uid = signedInUid();
    return candidate && !uid.isEmpty() && candidate->id == uid;
}

// Staff get the store's profile as it is, or nothing. The owner gets the same base, or their own
// profile when the store has none, with phone and verification fields laid over it from their own
// profile. The verification rows read this merged copy, so changes to it are not written back
// anywhere.
std::optional<UserModel> SettingsWebScreenModel::shownProfile() const
{
    if (!ownerView())
        return storeProfile();
    std::optional<UserModel> shown = storeProfile() ? storeProfile() : ownProfile();
    const std::optional<UserModel> own = ownProfile();
    const QString uid = signedInUid();
    if (shown && own && own->id == uid) {
        // An empty number in the user's own profile must not wipe out the one the store's profile
        // already gave.
        if (!own->phone.isEmpty())
            shown->phone = own->phone;
        shown->phoneVerified = own->phoneVerified;
        shown->phoneVerifiedAt = own->phoneVerifiedAt;
        // Either source is enough, so the row shows a verified email as soon as the auth state
        // says so, even while the profile's flag is still false.
        shown->emailVerified = own->emailVerified || (m_auth && m_auth->state().isEmailVerified);
    }
    return shown;
}

// With no profile the result is a sentence for display and not an id, so don't use it as a key.
QString SettingsWebScreenModel::shownUid() const
{
    const std::optional<UserModel> shown = shownProfile();
    return shown ? shown->id : QStringLiteral("Loading restaurant owner...");
}

QString SettingsWebScreenModel::shownPhone() const
{
    const std::optional<UserModel> shown = shownProfile();
    return shown ? shown->phone : QStringLiteral("Loading...");
}

// A missing or empty email also gives the placeholder. shownPhone differs: once a profile is
// there, an empty number comes back empty.
QString SettingsWebScreenModel::shownEmail() const
{
    const std::optional<UserModel> shown = shownProfile();
    return shown && shown->email && !shown->email->isEmpty() ? *shown->email : QStringLiteral("Loading...");
}

bool SettingsWebScreenModel::phoneVerified() const
{
    const std::optional<UserModel> shown = shownProfile();
    return shown && shown->phoneVerified;
}

bool SettingsWebScreenModel::emailVerified() const
{
    const std::optional<UserModel> shown = shownProfile();
    return shown && shown->emailVerified;
}

// Both conditions matter: staff looking at the store's unverified number get false, since only the
// owner's view may start a verification.
bool SettingsWebScreenModel::phoneVerifiable() const
{
    return ownerView() && !phoneVerified();
}

bool SettingsWebScreenModel::emailVerifiable() const
{
    return ownerView() && !emailVerified();
}

QString SettingsWebScreenModel::logoPath() const
{
    const std::optional<UserModel> candidate = storeProfile() ? storeProfile() : ownProfile();
    return candidate ? candidate->shopLogoPath.value_or(QString()) : QString();
}

// The clock is read on each call, so two calls at different moments give different addresses for
// the same logo.
QUrl SettingsWebScreenModel::logoPreview() const
{
    return logoPreviewAddress(logoPath(), m_services ? m_services->get<Clock>().nowMilliseconds() : 0);
}

// Qt Quick caches images by address, so a logo replaced under the same path would keep showing the
// old picture; the time makes the address new. At 1000 a network path ending in "logo.png" gets
// "?t=1000", and one ending in "logo.png?v=2" gets "&t=1000", as a query may have only one
// question mark to open it. Other kinds of path go without the time.
QUrl SettingsWebScreenModel::logoPreviewAddress(const QString& path, qint64 nowMs)
{
    if (ImageSources::kindOf(path) != ImageSources::Network)
        return ImageSources::urlFor(path);
    const QChar joint = path.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?');
    return QUrl(path + joint + QStringLiteral("t=") + QString::number(nowMs));
}

// m_uploadingLogo is shared with removeLogo, so an upload and a removal can't overlap. Once raised
// it has to come down in both handlers, or the logo controls would stay blocked.
void SettingsWebScreenModel::pickLogo()
{
    if (!m_services || m_uploadingLogo)
        return;
    ImageService& images = m_services->get<ImageService>();
    // The upload holds a copy of the status callback and may call it late. The QPointer turns null
    // when this model is destroyed, so a late status is dropped instead of touching a dead object.
    QPointer<SettingsWebScreenModel> self(this);
    const ImageService::Status onStatus = [self](const QString& status) {
        if (self) {
            self->m_logoUploadStatus = status;
            emit self->logoChanged();
        }
    };
    m_uploadingLogo = true;
    emit logoChanged();
    run(
        QStringLiteral("logo"), [&images, onStatus, this] { return uploadLogo(images, *m_auth, onStatus); },
        [this](const ImageOutcome& outcome) {
            m_uploadingLogo = false;
            emit logoChanged();
            if (!outcome.picked)
                return;
            // A false result means the image was uploaded but the profile did not take it, and the
            // auth state's reason is preferred over the general text. Anything thrown goes to the
            // second handler, which puts its own prefix before the error.
            if (outcome.saved)
                say(QStringLiteral("Shop logo updated!"), SnackBarTone::success);
            else
                say(outcome.error.isEmpty() ? QStringLiteral("Failed to update logo") : outcome.error, SnackBarTone::error);
        },
        [this](const QString& error) {
            m_uploadingLogo = false;
            emit logoChanged();
            say(QStringLiteral("Logo upload failed: ") + error, SnackBarTone::error);
        });
}

// Uses the flag and the task name of pickLogo. A thrown error and a false result give the same
// message here, so the error's text is dropped.
void SettingsWebScreenModel::removeLogo()
{
    if (!m_services || m_uploadingLogo)
        return;
    ImageService& images = m_services->get<ImageService>();
    m_uploadingLogo = true;
    emit logoChanged();
    run(
        QStringLiteral("logo"), [&images, this] { return clearLogo(images, *m_auth); },
        [this](bool saved) {
            m_uploadingLogo = false;
            emit logoChanged();
            if (saved)
                say(QStringLiteral("Logo removed"), SnackBarTone::success);
            else
                say(QStringLiteral("Failed to remove logo"), SnackBarTone::error);
        },
        [this](const QString&) {
            m_uploadingLogo = false;
            emit logoChanged();
            say(QStringLiteral("Failed to remove logo"), SnackBarTone::error);
        });
}

// "User" stands in only for a missing profile; a profile with an empty owner name gives an empty
// string.
QString SettingsWebScreenModel::ownProfileName() const
{
    const std::optional<UserModel> own = ownProfile();
    return own ? own->ownerName : QStringLiteral("User");
}

QString SettingsWebScreenModel::profileImagePath() const
{
    const std::optional<UserModel> own = ownProfile();
    return own ? own->profileImagePath.value_or(QString()) : QString();
}

// Follows pickLogo with a flag of its own, so a logo upload under way does not stop this one at
// the guard. Pictures come from the user's own profile, never the store's.
void SettingsWebScreenModel::pickProfileImage()
{
    if (!m_services || m_uploadingProfileImage)
        return;
    ImageService& images = m_services->get<ImageService>();
    m_uploadingProfileImage = true;
    emit profileImageChanged();
    run(
        QStringLiteral("profileImage"), [&images, this] { return uploadProfileImage(images, *m_auth); },
        [this](const ImageOutcome& outcome) {
            m_uploadingProfileImage = false;
            emit profileImageChanged();
            if (!outcome.picked)
                return;
            if (outcome.saved)
                say(QStringLiteral("Profile picture updated!"), SnackBarTone::success);
            else
                say(outcome.error.isEmpty() ? QStringLiteral("Failed to update profile picture") : outcome.error,
                    SnackBarTone::error);
        },
        [this](const QString& error) {
            m_uploadingProfileImage = false;
            emit profileImageChanged();
            say(QStringLiteral("Profile image upload failed: ") + error, SnackBarTone::error);
        });
}

// Month and day are padded to two digits, so the fifth of March ends in "-03-05.json" and the
// names sort by day.
QString SettingsWebScreenModel::exportFileName(const QDate& day)
{
    return QString::fromLatin1(PrivacyConsentService::productName) + QStringLiteral("_Export_")
        + day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".json");
}

// The two services are looked up with find and tested, because a platform may have no picker; the
// user is then told at once and no export is gathered.
void SettingsWebScreenModel::exportData()
{
    if (!m_services)
        return;
    const PrivacyConsentService* consent = m_services->find<PrivacyConsentService>();
    FilePicker* files = m_services->find<FilePicker>();
    if (!consent || !files) {
        say(QStringLiteral("Export failed: no file can be saved here"), SnackBarTone::error);
        return;
    }
    QString suggested = exportFileName(m_services->get<Clock>().nowDateTime().date());
    // A full path is suggested only when a documents folder is known and the exports folder exists
    // or can be made; mkpath also succeeds for a folder already there. Otherwise the bare file
    // name stays as the suggestion.
    if (const DocumentsFolder* documents = m_services->find<DocumentsFolder>(); documents && !documents->path().isEmpty()) {
        const QString folder = documents->path() + QLatin1Char('/') + QString::fromLatin1(DataExportService::exportsFolderName);
        if (QDir().mkpath(folder))
            suggested = folder + QLatin1Char('/') + suggested;
    }
    run(
        QStringLiteral("export"), [consent, files, suggested] { return exportToFile(*consent, *files, suggested); },
        [this](const std::optional<QString>& path) {
            // An empty path means the dialog was cancelled, which needs no message.
            if (path)
                say(QStringLiteral("Data exported to ") + *path, SnackBarTone::success);
        },
        [this](const QString& error) { say(QStringLiteral("Export failed: ") + error, SnackBarTone::error); });
}

// Spaces around the word are forgiven but case is not: " DELETE " passes and "delete" does not.
bool SettingsWebScreenModel::confirmsDeletion(const QString& typed)
{
    return typed.trimmed() == QLatin1String("DELETE");
}

// The result tells whether the deletion was started, not whether it worked. Success arrives later
// as accountDeleted and failure as a message.
bool SettingsWebScreenModel::deleteAccount(const QString& typed)
{
    if (!m_auth)
        return false;
    if (!confirmsDeletion(typed)) {
        say(QStringLiteral("You must type DELETE to confirm"));
        return false;
    }
    // Blocking is announced before the task begins, so every way out has to lift it: the two
    // handlers and, when run refuses to start and calls neither, the branch after it.
    emit blockingChanged(true);
    const bool started = run(
        QStringLiteral("deleteAccount"), [this] { return m_auth->deleteAccount(); },
        [this](bool deleted) {
            emit blockingChanged(false);
            if (deleted)
                emit accountDeleted();
            else
                say(QStringLiteral("Failed to delete account. Please try again."), SnackBarTone::error);
        },
        [this](const QString&) {
            emit blockingChanged(false);
            say(QStringLiteral("Failed to delete account. Please try again."), SnackBarTone::error);
        });
    if (!started)
        emit blockingChanged(false);
    return started;
}

void SettingsWebScreenModel::loadReferral()
{
    const ReferralService* referrals = m_services->find<const ReferralService>();
    if (!referrals)
        return;
    // Neither step reports: a code that cannot be had leaves "...", a count that cannot leaves 0;
    // the count is asked for whatever became of the code.
    const auto loadCount = [this, referrals] {
        run(
            referrals->getReferralCount(),
            [this](qint64 count) {
                m_referralCount = count;
                emit referralChanged();
            },
            [](const QString&) {});
    };
    run(
        referrals->getOrCreateCode(),
        [this, loadCount](const QString& code) {
            m_referralCode = code;
            emit referralChanged();
            loadCount();
        },
        [loadCount](const QString&) { loadCount(); });
}

// Needs the code loadReferral stored, and does nothing until there is one. The task gets its own
// copy of it; a false result from share passes without a message.
void SettingsWebScreenModel::shareReferral()
{
    const ReferralService* referrals = m_services ? m_services->find<const ReferralService>() : nullptr;
    if (!referrals || m_referralCode.isEmpty())
        return;
    run(
        QStringLiteral("shareReferral"), [referrals, code = m_referralCode] { return referrals->share(code); },
        [this](bool copied) {
            if (copied)
                say(QStringLiteral("Invitation copied to clipboard"));
        },
        [this](const QString& error) { say(error, SnackBarTone::error); });
}

// Trims, puts in capitals, then checks the length alone: " ab12cd34 " becomes "AB12CD34", while
// "ab12 cd34" counts nine characters with its inner space and gives an empty string, the sign for
// not redeemable.
QString SettingsWebScreenModel::redeemableCode(const QString& typed)
{
    const QString code = typed.trimmed().toUpper();
    return code.size() == 8 ? code : QString();
}

void SettingsWebScreenModel::redeemReferral(const QString& typed)
{
    const QString code = redeemableCode(typed);
    if (!m_services || code.isEmpty())
        return;
    const CloudFunctionHelper& functions = m_services->get<const CloudFunctionHelper>();
    // The code is copied into the task and again into the coroutine's frame, so it outlasts this
    // call. A refusal arrives in the error handler as the server's sentence and is shown after the
    // prefix.
    run(
        QStringLiteral("redeemReferral"),
        [&functions, code] { return redeemCode(functions, code); },
        [this](const QVariantMap&) { say(QStringLiteral("Referral code applied! 🎉"), SnackBarTone::success); },
        [this](const QString& error) { say(QStringLiteral("Could not apply code: ") + error, SnackBarTone::error); });
}
