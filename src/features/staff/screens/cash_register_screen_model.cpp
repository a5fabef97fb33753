/*
 * Serves two views from one model: one person's cash register of today, or an overview of the
 * store's registers over a range of days. watchRange() holds the provider of the current view and
 * releases the other's; show() turns its state into overview rows or into m_today, which the
 * summary, balance and action methods read. Writes check their input, copy what they need and go
 * through the register service. They leave m_today alone: it is replaced in showPersonal(), when
 * the watched provider has a value.
 */
#include "features/staff/screens/cash_register_screen_model.h"

#include "core/modules/service_set.h"
#include "core/providers/provider_scope.h"
#include "core/utils/clock.h"
#include "core/utils/validators.h"
#include "domain/permissions/permission_modules.h"
#include "features/permissions/providers/current_store_owner_provider.h"
#include "features/permissions/providers/logged_in_staff_provider.h"
#include "core/utils/identifiers.h"
#include "features/hotels/providers/hotel_providers.h"
#include "features/staff/models/register_action_layout.h"
#include "features/staff/models/register_figures.h"
#include "features/staff/providers/register_providers.h"
#include "features/staff/providers/registers_for_date_range_provider.h"
#include "features/staff/providers/staff_stream_provider.h"
#include "features/staff/services/cash_register_service.h"
#include "features/staff/staff_routes.h"

#include <QLocale>

namespace {

// The strings are taken by value because the coroutine can outlive the caller's copies. Awaiting
// here drops any result of the service's task, leaving the plain Task<> that run() is given.
QCoro::Task<> closedRegister(const CashRegisterService* service, QString id, QString by, double counted, double expected)
{
    co_await service->closeRegister(std::move(id), std::move(by), counted, expected);
}

const QString openAction = QStringLiteral("openRegister");
const QString movementAction = QStringLiteral("addMovement");
const QString correctionAction = QStringLiteral("editMovement");

// A movement's amount as the dialogs take it: a number above 0.
std::optional<double> movementAmount(const QString& text)
{
    // "10.50" gives 10.5, while "0", "-5" and text that is no number give nothing.
    const std::optional<double> amount = Validators::readDecimal(text.trimmed());
    if (!amount || *amount <= 0)
        return std::nullopt;
    return amount;
}

// 12.5 becomes "12.50", with a point in every locale, as QString::number ignores the locale. These
// texts fill dialog fields.
QString twoDecimals(double amount)
{
    return QString::number(amount, 'f', 2);
}

// Month names are English whatever the system's language: 5 March 2026 gives "05 Mar 2026".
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
    // Both are set before attachTo(), so that the first watch is already for the right person.
    m_staffId = staffId;
    m_staffName = staffName;
    attachTo(&services);
}

CashRegisterScreenModel::~CashRegisterScreenModel() = default;

// Another person needs another provider, hence the new watch. Before the services are attached
// watchRange() returns at once, and attach() makes up for it.
void CashRegisterScreenModel::setStaffId(const QString& id)
{
    if (id == m_staffId)
        return;
    m_staffId = id;
    emit personChanged();
    watchRange();
}

// The name is used in texts alone, so no provider has to be watched again.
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
    // Changes of rights, owner and hotel are all passed on as registerChanged, so that bindings
    // depending on them are read again.
    connect(this, &RightsPageModel::rightsChanged, this, &CashRegisterScreenModel::registerChanged);
    ProviderScope& scope = services->get<ProviderScope>();
    m_staff = scope.watch<StaffStreamProvider>();
    // The rows take names from the staff list, so they are built again when it arrives after the
    // registers.
    connect(m_staff.get(), &ProviderBase::changed, this, &CashRegisterScreenModel::show);
    // Watched without a connection: closedByName() reads it at the moment a register is closed.
    m_signedInStaff = scope.watch<LoggedInStaffProvider>();
    m_owner = scope.watch<CurrentStoreOwnerProvider>();
    connect(m_owner.get(), &ProviderBase::changed, this, &CashRegisterScreenModel::registerChanged);
    m_hotel = scope.watch<CurrentHotelProvider>();
    connect(m_hotel.get(), &ProviderBase::changed, this, &CashRegisterScreenModel::registerChanged);
    // The dates must be set before watchRange(), which makes the overview provider's key from
    // them.
    m_first = m_last = today();
    emit rangeChanged();
    watchRange();
}

// The app's clock decides which day it is; the system date serves only until the services are
// attached.
QDate CashRegisterScreenModel::today() const
{
    return services() ? services()->get<Clock>().now().toDateTime().date() : QDate::currentDate();
}

void CashRegisterScreenModel::watchRange()
{
    if (!services())
        return;
    ProviderScope& scope = services()->get<ProviderScope>();
    if (personal()) {
        // Emptying the other view's handle makes listed() find nothing in the personal view and
        // keeps the overview's data out of it.
        m_range = {};
        m_personal = scope.watch<StaffTodayRegisterProvider>(m_staffId);
        connect(m_personal.get(), &ProviderBase::changed, this, &CashRegisterScreenModel::show);
    } else {
        m_personal = {};
        m_range = scope.watch<RegistersForDateRangeProvider>(RegistersForDateRangeProvider::key(m_first, m_last));
        connect(m_range.get(), &ProviderBase::changed, this, &CashRegisterScreenModel::show);
    }
    // Shows what the new provider holds already, without waiting for its next change.
    show();
}

// An invalid end means a single day and an invalid start is ignored. The days may come in either
// order: 9 March to 5 March becomes 5 March to 9 March. A range equal to the present one is not
// watched again.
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

// The day is worked out at each call, so an unchanged range stops being today's after midnight.
bool CashRegisterScreenModel::todayOnly() const
{
    return m_first == m_last && m_first == today();
}

// The handle is checked along with the view because the staff list is connected before
// watchRange() has made one.
void CashRegisterScreenModel::show()
{
    if (personal() && m_personal)
        showPersonal();
    else if (!personal() && m_range)
        showOverview();
}

void CashRegisterScreenModel::showOverview()
{
    if (!showProviderState(*m_range)) {
        // The prefix is added only where it is missing, so a text that already begins with it
        // isn't given a second one.
        if (status() == Status::Failed && !errorText().startsWith(QStringLiteral("Error: ")))
            setStatus(Status::Failed, QStringLiteral("Error: ") + errorText());
        return;
    }
    const QList<StaffModel> staff = staffList();
    QList<RegisterRow> rows;
    for (const CashRegisterModel& reg : m_range->value())
        rows.append(RegisterText::row(reg, staff));
    m_rows.setRecords(rows);
    setStatus(rows.isEmpty() ? Status::Empty : Status::Ready);
}

void CashRegisterScreenModel::showPersonal()
{
    if (!showProviderState(*m_personal)) {
        if (status() == Status::Failed && !errorText().startsWith(QStringLiteral("Error: ")))
            setStatus(Status::Failed, QStringLiteral("Error: ") + errorText());
        return;
    }
    // The provider can have a value that holds no register. m_today and the movements are then
    // cleared, yet the status is Ready, not Empty, as the page still has a person to show.
    const std::optional<CashRegisterModel> found = m_personal->value();
    m_today = found;
    m_movements.setRecords(found ? MovementRow::of(found->movements) : QList<MovementRow>());
    // Comes after m_today and the movements are replaced, so bindings that read at once get the
    // new register.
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

// Returns a copy, so the result stays usable when the provider's list changes. Without a range
// provider, as in the personal view, no id is found.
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

// Calendar days are compared, not elapsed hours: at 00:10 a register opened at 23:50 the evening
// before is no longer today's.
bool CashRegisterScreenModel::openedToday(const CashRegisterModel& reg) const
{
    return reg.openedAt.toDateTime().date() == today();
}

// A register opened today leads to the person's register page, an earlier one to the record page.
// rowExtra() makes the same choice, so the two must be changed together or a page gets the wrong
// extra.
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
    // Today's register is passed as a person, whose page watches it live; an earlier one is passed
    // whole.
    if (openedToday(*reg)) {
        return {{QStringLiteral("staffId"), reg->staffId}, {QStringLiteral("staffName"), RegisterText::staffName(*reg, staffList())}};
    }
    return {{QStringLiteral("register"), QVariant::fromValue(*reg)}};
}

// The register's opening day goes before the clock's, as the two can differ once midnight has
// passed.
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

// Without a register the expected cash is shown as 0.
QString CashRegisterScreenModel::expectedText() const
{
    return QStringLiteral("Expected cash: ") + RegisterFigures::currency(m_today ? RegisterFigures::counterBalance(*m_today) : 0);
}

QString CashRegisterScreenModel::noRegisterText() const
{
    return QStringLiteral("No cash register opened for ") + m_staffName + QStringLiteral(" today");
}

QList<StaffModel> CashRegisterScreenModel::staffList() const
{
    // The names wait for nobody: an unloaded or refused staff list names no one.
    return m_staff && m_staff->hasValue() ? m_staff->value() : QList<StaffModel>();
}

QList<StaffModel> CashRegisterScreenModel::activeStaff() const
{
    QList<StaffModel> active;
    for (const StaffModel& member : staffList()) {
        if (member.isActive)
            active.append(member);
    }
    return active;
}

// Either source is enough: the role "owner" in the current hotel, or a yes from the owner
// provider. An owner provider without a value counts as no.
bool CashRegisterScreenModel::isOwner() const
{
    if (m_hotel && m_hotel->value() && m_hotel->value()->role == QLatin1String("owner"))
        return true;
    return m_owner && m_owner->hasValue() && m_owner->value();
}

QString CashRegisterScreenModel::personName() const
{
    return m_today ? RegisterText::staffName(*m_today, staffList(), m_staffName) : QStringLiteral("Not assigned");
}

QString CashRegisterScreenModel::openTitle() const
{
    return QStringLiteral("Open ") + m_staffName + QStringLiteral(" Cash Register");
}

QVariantMap CashRegisterScreenModel::actionWidths(double width, double textScale) const
{
    // The flag is meant for a register that exists and is closed; with none opened there is
    // nothing to reopen.
    const RegisterActionLayout layout = RegisterActionLayout::of(width, hasRegister() && !registerOpen(), textScale);
    return {{QStringLiteral("cashIn"), layout.cashIn},
            {QStringLiteral("expense"), layout.expense},
            {QStringLiteral("close"), layout.close},
            {QStringLiteral("reopen"), layout.reopen}};
}

// Used by the writes that need nothing done on success; a failure shows in a red snack bar. It
// reports nothing back, so a caller's true means that the input was accepted, not that the write
// succeeded.
void CashRegisterScreenModel::startWrite(const QString& action, std::function<QCoro::Task<>()> write)
{
    run(action, std::move(write), [] {}, [this](const QString& error) { say(error, SnackBarTone::error); });
}

bool CashRegisterScreenModel::openRegister(const QString& openingText)
{
    if (!services() || !personal())
        return false;
    // Text that is no number counts as 0, so "abc" opens the register with 0, while "-5" is
    // refused.
    const double opening = Validators::readDecimal(openingText.trimmed()).value_or(0);
    if (opening < 0)
        return false;
    const Clock& clock = services()->get<Clock>();
    CashRegisterModel reg;
    reg.id = generateSafeId(QStringLiteral("register"), clock);
    reg.staffId = m_staffId;
    reg.staffName = m_staffName;
    reg.openedAt = clock.now();
    reg.openingBalance = opening;
    const CashRegisterService* service = &services()->get<const CashRegisterService>();
    // The register is captured by value, so choosing another person meanwhile can't alter what is
    // written.
    startWrite(openAction, [service, reg] { return service->openRegister(reg); });
    return true;
}

bool CashRegisterScreenModel::addMovement(bool inflow, const QString& amountText, const QString& reason)
{
    const std::optional<double> amount = movementAmount(amountText);
    // Reading m_today below relies on registerOpen() being false when there is no register.
    if (!amount || !registerOpen() || !services())
        return false;
    CashMovement movement;
    movement.amount = *amount;
    movement.reason = reason.trimmed();
    movement.isInflow = inflow;
    movement.timestamp = services()->get<Clock>().now();
    const CashRegisterService* service = &services()->get<const CashRegisterService>();
    // Copied because m_today may be replaced or cleared before the write runs.
    const QString id = m_today->id;
    startWrite(movementAction, [service, id, movement] { return service->addCashMovement(id, movement); });
    return true;
}

// The row is an index into m_today's movements as stored there; one out of range gives an empty
// map.
QVariantMap CashRegisterScreenModel::movementAt(int row) const
{
    if (!m_today || row < 0 || row >= m_today->movements.size())
        return {};
    const CashMovement& m = m_today->movements.at(row);
    return {{QStringLiteral("inflow"), m.isInflow},
            {QStringLiteral("amount"), twoDecimals(m.amount)},
            {QStringLiteral("reason"), m.reason}};
}

bool CashRegisterScreenModel::editMovement(int row, bool inflow, const QString& amountText, const QString& reason)
{
    const std::optional<double> amount = movementAmount(amountText);
    if (!amount || !registerOpen() || !services() || row < 0 || row >= m_today->movements.size())
        return false;
    // Starting from the stored movement keeps what the dialog doesn't edit, such as its timestamp.
    CashMovement corrected = m_today->movements.at(row);
    corrected.amount = *amount;
    corrected.reason = reason.trimmed();
    corrected.isInflow = inflow;
    const CashRegisterService* service = &services()->get<const CashRegisterService>();
    const QString id = m_today->id;
    startWrite(correctionAction, [service, id, corrected] { return service->updateCashMovement(id, corrected); });
    return true;
}

// Entry 0 is "Not assigned" and entry n is active member n - 1. balanceStaffIndex() and
// saveBalances() count the same way, so the order and the filter must stay alike in all three.
QStringList CashRegisterScreenModel::balanceStaffNames() const
{
    QStringList names{QStringLiteral("Not assigned")};
    for (const StaffModel& member : activeStaff())
        names.append(member.name);
    return names;
}

int CashRegisterScreenModel::balanceStaffIndex() const
{
    if (!m_today)
        return 0;
    const QList<StaffModel> active = activeStaff();
    const QString shown = personName().trimmed();
    for (qsizetype i = 0; i < active.size(); ++i) {
        // The first member whose id or trimmed name matches wins. With active members A and B and
        // a register of B, i is 1 and the result 2; without a match it is 0, "Not assigned".
        if (active.at(i).id == m_today->staffId || active.at(i).name.trimmed() == shown)
            return int(i) + 1;
    }
    return 0;
}

QVariantMap CashRegisterScreenModel::balanceFields() const
{
    if (!m_today)
        return {};
    return {{QStringLiteral("opening"), twoDecimals(m_today->openingBalance)},
            {QStringLiteral("closing"), twoDecimals(m_today->closingBalance)},
            {QStringLiteral("cashIn"), twoDecimals(RegisterFigures::cashIn(*m_today))},
            {QStringLiteral("expenses"), twoDecimals(RegisterFigures::expenses(*m_today))}};
}

bool CashRegisterScreenModel::saveBalances(int staffIndex, const QString& opening, const QString& closing,
                                           const QString& cashIn, const QString& expenses)
{
    CashRegisterService::BalanceCorrection correction;
    // Each text is paired with the figure it fills, so one rule serves all four: a number of 0 or
    // more. A single bad text refuses the whole save, and only the local correction has been
    // touched by then.
    const std::pair<const QString*, double*> fields[] = {
        {&opening, &correction.opening}, {&closing, &correction.closing},
        {&cashIn, &correction.cashIn}, {&expenses, &correction.expenses}};
    for (const auto& [text, figure] : fields) {
        const std::optional<double> read = Validators::readDecimal(text->trimmed());
        if (!read || *read < 0)
            return false;
        *figure = *read;
    }
    // Ownership is checked at the save itself, whatever the page shows.
    if (!m_today || !services() || !isOwner())
        return false;
    const QList<StaffModel> active = activeStaff();
    // Index 1 is the first active member. 0, or an index beyond the list, leaves the correction's
    // staff fields at their defaults.
    if (staffIndex > 0 && staffIndex <= active.size()) {
        correction.staffId = active.at(staffIndex - 1).id;
        correction.staffName = active.at(staffIndex - 1).name;
    }
    const CashRegisterService* service = &services()->get<const CashRegisterService>();
    const QString id = m_today->id;
    // Here run()'s own answer is returned, and success is signalled with balancesSaved.
    return run(
        balancesAction, [service, id, correction] { return service->updateBalances(id, correction); },
        [this] { emit balancesSaved(); }, [this](const QString& error) { say(error, SnackBarTone::error); });
}

// Ownership goes first, so an owner who is also signed in as staff closes as "Admin". A member A
// with the role label Cashier gives "Staff (Cashier): A", and with nobody known it is plain
// "Staff".
QString CashRegisterScreenModel::closedByName() const
{
    if (isOwner())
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
    // A count of 0 is valid, as a drawer can be empty; a negative one is refused.
    if (!counted || *counted < 0 || !registerOpen() || !services())
        return false;
    // The last failure is cleared before the new attempt, so its text doesn't stay on show.
    m_closeError.clear();
    emit closeChanged();
    // The register, its expected cash and the closer's name are fixed now, so what is written
    // belongs to the register that was counted, even if m_today changes before the write runs.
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
            // A failed close is kept in m_closeError and told by closeChanged, where the other
            // writes use a snack bar.
            m_closeError = QStringLiteral("Error: ") + error;
            emit closeChanged();
        });
    return true;
}
