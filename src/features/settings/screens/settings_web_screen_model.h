#pragma once
#include "core/providers/provider.h"
#include "core/widgets/screen_model.h"
#include "core/widgets/snack_bar_host.h"
#include "features/auth/providers/auth_providers.h"
#include "features/hotels/providers/hotel_providers.h"
#include "features/permissions/providers/route_permission_provider.h"
#include "features/auth/providers/active_store_profile_provider.h"
#include "features/settings/providers/theme_provider.h"
#include "features/settings/screens/settings_tabs.h"
#include "features/settings/settings_routes.h"
#include "models/user_model.h"

#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <optional>

class CurrentHotelIdProvider;
class FirebaseAuthNotifier;

// The settings workspace ("/settings/:tab"): which tabs the acting user may open and whether the
// selected one shows its body, read-only or not at all; the shop-profile fields every tab edits,
// copied once per store from the active store's profile and saved together; and the tabs' own
// actions (the GST switch, the logo, the profile picture, the export, the account's deletion).
class SettingsWebScreenModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(SnackBarHost* snackBar READ snackBar CONSTANT)
    Q_PROPERTY(QString tab READ tab WRITE setTab NOTIFY tabChanged)
    Q_PROPERTY(QVariantMap selectedTab READ selectedTab NOTIFY tabChanged)
    Q_PROPERTY(QVariantList visibleTabs READ visibleTabs NOTIFY accessChanged)
    Q_PROPERTY(bool resolved READ resolved NOTIFY accessChanged)
    Q_PROPERTY(Body body READ body NOTIFY accessChanged)
    Q_PROPERTY(bool readOnly READ readOnly NOTIFY accessChanged)
    Q_PROPERTY(QString deniedText READ deniedText NOTIFY accessChanged)
    Q_PROPERTY(bool isOwner READ isOwner NOTIFY accessChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY accessChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY accessChanged)

    Q_PROPERTY(QString shopName READ shopName WRITE setShopName NOTIFY fieldsChanged)
    Q_PROPERTY(QString ownerName READ ownerName WRITE setOwnerName NOTIFY fieldsChanged)
    Q_PROPERTY(QString contactNumber READ contactNumber WRITE setContactNumber NOTIFY fieldsChanged)
    Q_PROPERTY(QString address READ address WRITE setAddress NOTIFY fieldsChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY fieldsChanged)
    Q_PROPERTY(QString gstNumber READ gstNumber WRITE setGstNumber NOTIFY fieldsChanged)
    Q_PROPERTY(QString upiId READ upiId WRITE setUpiId NOTIFY fieldsChanged)
    Q_PROPERTY(QString footer READ footer WRITE setFooter NOTIFY fieldsChanged)
    Q_PROPERTY(QString currency READ currency WRITE setCurrency NOTIFY fieldsChanged)
    Q_PROPERTY(QString timezone READ timezone WRITE setTimezone NOTIFY fieldsChanged)
    Q_PROPERTY(double taxRate READ taxRate NOTIFY fieldsChanged)

    // The store's shop name for the page's top bar, and the GST switch as the profile holds it.
    Q_PROPERTY(QString profileShopName READ profileShopName NOTIFY profileChanged)
    Q_PROPERTY(bool gstEnabled READ gstEnabled NOTIFY profileChanged)
    // Billing: the rate drop-down's entry, the payment code's text and its badge.
    Q_PROPERTY(QStringList taxRateChoices READ taxRateChoices CONSTANT)
    Q_PROPERTY(int taxRateIndex READ taxRateIndex NOTIFY fieldsChanged)
    Q_PROPERTY(bool upiActive READ upiActive NOTIFY fieldsChanged)
    Q_PROPERTY(QString upiQrData READ upiQrData NOTIFY fieldsChanged)

    // General: the verification rows, the logo and the theme controls.
    Q_PROPERTY(QString shownUid READ shownUid NOTIFY profileChanged)
    Q_PROPERTY(QString shownPhone READ shownPhone NOTIFY profileChanged)
    Q_PROPERTY(QString shownEmail READ shownEmail NOTIFY profileChanged)
    Q_PROPERTY(bool phoneVerified READ phoneVerified NOTIFY profileChanged)
    Q_PROPERTY(bool emailVerified READ emailVerified NOTIFY profileChanged)
    Q_PROPERTY(bool phoneVerifiable READ phoneVerifiable NOTIFY profileChanged)
    Q_PROPERTY(bool emailVerifiable READ emailVerifiable NOTIFY profileChanged)
    Q_PROPERTY(QString logoPath READ logoPath NOTIFY profileChanged)
    Q_PROPERTY(QUrl logoPreview READ logoPreview NOTIFY profileChanged)
    Q_PROPERTY(bool uploadingLogo READ uploadingLogo NOTIFY logoChanged)
    Q_PROPERTY(QString logoUploadStatus READ logoUploadStatus NOTIFY logoChanged)
    Q_PROPERTY(QStringList currencies READ currencies CONSTANT)
    Q_PROPERTY(QStringList timezones READ timezones CONSTANT)
    Q_PROPERTY(QStringList accentSwatches READ accentSwatches CONSTANT)
    Q_PROPERTY(QStringList fontFamilies READ fontFamilies CONSTANT)
    Q_PROPERTY(QVariant theme READ theme NOTIFY themeChanged)
    Q_PROPERTY(QString versionLine READ versionLine CONSTANT)
    Q_PROPERTY(QString supportEmail READ supportEmail CONSTANT)
    Q_PROPERTY(QString supportPhone READ supportPhone CONSTANT)

    // Account: the own profile's name and picture.
    Q_PROPERTY(QString ownProfileName READ ownProfileName NOTIFY profileChanged)
    Q_PROPERTY(QString profileImagePath READ profileImagePath NOTIFY profileChanged)
    Q_PROPERTY(bool uploadingProfileImage READ uploadingProfileImage NOTIFY profileImageChanged)
    // Account: the owner's referral code ("" until loaded) and how many they referred.
    Q_PROPERTY(QString referralCode READ referralCode NOTIFY referralChanged)
    Q_PROPERTY(qint64 referralCount READ referralCount NOTIFY referralChanged)
public:
    // What the selected tab's place shows.
    enum class Body { Loading, Tab, NotOwner, Denied };
    Q_ENUM(Body)

    static constexpr std::chrono::seconds saveLimit{10};
    static inline const QString defaultFooter = QStringLiteral(
        "1. Goods once sold will not be taken back.\n2. Subject to local jurisdiction.\n"
        "3. Warranty as per manufacturer terms.");
    static inline const QString notOwnerText = QStringLiteral("Only the restaurant owner can access this settings panel.");

    explicit SettingsWebScreenModel(QObject* parent = nullptr);
    explicit SettingsWebScreenModel(const ServiceSet& services, QObject* parent = nullptr);

    SnackBarHost* snackBar() { return &m_snackBar; }
    QString tab() const { return m_tab; }
    void setTab(const QString& name);
    const SettingsTab& selected() const { return SettingsTab::named(m_tab); }
    QVariantMap selectedTab() const { return selected().toMap(); }
    QVariantList visibleTabs() const;
    QStringList visibleTabNames() const;
    bool canAccessTab(const SettingsTab& tab) const;
    bool resolved() const { return rightsOf(selected()).resolved; }
    Body body() const;
    bool readOnly() const;
    QString deniedText() const;
    bool isOwner() const;
    bool canSave() const;
    bool saving() const { return m_saving; }

    QString shopName() const { return m_shopName; }
    void setShopName(const QString& value) { setField(m_shopName, value); }
    QString ownerName() const { return m_ownerName; }
    void setOwnerName(const QString& value) { setField(m_ownerName, value); }
    QString contactNumber() const { return m_contactNumber; }
    void setContactNumber(const QString& value) { setField(m_contactNumber, value); }
    QString address() const { return m_address; }
    void setAddress(const QString& value) { setField(m_address, value); }
    QString email() const { return m_email; }
    void setEmail(const QString& value) { setField(m_email, value); }
    QString gstNumber() const { return m_gstNumber; }
    void setGstNumber(const QString& value) { setField(m_gstNumber, value); }
    QString upiId() const { return m_upiId; }
    void setUpiId(const QString& value) { setField(m_upiId, value); }
    QString footer() const { return m_footer; }
    void setFooter(const QString& value) { setField(m_footer, value); }
    QString currency() const { return m_currency; }
    void setCurrency(const QString& value) { setField(m_currency, value); }
    QString timezone() const { return m_timezone; }
    void setTimezone(const QString& value) { setField(m_timezone, value); }
    double taxRate() const { return m_taxRate; }
    std::optional<QString> syncedStoreId() const { return m_syncedStoreId; }

    QString profileShopName() const;
    bool gstEnabled() const;
    static QStringList taxRateChoices();
    static QList<double> taxRates();
    int taxRateIndex() const;
    bool upiActive() const { return !m_upiId.trimmed().isEmpty(); }
    QString upiQrData() const;

    QString shownUid() const;
    QString shownPhone() const;
    QString shownEmail() const;
    bool phoneVerified() const;
    bool emailVerified() const;
    bool phoneVerifiable() const;
    bool emailVerifiable() const;
    QString logoPath() const;
    // What the 64-pixel preview loads for the logo.
    QUrl logoPreview() const;
    // An asset or an existing local file as it is; a network logo with "t" set to the time, so
    // each showing loads it anew; empty for nothing to load (the restaurant icon).
    static QUrl logoPreviewAddress(const QString& path, qint64 nowMs);
    bool uploadingLogo() const { return m_uploadingLogo; }
    QString logoUploadStatus() const { return m_logoUploadStatus; }
    static QStringList currencies();
    static QStringList timezones();
    static QStringList accentSwatches();
    static QStringList fontFamilies();
    QVariant theme() const;
    QString versionLine() const;
    QString supportEmail() const;
    QString supportPhone() const;
    // The word of the font-size slider for a scale.
    Q_INVOKABLE static QString fontSizeWord(double scale);
    // A drop-down shows the first choice for a held value it does not offer.
    Q_INVOKABLE static int choiceIndex(const QStringList& choices, const QString& value);

    QString ownProfileName() const;
    QString profileImagePath() const;
    bool uploadingProfileImage() const { return m_uploadingProfileImage; }
    // The text typed under "Type DELETE to confirm", surrounding spaces aside.
    Q_INVOKABLE static bool confirmsDeletion(const QString& typed);
    QString referralCode() const { return m_referralCode; }
    qint64 referralCount() const { return m_referralCount; }
    // What the redeem dialog's text sends: trimmed, in capitals; empty unless 8 characters.
    static QString redeemableCode(const QString& typed);

    // The profile the General tab shows: the store's, with the owner's own verification state
    // laid over it in the owner view; none outside it while the store's has not loaded.
    std::optional<UserModel> shownProfile() const;

    Q_INVOKABLE void save();
    Q_INVOKABLE void setGstEnabled(bool enabled);
    Q_INVOKABLE void chooseTaxRate(int index);
    Q_INVOKABLE void pickLogo();
    Q_INVOKABLE void removeLogo();
    Q_INVOKABLE void setPrimaryColor(const QString& hex);
    Q_INVOKABLE void setFontFamily(const QString& family);
    Q_INVOKABLE void setFontSizeScale(double scale);
    Q_INVOKABLE void setUseSystemTheme(bool follow);
    Q_INVOKABLE void setDarkMode(bool dark);
    Q_INVOKABLE void pickProfileImage();
    Q_INVOKABLE void exportData();
    Q_INVOKABLE void shareReferral();
    // "Apply" of the redeem dialog: a code of another length is dropped without a word.
    Q_INVOKABLE void redeemReferral(const QString& typed);
    // After both dialogs said yes: the typed text decides; true when the deletion started.
    Q_INVOKABLE bool deleteAccount(const QString& typed);
    Q_INVOKABLE void signOut();

    // "Quelmo Direvoridav_Export_<yyyy-MM-dd>.json" for the day.
    static QString exportFileName(const QDate& day);

signals:
    void tabChanged();
    void accessChanged();
    void fieldsChanged();
    void profileChanged();
    void themeChanged();
    void logoChanged();
    void profileImageChanged();
    void referralChanged();
    // The account is gone: the page leads to the sign-in.
    void accountDeleted();
    // A long step the page covers with a progress dialog has begun or ended.
    void blockingChanged(bool blocking);

protected:
    void attach(const ServiceSet* services) override;

private:
    RoutePermissionState rightsOf(const SettingsTab& tab) const;
    std::optional<UserModel> storeProfile() const;
    std::optional<UserModel> ownProfile() const;
    QString signedInUid() const;
    bool ownerView() const;
    void setField(QString& field, const QString& value);
    void fillFrom(const std::optional<UserModel>& profile);
    void syncFromStore();
    void setSaving(bool saving);
    QString refusalOfUpdate() const;
    void loadReferral();

    const ServiceSet* m_services = nullptr;
    // The body last decided for a tab: while the rights are read again (a profile or role
    // update), the tab stays on screen instead of being torn down and built again.
    mutable QString m_decidedTab;
    mutable std::optional<Body> m_decidedBody;
    FirebaseAuthNotifier* m_auth = nullptr;
    SnackBarHost m_snackBar;
    ProviderHandle<RoutePermissionProvider> m_settingsRights;
    ProviderHandle<RoutePermissionProvider> m_hardwareRights;
    ProviderHandle<ActiveStoreProfileProvider> m_storeProfile;
    ProviderHandle<CurrentUserProvider> m_ownProfile;
    ProviderHandle<CurrentHotelProvider> m_hotel;
    ProviderHandle<CurrentHotelIdProvider> m_hotelId;
    ProviderHandle<ThemeSettingsNotifier> m_theme;

    QString m_tab = QStringLiteral("general");
    QString m_shopName, m_ownerName, m_contactNumber, m_address, m_email, m_gstNumber, m_upiId, m_footer;
    QString m_currency = QStringLiteral("INR");
    QString m_timezone = QStringLiteral("Asia/Kolkata");
    double m_taxRate = 5;
    bool m_saving = false;
    std::optional<QString> m_syncedStoreId;
    bool m_uploadingLogo = false;
    QString m_logoUploadStatus = QStringLiteral("Uploading...");
    bool m_uploadingProfileImage = false;
    QString m_referralCode;
    qint64 m_referralCount = 0;
};
