/*
 * Keeps a licence list in step with one watched provider and holds the form state for adding and
 * renewing. Each provider change goes through showLicenses, which stores the full models in
 * m_licenses and derives the display rows from them. openRenewal later finds its licence in those
 * stored models. openForm and openRenewal set the defaults that the pick methods then change, so
 * they come before addLicense and renew. Both writes go through run(), ending in a signal on
 * success or an error message on failure.
 */
#include "features/compliance/screens/licenses_screen_model.h"

#include "core/modules/service_set.h"
#include "core/providers/provider_scope.h"
#include "core/utils/clock.h"
#include "core/utils/formatters.h"
#include "core/utils/identifiers.h"
#include "features/compliance/compliance_routes.h"
#include "features/compliance/screens/register_dates.h"
#include "features/compliance/screens/register_texts.h"

namespace {
// Days, not a calendar year: 365 days from 1 March 2023 is 29 February 2024.
constexpr int licenceYear = 365;

// Takes the licence by value so the coroutine frame owns it across the suspension; a reference
// could dangle. The service is a bare pointer and must outlive the write.
QCoro::Task<> createdLicense(const LicenseService* service, LicenseModel license)
{
    co_await service->createLicense(std::move(license));
}

QCoro::Task<> renewedLicense(const LicenseService* service, QString id, Timestamp expiry, Timestamp issued)
{
    co_await service->renewLicense(std::move(id), expiry, issued);
}

QString bandColour(const QString& band)
{
    if (band == QLatin1String("expired"))
        return QStringLiteral("#F44336");
    if (band == QLatin1String("critical"))
        return QStringLiteral("#FF5722");
    if (band == QLatin1String("warning"))
        return QStringLiteral("#FF9800");
    // Covers "ok" and also a band not named above, so a new urgency name would show green, though
    // with its chip text.
    return QStringLiteral("#4CAF50");
}
}  // namespace

// The band is worked out first because chip and colour follow from it: "critical" gives "CRITICAL"
// and #FF5722. It is fixed at the clock's time here and changes only when the row is built again.
LicenseRow LicenseRow::of(const LicenseModel& license, const Clock& clock)
{
    LicenseRow row;
    row.id = license.id;
    row.typeLabel = license.typeLabel();
    row.numberText = license.licenseNumber.value_or(QStringLiteral("No number"));
    row.expiresText = QStringLiteral("Expires: ") + Formatters::dayMonthYear(license.expiryDate);
    row.band = license.urgency(clock);
    row.chip = row.band == QLatin1String("ok") ? QString() : row.band.toUpper();
    row.colour = bandColour(row.band);
    return row;
}

LicensesScreenModel::LicensesScreenModel(QObject* parent) : RightsPageModel(ComplianceRoutes::licenses(), parent) {}

LicensesScreenModel::LicensesScreenModel(const ServiceSet& services, QObject* parent) : LicensesScreenModel(parent)
{
    attachTo(&services);
}

void LicensesScreenModel::attach(const ServiceSet* services)
{
    if (!services)
        return;
    followRights(*services);
    m_list = services->get<ProviderScope>().watch<LicensesProvider>();
    connect(m_list.get(), &ProviderBase::changed, this, &LicensesScreenModel::showLicenses);
    // Shows what the provider already holds; the connection alone would wait for its next change.
    showLicenses();
}

const Clock& LicensesScreenModel::clock() const
{
    // Falls back to the system clock so dates can be figured before services are attached.
    return services() ? services()->get<Clock>() : Clock::system();
}

void LicensesScreenModel::showLicenses()
{
    // On false, the rows and models of the last shown value stay as they are.
    if (!showProviderState(*m_list))
        return;
    m_licenses = m_list->value();
    QList<LicenseRow> rows;
    for (const LicenseModel& license : m_licenses)
        rows.append(LicenseRow::of(license, clock()));
    m_rows.setRecords(rows);
    setStatus(rows.isEmpty() ? Status::Empty : Status::Ready);
}

QString LicensesScreenModel::notice() const
{
    return listNotice(QStringLiteral("No licenses tracked"));
}

QStringList LicensesScreenModel::typeLabels()
{
    QStringList labels;
    // addLicense casts the chosen index straight to LicenseType, so the labels must stand in
    // enumerator order.
    for (const char* label : EnumTraits<LicenseType>::labels)
        labels.append(QString::fromUtf8(label));
    return labels;
}

bool LicensesScreenModel::openForm()
{
    if (!allowed(PermissionAction::create))
        return false;
    m_formType = 0;
    m_issueDate = clock().now();
    m_expiryDate = RegisterDates::daysLater(m_issueDate, licenceYear);
    emit formChanged();
    return true;
}

QString LicensesScreenModel::issueText() const
{
    return QStringLiteral("Issue: ") + Formatters::dayMonthYear(m_issueDate);
}

QString LicensesScreenModel::expiryText() const
{
    return QStringLiteral("Expiry: ") + Formatters::dayMonthYear(m_expiryDate);
}

QDateTime LicensesScreenModel::firstIssueDay() const
{
    return QDateTime(QDate(2010, 1, 1), QTime(0, 0));
}

QDateTime LicensesScreenModel::lastPickableDay() const
{
    return QDateTime(QDate(2035, 1, 1), QTime(0, 0));
}

void LicensesScreenModel::chooseType(int index)
{
    // Keeps m_formType valid for the cast in addLicense; an index outside the range leaves the
    // earlier choice.
    if (index < 0 || index >= int(EnumTraits<LicenseType>::names.size()))
        return;
    m_formType = index;
    emit formChanged();
}

void LicensesScreenModel::pickIssueDate(const QVariant& day)
{
    if (const std::optional<Timestamp> start = RegisterDates::startOfPickedDay(day)) {
        // The expiry is not recalculated, so its default still counts from the day the form
        // opened.
        m_issueDate = *start;
        emit formChanged();
    }
}

void LicensesScreenModel::pickExpiryDate(const QVariant& day)
{
    if (const std::optional<Timestamp> end = RegisterDates::endOfPickedDay(day)) {
        m_expiryDate = *end;
        emit formChanged();
    }
}

void LicensesScreenModel::addLicense(const QString& number, const QString& authority)
{
    if (!services())
        return;
    LicenseModel license;
    license.id = generateSafeId(QStringLiteral("license"), services()->get<Clock>());
    license.type = static_cast<LicenseType>(m_formType);
    license.licenseNumber = registerText(number);
    license.issueDate = m_issueDate;
    license.expiryDate = m_expiryDate;
    license.issuingAuthority = registerText(authority);
    license.isActive = true;
    license.createdAt = clock().now();
    // The licence is captured by value because the write can outlast this call. m_rows is not
    // touched here; new rows come only through showLicenses.
    run(
        addAction, [this, license] { return createdLicense(&services()->get<const LicenseService>(), license); },
        [this] { emit licenseAdded(); }, [this](const QString& error) { say(error, SnackBarTone::error); });
}

bool LicensesScreenModel::openRenewal(const QString& id)
{
    if (!allowed(PermissionAction::update))
        return false;
    // Cleared before the search, so an unknown id leaves nothing for renew() to act on.
    m_renewing.reset();
    for (const LicenseModel& license : m_licenses) {
        // Stores a copy, so a list refresh does not alter the licence being renewed.
        if (license.id == id)
            m_renewing = license;
    }
    if (!m_renewing)
        return false;
    m_renewIssueDate = clock().now();
    // Counting from the stored expiry keeps the remaining days: 10 June 2026 renewed in May gives
    // 10 June 2027.
    m_proposedExpiry = RegisterDates::daysLater(m_renewing->expiryDate, licenceYear);
    emit renewChanged();
    return true;
}

QString LicensesScreenModel::renewTitle() const
{
    return m_renewing ? QStringLiteral("Renew ") + m_renewing->typeLabel() : QString();
}

QString LicensesScreenModel::currentExpiryText() const
{
    return m_renewing ? QStringLiteral("Current expiry: ") + Formatters::dayMonthYear(m_renewing->expiryDate) : QString();
}

QString LicensesScreenModel::proposedExpiryText() const
{
    return QStringLiteral("New expiry: ") + Formatters::dayMonthYear(m_proposedExpiry);
}

void LicensesScreenModel::pickRenewalExpiry(const QVariant& day)
{
    if (const std::optional<Timestamp> end = RegisterDates::endOfPickedDay(day)) {
        m_proposedExpiry = *end;
        emit renewChanged();
    }
}

void LicensesScreenModel::renew()
{
    // The action below dereferences m_renewing, so it must be set.
    if (!m_renewing || !services())
        return;
    run(
        renewAction,
        [this] {
            // The coroutine takes its own copies of these values, so later picks do not change a
            // write already started.
            return renewedLicense(&services()->get<const LicenseService>(), m_renewing->id, m_proposedExpiry,
                                  m_renewIssueDate);
        },
        [this] { emit renewed(); }, [this](const QString& error) { say(error, SnackBarTone::error); });
}
