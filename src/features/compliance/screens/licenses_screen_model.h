#pragma once
#include "core/providers/record_list_model.h"
#include "features/compliance/providers/register_providers.h"
#include "features/permissions/widgets/rights_page_model.h"

#include <QDateTime>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// One licence as its card shows it.
struct LicenseRow
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString typeLabel MEMBER typeLabel)
    Q_PROPERTY(QString numberText MEMBER numberText)
    Q_PROPERTY(QString expiresText MEMBER expiresText)
    Q_PROPERTY(QString band MEMBER band)
    Q_PROPERTY(QString chip MEMBER chip)
    Q_PROPERTY(QString colour MEMBER colour)
public:
    QString id;
    QString typeLabel;
    QString numberText;    // the number, or "No number"
    QString expiresText;   // "Expires: 5/3/2026"
    QString band;          // "expired", "critical", "warning" or "ok"
    QString chip;          // the band in capitals; empty for "ok"
    QString colour;        // the band's colour

    static LicenseRow of(const LicenseModel& license, const Clock& clock);
    friend bool operator==(const LicenseRow&, const LicenseRow&) = default;
};

Q_DECLARE_METATYPE(LicenseRow)

// "/licenses": the licences soonest expiry first with their urgency, the add sheet and the
// renewal dialog. A licence stays valid through its expiry day: a picked expiry is the end of
// that local day.
class LicensesScreenModel : public RightsPageModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RecordListModel* licenses READ licenses CONSTANT)
    Q_PROPERTY(QString notice READ notice NOTIFY statusChanged)
    Q_PROPERTY(QStringList typeLabels READ typeLabels CONSTANT)
    Q_PROPERTY(int formType READ formType NOTIFY formChanged)
    Q_PROPERTY(QDateTime issueDate READ issueDate NOTIFY formChanged)
    Q_PROPERTY(QDateTime expiryDate READ expiryDate NOTIFY formChanged)
    Q_PROPERTY(QString issueText READ issueText NOTIFY formChanged)
    Q_PROPERTY(QString expiryText READ expiryText NOTIFY formChanged)
    Q_PROPERTY(QDateTime firstIssueDay READ firstIssueDay CONSTANT)
    Q_PROPERTY(QDateTime lastPickableDay READ lastPickableDay CONSTANT)
    Q_PROPERTY(QString renewTitle READ renewTitle NOTIFY renewChanged)
    Q_PROPERTY(QString currentExpiryText READ currentExpiryText NOTIFY renewChanged)
    Q_PROPERTY(QDateTime proposedExpiry READ proposedExpiry NOTIFY renewChanged)
    Q_PROPERTY(QString proposedExpiryText READ proposedExpiryText NOTIFY renewChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY runningActionsChanged)
public:
    static inline const QString addAction = QStringLiteral("addLicense");
    static inline const QString renewAction = QStringLiteral("renewLicense");

    explicit LicensesScreenModel(QObject* parent = nullptr);
    explicit LicensesScreenModel(const ServiceSet& services, QObject* parent = nullptr);

    RecordListModel* licenses() { return &m_rows; }
    const QList<LicenseRow>& shownLicenses() const { return m_rows.records(); }
    // "Error: " and the error, or "No licenses tracked"; else empty.
    QString notice() const;
    static QStringList typeLabels();
    bool saving() const { return isRunning(addAction) || isRunning(renewAction); }

    // The add sheet opens only with the create right; opening resets it: FSSAI, issued now,
    // expiring 365 days from now.
    Q_INVOKABLE bool openForm();
    int formType() const { return m_formType; }
    QDateTime issueDate() const { return m_issueDate.toDateTime(); }
    QDateTime expiryDate() const { return m_expiryDate.toDateTime(); }
    QString issueText() const;
    QString expiryText() const;
    QDateTime firstIssueDay() const;
    QDateTime lastPickableDay() const;
    Q_INVOKABLE void chooseType(int index);
    // A picked day: the issue date is its start, the expiry its end. Nothing for no day.
    Q_INVOKABLE void pickIssueDate(const QVariant& day);
    Q_INVOKABLE void pickExpiryDate(const QVariant& day);
    // "Add License": blank texts are stored as none. `licenseAdded` closes the sheet; a failure
    // shows in red and keeps it.
    Q_INVOKABLE void addLicense(const QString& number, const QString& authority);

    // The renewal dialog opens only with the update right: issued now, expiring 365 days after
    // the stored expiry.
    Q_INVOKABLE bool openRenewal(const QString& id);
    QString renewTitle() const;
    QString currentExpiryText() const;
    QDateTime proposedExpiry() const { return m_proposedExpiry.toDateTime(); }
    QString proposedExpiryText() const;
    Q_INVOKABLE void pickRenewalExpiry(const QVariant& day);
    // "Renew": `renewed` closes the dialog; a failure shows in red and keeps it.
    Q_INVOKABLE void renew();

signals:
    void formChanged();
    void licenseAdded();
    void renewChanged();
    void renewed();

private:
    void attach(const ServiceSet* services) override;
    void showLicenses();
    const Clock& clock() const;

    ProviderHandle<LicensesProvider> m_list;
    QList<LicenseModel> m_licenses;
    RecordList<LicenseRow> m_rows;
    int m_formType = 0;
    Timestamp m_issueDate;
    Timestamp m_expiryDate;
    std::optional<LicenseModel> m_renewing;
    Timestamp m_renewIssueDate;
    Timestamp m_proposedExpiry;
};
