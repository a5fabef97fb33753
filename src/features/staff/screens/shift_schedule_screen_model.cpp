/*
 * Feeds a schedule page with today's shifts and drives the sheet that adds one. Setters and attach
 * lead to watch(), which subscribes to one of two shift providers, and show() turns its value into
 * rows and a status. The sheet opens in two steps: openSheet() subscribes to the staff and member
 * lists and raises a waiting flag, then continueSheet() fills the sheet's fields once both have
 * values. The pick and choose methods edit those fields until createShift() builds a shift from
 * them. Writes do not touch the rows, which follow the provider.
 */
#include "features/staff/screens/shift_schedule_screen_model.h"

#include "core/async/timeout_error.h"
#include "core/async/with_timeout.h"
#include "core/modules/service_set.h"
#include "core/providers/provider_scope.h"
#include "core/utils/clock.h"
#include "core/utils/identifiers.h"
#include "domain/permissions/permission_modules.h"
#include "features/permissions/providers/members_stream_provider.h"
#include "features/staff/providers/shift_providers.h"
#include "features/staff/providers/staff_stream_provider.h"
#include "features/staff/services/shift_service.h"

#include <QDebug>
#include <QLocale>
#include <stdexcept>

namespace {

// Hours and minutes in the device's form of a time of day.
QString clockTime(QTime time)
{
    // The locale's short form may carry seconds, so they are cut from the pattern before
    // formatting: "HH:mm:ss" becomes "HH:mm", and 14:05 reads "14:05".
    QString format = QLocale::system().timeFormat(QLocale::ShortFormat);
    format.remove(QStringLiteral(":ss"));
    return QLocale::system().toString(time, format);
}

QString timeOfDay(const Timestamp& moment)
{
    return clockTime(moment.toDateTime().time());
}

// The write waits at most `limit`; past it the shift counts as queued. A refusal the sheet
// words comes back as that text; anything else passes on as it is.
QCoro::Task<> created(const ShiftService* service, ShiftModel shift, Clock* clock)
{
    // Holds the exception beyond its handler, so that it can be reworded below or rethrown with
    // its own type.
    std::exception_ptr failure;
    try {
        QCoro::Task<> write = service->createShift(std::move(shift));
        co_await withTimeout(std::move(write), ShiftScheduleScreenModel::createWait, *clock);
    } catch (const TimeoutError&) {
        qDebug().noquote() << "⏳ createShift timeout, queued";
        // Returning normally makes a timeout look like success to run(), so the sheet closes as it
        // does after a finished write.
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    if (const std::optional<QString> refusal = ShiftPlan::creationRefusal(failure))
        throw std::runtime_error(refusal->toStdString());
    std::rethrow_exception(failure);
}

// The id is taken by value because a coroutine may outlive its caller's arguments; the frame then
// owns its copy.
QCoro::Task<> removed(const ShiftService* service, QString id)
{
    co_await service->deleteShift(std::move(id));
}

}  // namespace

// The times carry no date, so a shift that runs past midnight simply reads with an end earlier
// than its start, such as 22:00 – 06:00.
ShiftRow ShiftRow::of(const ShiftModel& shift)
{
    return {shift.id, shift.shiftTypeEmoji(), shift.staffName,
            shift.shiftTypeLabel() + QStringLiteral(" • ") + timeOfDay(shift.startTime) + QStringLiteral(" – ")
                + timeOfDay(shift.endTime)};
}

ShiftScheduleScreenModel::ShiftScheduleScreenModel(QObject* parent) : RightsPageModel(PermissionModules::staff, parent) {}

ShiftScheduleScreenModel::ShiftScheduleScreenModel(const ServiceSet& services, const QString& staffId, bool personalView,
                                                   QObject* parent)
    : ShiftScheduleScreenModel(parent)
{
    // Both fields are set directly and before attachTo(), so the first watch already uses them and
    // no sourceChanged is emitted during construction.
    m_staffId = staffId;
    m_personal = personalView;
    attachTo(&services);
}

ShiftScheduleScreenModel::~ShiftScheduleScreenModel() = default;

void ShiftScheduleScreenModel::setStaffId(const QString& id)
{
    if (id == m_staffId)
        return;
    m_staffId = id;
    emit sourceChanged();
    // Does nothing until services are attached, so the id and the view may be set in either order
    // beforehand.
    watch();
}

void ShiftScheduleScreenModel::setPersonalView(bool personal)
{
    if (personal == m_personal)
        return;
    m_personal = personal;
    emit sourceChanged();
    watch();
}

void ShiftScheduleScreenModel::attach(const ServiceSet* services)
{
    if (!services) {
        setStatus(Status::Failed, QStringLiteral("Error: no app services"));
        return;
    }
    followRights(*services);
    watch();
}

QDate ShiftScheduleScreenModel::today() const
{
    // Takes the day from the app's Clock when there is one, so the list, the sheet's first day and
    // lastDay() agree on what today is.
    return services() ? services()->get<Clock>().now().toDateTime().date() : QDate::currentDate();
}

void ShiftScheduleScreenModel::watch()
{
    if (!services())
        return;
    ProviderScope& scope = services()->get<ProviderScope>();
    // Both handles are dropped first, because show() picks its branch by which one is set; a
    // leftover m_person would win over the new m_today.
    m_today = {};
    m_person = {};
    // An id without the personal view keeps the store's list and matters only later, as the
    // sheet's preselection.
    if (m_personal && !m_staffId.isEmpty()) {
        m_person = scope.watch<StaffShiftsProvider>(m_staffId);
        connect(m_person.get(), &ProviderBase::changed, this, &ShiftScheduleScreenModel::show);
    } else {
        m_today = scope.watch<TodayShiftsProvider>();
        connect(m_today.get(), &ProviderBase::changed, this, &ShiftScheduleScreenModel::show);
    }
    // Shows what the provider holds already instead of waiting for its next change.
    show();
}

void ShiftScheduleScreenModel::show()
{
    if (m_person) {
        // On false the method stops here and the earlier rows stay as they are.
        if (!showProviderState(*m_person))
            return;
        // The person's shifts of today by the device's clock at each showing.
        const QDate day = today();
        QList<ShiftRow> rows;
        for (const ShiftModel& shift : m_person->value()) {
            // Compares calendar dates, ignoring the time of day. A night shift dated 4 March is
            // therefore left out on 5 March, even if it ends that morning.
            if (shift.date.toDateTime().date() == day)
                rows.append(ShiftRow::of(shift));
        }
        m_rows.setRecords(rows);
        setStatus(rows.isEmpty() ? Status::Empty : Status::Ready);
    } else if (m_today) {
        showList(*m_today, m_rows, &ShiftRow::of);
    }
}

QString ShiftScheduleScreenModel::title() const
{
    return m_personal ? QStringLiteral("My Shift") : QStringLiteral("Shift Schedule");
}

QString ShiftScheduleScreenModel::notice() const
{
    return listNotice(m_personal ? QStringLiteral("No shift scheduled for today")
                                 : QStringLiteral("No shifts scheduled for today"));
}

void ShiftScheduleScreenModel::openSheet()
{
    // The right is asked last, so the personal view or a model without services returns before
    // allowed() is called.
    if (m_personal || !services() || !allowed(PermissionAction::create))
        return;
    ProviderScope& scope = services()->get<ProviderScope>();
    // The lists are watched from the first opening on and then kept. Connecting again at each
    // opening would run continueSheet() several times per change.
    if (!m_activeStaff) {
        m_activeStaff = scope.watch<ActiveStaffStreamProvider>();
        m_activeMembers = scope.watch<ActiveMembersStreamProvider>();
        connect(m_activeStaff.get(), &ProviderBase::changed, this, &ShiftScheduleScreenModel::continueSheet);
        connect(m_activeMembers.get(), &ProviderBase::changed, this, &ShiftScheduleScreenModel::continueSheet);
    }
    // Must be raised before the call below, which returns at once without it. That call serves
    // lists already loaded; otherwise their changed signals resume the opening.
    m_sheetWaiting = true;
    continueSheet();
}

void ShiftScheduleScreenModel::continueSheet()
{
    // The lists go on changing after the sheet has opened. Ignoring those changes keeps
    // m_candidates steady, so m_assignee still points at the same person.
    if (!m_sheetWaiting)
        return;
    if (m_activeStaff->hasError() || m_activeMembers->hasError()) {
        // Ends the request, so a later recovery of the lists does not open the sheet unasked.
        m_sheetWaiting = false;
        say(QStringLiteral("Unable to load staff members. Please try again."), SnackBarTone::standard, 4000);
        return;
    }
    // The flag stays up here: if only one list has arrived, the other's change comes back to this
    // method.
    if (!m_activeStaff->hasValue() || !m_activeMembers->hasValue())
        return;
    m_sheetWaiting = false;
    m_candidates = ShiftPlan::candidates(m_activeMembers->value(), m_activeStaff->value());
    if (m_candidates.isEmpty()) {
        say(QStringLiteral("Add an active team member before scheduling a shift."), SnackBarTone::standard, 4000);
        return;
    }
    m_assignee = ShiftPlan::preselected(m_candidates, m_staffId);
    m_type = ShiftType::morning;
    m_day = today();
    std::tie(m_start, m_end) = ShiftPlan::defaultTimes(m_type);
    // Sent before sheetRequested, so bindings have the new values when the sheet opens.
    emit sheetChanged();
    emit sheetRequested();
}

QStringList ShiftScheduleScreenModel::typeChoices() const
{
    QStringList choices;
    // The order must match the numeric values of ShiftType, since typeIndex() and chooseType()
    // cast between index and enum.
    for (ShiftType type : {ShiftType::morning, ShiftType::afternoon, ShiftType::evening, ShiftType::night, ShiftType::custom})
        choices.append(enumEmoji(type) + QLatin1Char(' ') + enumLabel(type));
    return choices;
}

void ShiftScheduleScreenModel::chooseType(int index)
{
    // The upper bound relies on custom having the highest value in the enum; a type added after it
    // would be refused here.
    if (index < 0 || index > int(ShiftType::custom))
        return;
    m_type = ShiftType(index);
    // Replaces both times, including ones picked by hand, so the type has to be chosen before the
    // times are adjusted.
    std::tie(m_start, m_end) = ShiftPlan::defaultTimes(m_type);
    emit sheetChanged();
}

QDateTime ShiftScheduleScreenModel::lastDay() const
{
    // With today at 1 March 2026 this gives 1 March 2027, at midnight.
    return QDateTime(today().addDays(365), QTime(0, 0));
}

QString ShiftScheduleScreenModel::dateText() const
{
    return QStringLiteral("Date: %1/%2/%3").arg(m_day.day()).arg(m_day.month()).arg(m_day.year());
}

QString ShiftScheduleScreenModel::startText() const
{
    return QStringLiteral("Start: ") + clockTime(m_start);
}

QString ShiftScheduleScreenModel::endText() const
{
    return QStringLiteral("End: ") + clockTime(m_end);
}

void ShiftScheduleScreenModel::pickDay(const QDateTime& day)
{
    if (!day.isValid())
        return;
    m_day = day.date();
    emit sheetChanged();
}

void ShiftScheduleScreenModel::pickStart(const QDateTime& time)
{
    if (!time.isValid())
        return;
    // Drops seconds and milliseconds: 14:30:45 is kept as 14:30.
    m_start = QTime(time.time().hour(), time.time().minute());
    emit sheetChanged();
}

void ShiftScheduleScreenModel::pickEnd(const QDateTime& time)
{
    if (!time.isValid())
        return;
    m_end = QTime(time.time().hour(), time.time().minute());
    emit sheetChanged();
}

QStringList ShiftScheduleScreenModel::assigneeNames() const
{
    QStringList names;
    // Keeps the order of m_candidates, so an index into the names is also the index
    // chooseAssignee() expects.
    for (const ShiftAssignee& assignee : m_candidates)
        names.append(assignee.name);
    return names;
}

void ShiftScheduleScreenModel::chooseAssignee(int index)
{
    if (index < 0 || index >= m_candidates.size() || index == m_assignee)
        return;
    m_assignee = index;
    emit sheetChanged();
}

void ShiftScheduleScreenModel::createShift()
{
    // m_assignee is -1 until a sheet has been prepared, so a call before that ends here.
    if (!services() || m_assignee < 0 || m_assignee >= m_candidates.size())
        return;
    Clock& clock = services()->get<Clock>();
    // The shift is built now and copied into the lambda, so later edits of the sheet's fields do
    // not alter the one being written.
    const ShiftModel shift = ShiftPlan::newShift(generateSafeId(QStringLiteral("shift"), clock), m_candidates.at(m_assignee),
                                                 m_type, m_day, m_start, m_end, clock.now());
    const ShiftService* service = &services()->get<const ShiftService>();
    run(
        createAction, [service, shift, &clock] { return created(service, shift, &clock); }, [this] { emit sheetDone(); },
        [this](const QString& error) { say(error, SnackBarTone::error); });
}

void ShiftScheduleScreenModel::deleteShift(const QString& shiftId)
{
    if (!services())
        return;
    const ShiftService* service = &services()->get<const ShiftService>();
    // Success needs no handler: the row goes when the watched provider reports the list without
    // it.
    run(removed(service, shiftId), [] {}, [this](const QString& error) { say(error, SnackBarTone::error); });
}
