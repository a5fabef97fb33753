#include "features/staff/screens/cash_register_screen_model.h"

#include "core/modules/service_set.h"
#include "core/providers/provider_scope.h"
#include "core/utils/clock.h"
#include "core/utils/validators.h"
#include "domain/permissions/permission_modules.h"
#include "features/permissions/providers/current_store_owner_provider.h"
#include "features/permissions/providers/logged_in_staff_provider.h"
#include "features/staff/models/register_figures.h"
#include "features/staff/providers/registers_for_date_range_provider.h"
#include "features/staff/providers/staff_stream_provider.h"
#include "features/staff/services/cash_register_service.h"
#include "features/staff/staff_routes.h"

#include <QLocale>

namespace {

QCoro::Task<> closedRegister(const CashRegisterService* service, QString id, QString by, double counted, double expected)
{
    co_await service->closeRegister(std::move(id), std::move(by), counted, expected);
}

QString registerDay(QDate day)
{
    return QLocale(QLocale::English).toString(day, QStringLiteral("dd MMM yyyy"));
}

}  // namespace

CashRegisterScreenModel::CashRegisterScreenModel(QObject* parent)
    : RightsPageModel(PermissionModules::cashRegister, parent)
{
}

CashRegisterScreenModel::CashRegisterScreenModel(const ServiceSet& services, const QString& staffId,
                                                 const QString& staffName, QObject* parent)
    : CashRegisterScreenModel(parent)
{
    m_staffId = staffId;
    m_staffName = staffName;
    attachTo(&services);
}

CashRegisterScreenModel::~CashRegisterScreenModel() = default;

void CashRegisterScreenModel::setStaffId(const QString& id)
{
    if (id == m_staffId)
        return;
    m_staffId = id;
    emit personChanged();
    show();
}

void CashRegisterScreenModel::setStaffName(const QString& name)
{
    if (name == m_staffName)
        return;
    m_staffName = name;
    emit personChanged();
}

void CashRegisterScreenModel::attach(const ServiceSet* services)
{
    if (!services) {
        setStatus(Status::Failed, QStringLiteral("Error: no app services"));
        return;
    }
    followRights(*services);
    connect(this, &RightsPageModel::rightsChanged, this, &CashRegisterScreenModel::registerChanged);
    ProviderScope& scope = services->get<ProviderScope>();
    m_staff = scope.watch<StaffStreamProvider>();
    connect(m_staff.get(), &ProviderBase::changed, this, &CashRegisterScreenModel::show);
    m_signedInStaff = scope.watch<LoggedInStaffProvider>();
    m_owner = scope.watch<CurrentStoreOwnerProvider>();
    m_first = m_last = today();
    emit rangeChanged();
    watchRange();
}

QDate CashRegisterScreenModel::today() const
{
    return services() ? services()->get<Clock>().now().toDateTime().date() : QDate::currentDate();
}

void CashRegisterScreenModel::watchRange()
{
    if (!services())
        return;
    // A person's page shows today's register, whatever range the overview last showed.
    const QDate first = personal() ? today() : m_first;
    const QDate last = personal() ? today() : m_last;
    m_range = services()->get<ProviderScope>().watch<RegistersForDateRangeProvider>(
        RegistersForDateRangeProvider::key(first, last));
    connect(m_range.get(), &ProviderBase::changed, this, &CashRegisterScreenModel::show);
    show();
}

void CashRegisterScreenModel::setRange(const QDateTime& first, const QDateTime& last)
{
    const QDate from = first.date();
    const QDate to = last.isValid() ? last.date() : from;
    if (!from.isValid() || (from == m_first && to == m_last))
        return;
    m_first = std::min(from, to);
    m_last = std::max(from, to);
    emit rangeChanged();
    watchRange();
}

void CashRegisterScreenModel::chooseToday()
{
    setRange(QDateTime(today(), QTime(0, 0)), QDateTime(today(), QTime(0, 0)));
}

QString CashRegisterScreenModel::rangeLabel() const
{
    if (m_first == m_last)
        return registerDay(m_first);
    return registerDay(m_first) + QStringLiteral(" - ") + registerDay(m_last);
}

bool CashRegisterScreenModel::todayOnly() const
{
    return m_first == m_last && m_first == today();
}

void CashRegisterScreenModel::show()
{
    if (!m_range)
        return;
    if (personal())
        showPersonal();
    else
        showOverview();
}

void CashRegisterScreenModel::showOverview()
{
    if (!showProviderState(*m_range)) {
        if (status() == Status::Failed && !errorText().startsWith(QStringLiteral("Error: ")))
            setStatus(Status::Failed, QStringLiteral("Error: ") + errorText());
        return;
    }
    // The names wait for nobody: an unloaded or refused staff list names no one.
    const QList<StaffModel> staff = m_staff && m_staff->hasValue() ? m_staff->value() : QList<StaffModel>();
    QList<RegisterRow> rows;
    for (const CashRegisterModel& reg : m_range->value())
        rows.append(RegisterText::row(reg, staff));
    m_rows.setRecords(rows);
    setStatus(rows.isEmpty() ? Status::Empty : Status::Ready);
}

void CashRegisterScreenModel::showPersonal()
{
    if (!showProviderState(*m_range)) {
        if (status() == Status::Failed && !errorText().startsWith(QStringLiteral("Error: ")))
            setStatus(Status::Failed, QStringLiteral("Error: ") + errorText());
        return;
    }
    std::optional<CashRegisterModel> found;
    for (const CashRegisterModel& reg : m_range->value()) {
        if (reg.staffId != m_staffId)
            continue;
        if (!found || (found->closedAt && !reg.closedAt))
            found = reg;
    }
    m_today = found;
    m_movements.setRecords(found ? MovementRow::of(found->movements) : QList<MovementRow>());
    emit registerChanged();
    setStatus(Status::Ready);
}

QString CashRegisterScreenModel::notice() const
{
    if (status() == Status::Failed)
        return errorText();
    if (status() == Status::Empty)
        return QStringLiteral("No staff cash registers for the selected dates");
    return {};
}

std::optional<CashRegisterModel> CashRegisterScreenModel::listed(const QString& id) const
{
    if (!m_range)
        return std::nullopt;
    for (const CashRegisterModel& reg : m_range->value()) {
        if (reg.id == id)
            return reg;
    }
    return std::nullopt;
}

bool CashRegisterScreenModel::openedToday(const CashRegisterModel& reg) const
{
    return reg.openedAt.toDateTime().date() == today();
}

QString CashRegisterScreenModel::rowPath(const QString& registerId) const
{
    const std::optional<CashRegisterModel> reg = listed(registerId);
    if (!reg)
        return {};
    return openedToday(*reg) ? StaffRoutes::cashRegister() : StaffRoutes::cashRegisterRecord();
}

QVariantMap CashRegisterScreenModel::rowExtra(const QString& registerId) const
{
    const std::optional<CashRegisterModel> reg = listed(registerId);
    if (!reg)
        return {};
    if (openedToday(*reg)) {
        const QList<StaffModel> staff = m_staff && m_staff->hasValue() ? m_staff->value() : QList<StaffModel>();
        return {{QStringLiteral("staffId"), reg->staffId}, {QStringLiteral("staffName"), RegisterText::staffName(*reg, staff)}};
    }
    return {{QStringLiteral("register"), QVariant::fromValue(*reg)}};
}

QString CashRegisterScreenModel::dateText() const
{
    return registerDay(m_today ? m_today->openedAt.toDateTime().date() : today());
}

QVariantList CashRegisterScreenModel::summary() const
{
    QVariantList lines;
    for (const RegisterLine& line : RegisterText::summaryLines(m_today))
        lines.append(QVariant::fromValue(line));
    return lines;
}

QString CashRegisterScreenModel::expectedText() const
{
    return QStringLiteral("Expected cash: ") + RegisterFigures::currency(m_today ? RegisterFigures::counterBalance(*m_today) : 0);
}

QString CashRegisterScreenModel::noRegisterText() const
{
    return QStringLiteral("No cash register opened for ") + m_staffName + QStringLiteral(" today");
}

QString CashRegisterScreenModel::closedByName() const
{
    if (m_owner && m_owner->hasValue() && m_owner->value())
        return QStringLiteral("Admin");
    if (m_signedInStaff && m_signedInStaff->value()) {
        const StaffModel& staff = *m_signedInStaff->value();
        return QStringLiteral("Staff (") + staff.roleLabel() + QStringLiteral("): ") + staff.name;
    }
    return QStringLiteral("Staff");
}

bool CashRegisterScreenModel::closeRegister(const QString& countedText)
{
    const std::optional<double> counted = Validators::readDecimal(countedText);
    if (!counted || *counted < 0 || !registerOpen() || !services())
        return false;
    m_closeError.clear();
    emit closeChanged();
    const CashRegisterModel reg = *m_today;
    const double expected = RegisterFigures::counterBalance(reg);
    const QString by = closedByName();
    run(
        closeAction,
        [this, reg, by, counted, expected] {
            return closedRegister(&services()->get<const CashRegisterService>(), reg.id, by, *counted, expected);
        },
        [] {},
        [this](const QString& error) {
            m_closeError = QStringLiteral("Error: ") + error;
            emit closeChanged();
        });
    return true;
}
