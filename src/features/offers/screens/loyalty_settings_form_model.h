#pragma once
#include "core/services/snack_bar_messenger.h"
#include "features/offers/screens/offers_form_model.h"
#include "domain/loyalty/loyalty_settings.h"

#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The reward rules form of the offers page, started from the stored settings as they are when
// it is made (a change of them makes a new form). "Save reward rules" sends the whole rule set
// through `LoyaltyService.saveSettings`, "Link to shared program" the main store's id through
// `linkBranch`; both need the update right on "/coupons", which the service checks. The form
// checks no ranges: the service's rules and the server do.
class LoyaltySettingsFormModel : public OffersFormModel
{
    Q_OBJECT
    QML_ELEMENT
    // True once the stored settings are taken, which happens when QML has made the form.
    Q_PROPERTY(bool started READ started NOTIFY formChanged)
    Q_PROPERTY(bool startEnabled READ startEnabled NOTIFY formChanged)
    Q_PROPERTY(bool startStacking READ startStacking NOTIFY formChanged)
    Q_PROPERTY(QString startProgram READ startProgram NOTIFY formChanged)
    Q_PROPERTY(bool linked READ linked NOTIFY formChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY runningActionsChanged)
    // The page's snack-bar host, where "Reward settings saved." shows.
    Q_PROPERTY(SnackBarMessenger* messenger READ messenger WRITE setMessenger NOTIFY messengerChanged)
public:
    static inline const QString saveAction = QStringLiteral("saveRewardRules");
    static inline const QString linkAction = QStringLiteral("linkBranch");
    static inline const QString savedText = QStringLiteral("Reward settings saved.");
    static inline const QString tierParts = QStringLiteral("Each tier needs name, spend and multiplier.");
    static inline const QString tierNumbers = QStringLiteral("Invalid tier spend or multiplier.");

    explicit LoyaltySettingsFormModel(QObject* parent = nullptr);
    explicit LoyaltySettingsFormModel(const ServiceSet& services, QObject* parent = nullptr);

    bool started() const { return m_started; }
    bool startEnabled() const { return m_start.enabled; }
    bool startStacking() const { return m_start.allowStacking; }
    // The eight texts by key: reals as "100.0", whole numbers as digits, one tier a line.
    QVariantMap startTexts() const;
    Q_INVOKABLE QString startText(const QString& key) const { return startTexts().value(key).toString(); }
    QString startProgram() const { return m_start.sharedProgramStoreId.value_or(QString()); }
    bool linked() const { return m_start.sharedProgramStoreId.has_value(); }
    bool saving() const { return isRunning(saveAction) || isRunning(linkAction); }
    SnackBarMessenger* messenger() const { return m_messenger; }
    void setMessenger(SnackBarMessenger* messenger);

    struct Parsed
    {
        std::optional<LoyaltySettings> settings;
        QString error;
    };
    // The checks of "Save reward rules" in their order; the settings carry no shared programme.
    static Parsed parse(const QVariantMap& texts, bool enabled, bool stacking);
    // The messenger says "Reward settings saved."; a failure shows in the form.
    Q_INVOKABLE void saveRules(const QVariantMap& texts, bool enabled, bool stacking);
    Q_INVOKABLE void link(const QString& programStoreId);

signals:
    void formChanged();
    void messengerChanged();

private:
    void attach(const ServiceSet* services) override;

    LoyaltySettings m_start;
    bool m_started = false;
    QPointer<SnackBarMessenger> m_messenger;
};
