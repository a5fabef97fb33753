/*
 * Feeds the events page: the list of bookings with its status filter, the form that creates or
 * edits one, and deletion. The watched provider's list is kept unfiltered in `m_listed`, and the
 * rows are made from it; `openForm` looks up the edited event there and sets the form's state,
 * which `submit` then turns into a whole event. Both kinds of write pass through `explained`, so
 * their failures reach the page already worded. Amounts are worked out in whole paise and turned
 * back into rupees to be stored or shown.
 */
#include "features/compliance/screens/events_screen_model.h"

#include "core/data/db/database_error.h"
#include "core/modules/service_set.h"
#include "core/providers/provider_scope.h"
#include "core/utils/clock.h"
#include "core/utils/validators.h"
#include "core/utils/error_text.h"
#include "core/utils/formatters.h"
#include "core/utils/identifiers.h"
#include "core/utils/money.h"
#include "features/compliance/compliance_routes.h"
#include "features/compliance/screens/register_dates.h"
#include "features/compliance/screens/register_texts.h"
#include "features/permissions/services/module_permission_denied.h"
#include "features/permissions/services/permission_center.h"

#include <stdexcept>

namespace {
// A new booking's form starts this many days from now: opened on 1 March, it proposes 8 March.
constexpr int eventFormDaysAhead = 7;
constexpr int eventPickerDays = 365;
// The form's status choices by position: enquired is 0, completed 1 and cancelled 2.
// `formStatusChoice` and `chooseFormStatus` both count by this list, so its order must match the
// one the form shows.
const QList<EventStatus> formStatusChoices{EventStatus::enquired, EventStatus::completed, EventStatus::cancelled};

// The pointers refer to string literals, which last as long as the program, so the struct may be
// copied and returned freely.
struct StatusShades
{
    const char* background;
    const char* text;
};

StatusShades shadesOf(EventStatus status)
{
    switch (status) {
    case EventStatus::enquired:
        return {"#FFF8E1", "#4E342E"};
    case EventStatus::confirmed:
        return {"#E3F2FD", "#1565C0"};
    case EventStatus::completed:
        return {"#E8F5E9", "#2E7D32"};
    // Cancelled takes the red pair below, as does a value outside the enum.
    case EventStatus::cancelled:
        break;
    }
    return {"#FFEBEE", "#C62828"};
}

// The code a database error carries, for one without a message.
QString errorCode(DatabaseError::Kind kind)
{
    switch (kind) {
    case DatabaseError::Kind::Argument:
        return QStringLiteral("invalid-argument");
    case DatabaseError::Kind::State:
        return QStringLiteral("failed-precondition");
    case DatabaseError::Kind::Unsupported:
        return QStringLiteral("unimplemented");
    case DatabaseError::Kind::NotFound:
        return QStringLiteral("not-found");
    case DatabaseError::Kind::PermissionDenied:
        return QStringLiteral("permission-denied");
    case DatabaseError::Kind::Unavailable:
        return QStringLiteral("unavailable");
    case DatabaseError::Kind::Aborted:
        return QStringLiteral("aborted");
    case DatabaseError::Kind::DeadlineExceeded:
        return QStringLiteral("deadline-exceeded");
    // Internal shares its code with a kind this switch doesn't know.
    case DatabaseError::Kind::Internal:
        break;
    }
    return QStringLiteral("internal");
}

// The write, failing with the page's words for its failure.
QCoro::Task<> explained(QCoro::Task<> write, QString prefix, PermissionAction action)
{
    QString failed;
    try {
        // The write is itself a coroutine, so even a failure before its first wait is held in the
        // task and comes out at this `co_await`, inside the `try`.
        co_await std::move(write);
    } catch (...) {
        failed = EventsScreenModel::failureText(std::current_exception(), prefix, action);
    }
    // Thrown after the handler has ended, as a plain error whose text is the page's wording. An
    // empty text is taken as success.
    if (!failed.isEmpty())
        throw std::runtime_error(failed.toStdString());
}

QCoro::Task<> savedEvent(const EventService* service, EventModel event, bool update)
{
    // Both ways get the whole event; the flag was settled in `submit`, so a form opened later
    // can't turn a create into an update.
    if (update)
        co_await service->updateEvent(std::move(event));
    else
        co_await service->createEvent(std::move(event));
}

QCoro::Task<> deletedEvent(const EventService* service, QString id)
{
    co_await service->deleteEvent(std::move(id));
}

// A typed amount: 0 when blank, none when it is no finite number of 0 or more.
std::optional<double> typedAmount(const QString& text)
{
    // Blank is answered before parsing, as the parser's "none" would otherwise refuse an amount
    // left out.
    if (text.trimmed().isEmpty())
        return 0.0;
    const std::optional<double> value = Validators::readDecimal(text);
    // "abc" and "-5" both end here as none, which `submit` reports, unlike a blank that counts as
    // 0.
    if (!value || *value < 0)
        return std::nullopt;
    // Rounded now, so the stored price is the one the total is worked out from.
    return Money::roundToPaise(*value);
}
}  // namespace

namespace EventMoney {

double total(qint64 guests, double perPlatePrice)
{
    // The price becomes whole paise before it is multiplied, so no binary fraction grows with the
    // guests: 3 guests at 99.99 are 3 × 9999 = 29997 paise, or 299.97.
    return Money::rupees(guests * Money::paise(perPlatePrice));
}

QString wholeRupees(double amount)
{
    return Formatters::wholeRupees(Money::rupees(Money::paise(amount)));
}

qint64 duePaise(double totalAmount, double advancePaid)
{
    // Each side is converted before the subtraction, which is then exact. An advance above the
    // total gives a negative result: 500 less 600 is -10000 paise.
    return Money::paise(totalAmount) - Money::paise(advancePaid);
}

QString formText(double amount)
{
    // Two decimals and no group separators, so 1234.5 fills the field as "1234.50" and
    // `typedAmount` can read it back.
    return QString::number(Money::rupees(Money::paise(amount)), 'f', 2);
}

}  // namespace EventMoney

EventRow EventRow::of(const EventModel& event, const Clock& clock)
{
    EventRow row;
    row.id = event.id;
    row.name = event.eventName;
    // The effective status is used for name, label and colours alike, so they agree with each
    // other and with the filter in `showEvents`.
    const EventStatus status = event.effectiveStatus();
    row.status = enumName(status);
    row.statusLabel = enumLabel(status);
    row.statusBackground = QString::fromLatin1(shadesOf(status).background);
    row.statusText = QString::fromLatin1(shadesOf(status).text);
    // Compared with the moment the row is made; a row doesn't turn past by itself until the list
    // is shown again.
    row.past = event.eventDate < clock.now();
    row.subtitle = Formatters::dayMonthYear(event.eventDate) + QStringLiteral(" • ") +
                   QString::number(event.guestCount) + QStringLiteral(" guests");
    row.clientName = event.clientName;
    row.clientPhone = event.clientPhone;
    // Without menu items the heading stays empty, and the loop below adds no lines.
    if (!event.menu.isEmpty())
        row.menuHeading = QStringLiteral("Menu Items (%1)").arg(event.menu.size());
    for (const EventMenuItem& line : event.menu)
        row.menu.append(QVariantMap{{QStringLiteral("name"), line.name},
                                    {QStringLiteral("quantity"), QStringLiteral("×") + QString::number(line.quantity)}});
    row.instructions = event.specialInstructions.value_or(QString());
    row.totalText = QStringLiteral("Total: ") + EventMoney::wholeRupees(event.totalAmount);
    // A total of 299.97 with 100 paid leaves 19997 paise, so a due line appears. Paid in full or
    // overpaid, the difference is 0 or less and the text stays empty.
    const qint64 due = EventMoney::duePaise(event.totalAmount, event.advancePaid);
    if (due > 0)
        row.dueText = QStringLiteral("Due: ") + Formatters::wholeRupees(Money::rupees(due));
    return row;
}

EventsScreenModel::EventsScreenModel(QObject* parent) : RightsPageModel(ComplianceRoutes::events(), parent)
{
    // `submitText` depends on whether a save is running and on whether an event is edited, so the
    // signals of both are passed on as its own.
    connect(this, &ScreenModel::runningActionsChanged, this, &EventsScreenModel::submitTextChanged);
    connect(this, &EventsScreenModel::formChanged, this, &EventsScreenModel::submitTextChanged);
}

EventsScreenModel::EventsScreenModel(const ServiceSet& services, QObject* parent) : EventsScreenModel(parent)
{
    attachTo(&services);
}

void EventsScreenModel::attach(const ServiceSet* services)
{
    if (!services)
        return;
    followRights(*services);
    watchList();
}

const Clock& EventsScreenModel::clock() const
{
    // Falls back to the system clock, so the form's dates can be read before services are
    // attached.
    return services() ? services()->get<Clock>() : Clock::system();
}

void EventsScreenModel::watchList()
{
    // Only the list shown is watched; the upcoming one starts from the day it is made again.
    ProviderScope& scope = services()->get<ProviderScope>();
    m_upcoming = {};
    m_all = {};
    if (m_showAll) {
        m_all = scope.watch<AllEventsProvider>();
        connect(m_all.get(), &ProviderBase::changed, this, &EventsScreenModel::showEvents);
    } else {
        m_upcoming = scope.watch<UpcomingEventsProvider>();
        connect(m_upcoming.get(), &ProviderBase::changed, this, &EventsScreenModel::showEvents);
    }
    // The provider may hold a list already, which `changed` wouldn't announce again.
    showEvents();
}

void EventsScreenModel::showEvents()
{
    // The two providers are different classes, so one branch is cast to their shared base to give
    // the expression one type. The flag must match the handle `watchList` filled, as the other one
    // is empty.
    const ValueProvider<QList<EventModel>>& list =
        m_showAll ? static_cast<const ValueProvider<QList<EventModel>>&>(*m_all) : *m_upcoming;
    if (showProviderState(list)) {
        // Kept before filtering: `openForm` can then find an event the filter hides, and `notice`
        // can tell an empty list from a filter that matches nothing.
        m_listed = list.value();
        QList<EventRow> rows;
        for (const EventModel& event : m_listed) {
            if (m_statusFilter.isEmpty() || event.effectiveStatusName() == m_statusFilter)
                rows.append(EventRow::of(event, clock()));
        }
        m_rows.setRecords(rows);
        setStatus(rows.isEmpty() ? Status::Empty : Status::Ready);
    }
    // Sent even when the provider had no list to show, in which case rows and `m_listed` are
    // unchanged.
    emit listChanged();
}

QString EventsScreenModel::notice() const
{
    if (status() == Status::Failed)
        return QStringLiteral("Error: ") + errorText();
    if (status() != Status::Empty)
        return {};
    // An empty list is told first. Past this point there are events but no rows, so a filter is
    // set; for a label "Cancelled" in the upcoming list the text is "No cancelled events
    // upcoming.".
    if (m_listed.isEmpty())
        return QStringLiteral("No events scheduled");
    return QStringLiteral("No ") + statusLabel(m_statusFilter).toLower() + QStringLiteral(" events") +
           (m_showAll ? QString() : QStringLiteral(" upcoming")) + QLatin1Char('.');
}

QStringList EventsScreenModel::statuses()
{
    QStringList names;
    for (const char* name : EnumTraits<EventStatus>::names)
        names.append(QString::fromLatin1(name));
    return names;
}

QString EventsScreenModel::statusLabel(const QString& status)
{
    return enumLabel(enumFromString<EventStatus>(status));
}

QString EventsScreenModel::statusBackground(const QString& status)
{
    return QString::fromLatin1(shadesOf(enumFromString<EventStatus>(status)).background);
}

QString EventsScreenModel::statusTextColour(const QString& status)
{
    return QString::fromLatin1(shadesOf(enumFromString<EventStatus>(status)).text);
}

void EventsScreenModel::toggleShowAll()
{
    m_showAll = !m_showAll;
    if (services())
        watchList();
}

void EventsScreenModel::filterStatus(const QString& status)
{
    // A name that is no status, the empty one included, clears the filter and shows all events
    // again.
    m_statusFilter = statuses().contains(status) ? status : QString();
    // The filter works on the list already watched, so no provider is changed for it.
    if (services())
        showEvents();
}

bool EventsScreenModel::openForm(const QString& id)
{
    std::optional<EventModel> edited;
    for (const EventModel& event : m_listed) {
        if (!id.isEmpty() && event.id == id)
            edited = event;
    }
    // An empty id asks for a new event. An id that isn't in the list, say of an event deleted
    // meanwhile, is refused rather than opened as a new one.
    if (!id.isEmpty() && !edited)
        return false;
    if (!allowed(edited ? PermissionAction::update : PermissionAction::create))
        return false;
    // The form's state is changed from here on, after all checks, so a refused opening leaves it
    // alone.
    m_edited = edited;
    const EventStatus effective = edited ? edited->effectiveStatus() : EventStatus::enquired;
    // A confirmed booking opens on enquired, because the form's choices have no confirmed entry.
    m_formStatus = effective == EventStatus::completed || effective == EventStatus::cancelled ? effective
                                                                                               : EventStatus::enquired;
    m_formDate = edited ? edited->eventDate : RegisterDates::daysLater(clock().now(), eventFormDaysAhead);
    emit formChanged();
    return true;
}

QString EventsScreenModel::formGuests() const
{
    // Empty for a new event, so the user must type a count; a proposed 0 would be refused by
    // `submit`.
    return m_edited ? QString::number(m_edited->guestCount) : QString();
}

QString EventsScreenModel::formPrice() const
{
    return m_edited ? EventMoney::formText(m_edited->perPlatePrice) : QString();
}

QString EventsScreenModel::formAdvance() const
{
    return m_edited ? EventMoney::formText(m_edited->advancePaid) : QString();
}

QString EventsScreenModel::formInstructions() const
{
    return m_edited ? m_edited->specialInstructions.value_or(QString()) : QString();
}

QString EventsScreenModel::formDateText() const
{
    return QStringLiteral("Date: ") + Formatters::dayMonthYear(m_formDate);
}

QDateTime EventsScreenModel::firstEventDay() const
{
    // Midnight at the start of today, so today itself can still be picked whatever the hour.
    return QDateTime(clock().now().toDateTime().date(), QTime(0, 0));
}

QDateTime EventsScreenModel::lastEventDay() const
{
    return RegisterDates::daysLater(clock().now(), eventPickerDays).toDateTime();
}

void EventsScreenModel::pickDate(const QVariant& day)
{
    // A value that yields no day leaves the chosen date as it was, without a signal.
    if (const std::optional<Timestamp> start = RegisterDates::startOfPickedDay(day)) {
        m_formDate = *start;
        emit formChanged();
    }
}

int EventsScreenModel::formStatusChoice() const
{
    return int(formStatusChoices.indexOf(m_formStatus));
}

void EventsScreenModel::chooseFormStatus(int choice)
{
    // Guards the lookup below, which must not be given -1 or a position past the end.
    if (choice < 0 || choice >= formStatusChoices.size())
        return;
    m_formStatus = formStatusChoices.at(choice);
    emit formChanged();
}

QString EventsScreenModel::submitText() const
{
    if (saving())
        return editing() ? QStringLiteral("Updating...") : QStringLiteral("Creating...");
    return editing() ? QStringLiteral("Update Event") : QStringLiteral("Create Event");
}

void EventsScreenModel::submit(const QString& name, const QString& client, const QString& phone, const QString& guests,
                               const QString& price, const QString& advance, const QString& instructions)
{
    // A second press while the save runs is ignored, so one form doesn't create two events.
    if (saving() || !services())
        return;
    const bool update = editing();
    const PermissionAction action = update ? PermissionAction::update : PermissionAction::create;
    // The right is asked for again, as it may have changed since the form was opened.
    if (!allowed(action))
        return;
    bool whole = false;
    qint64 guestCount = guests.trimmed().toLongLong(&whole);
    // "12.5", "abc" and a blank are no whole numbers; as 0 they fall under the same check as a
    // typed 0 or -3. The checks run from name to amounts, and the first that fails is the one
    // told.
    if (!whole)
        guestCount = 0;
    if (name.trimmed().isEmpty()) {
        say(QStringLiteral("Please enter an event name"));
        return;
    }
    if (client.trimmed().isEmpty()) {
        say(QStringLiteral("Please enter a client name"));
        return;
    }
    if (guestCount <= 0) {
        say(QStringLiteral("Please enter a valid guest count"));
        return;
    }
    const std::optional<double> perPlate = typedAmount(price);
    const std::optional<double> paid = typedAmount(advance);
    if (!perPlate || !paid) {
        say(QStringLiteral("Enter valid, non-negative price and advance amounts"));
        return;
    }
    EventModel event;
    // An update keeps the event's id, so it is saved as the same event.
    event.id = update ? m_edited->id : generateSafeId(QStringLiteral("event"), clock());
    event.eventName = name.trimmed();
    event.clientName = client.trimmed();
    event.clientPhone = phone.trimmed();
    event.eventDate = m_formDate;
    event.guestCount = guestCount;
    // The form has no menu fields. Without this copy an update would hand the service an event
    // with an empty menu.
    if (update)
        event.menu = m_edited->menu;
    event.perPlatePrice = *perPlate;
    // Worked out afresh on each save, so it follows a changed count or price: 50 guests at 250.50
    // make 12525.00.
    event.totalAmount = EventMoney::total(guestCount, *perPlate);
    event.advancePaid = *paid;
    event.specialInstructions = registerText(instructions);
    // Editing keeps the first creation time, as the whole event is written anew.
    event.createdAt = update ? m_edited->createdAt : clock().now();
    event.status = m_formStatus;
    // The event is captured by value, so changes to the form during the save don't reach it. On
    // success the signal goes out before the message.
    run(
        saveAction,
        [this, event, update, action] {
            return explained(savedEvent(&services()->get<const EventService>(), event, update),
                             QStringLiteral("Failed to save event: "), action);
        },
        [this, update] {
            emit eventSaved();
            say(update ? QStringLiteral("Event updated ✓") : QStringLiteral("Event created ✓"));
        },
        [this](const QString& error) { say(error); });
}

QString EventsScreenModel::deleteQuestion(const QString& name)
{
    return QStringLiteral("Are you sure you want to delete \"") + name + QStringLiteral("\"?");
}

bool EventsScreenModel::mayDelete()
{
    return allowed(PermissionAction::delete_);
}

void EventsScreenModel::deleteEvent(const QString& id)
{
    if (!services())
        return;
    // The id is part of the action's name, so deletions of different events are told apart.
    run(
        deleteAction + id,
        [this, id] {
            return explained(deletedEvent(&services()->get<const EventService>(), id),
                             QStringLiteral("Failed to delete event: "), PermissionAction::delete_);
        },
        [this] { say(QStringLiteral("Event deleted ✓")); }, [this](const QString& error) { say(error); });
}

QString EventsScreenModel::failureText(const std::exception_ptr& failure, const QString& prefix, PermissionAction action)
{
    try {
        // Thrown again so that the handlers below can sort the failure by its type.
        std::rethrow_exception(failure);
    } catch (const ModulePermissionDenied& denied) {
        // The denial brings its own full sentence, so the prefix is left off.
        return denied.message();
    } catch (const DatabaseError& error) {
        // A refusal is known by its kind or, when it comes under another kind, by its text; both
        // get the same message for the tried action.
        if (error.kind() == DatabaseError::Kind::PermissionDenied ||
            error.message().toLower().contains(QLatin1String("missing or insufficient permissions")))
            return PermissionCenter::deniedActionMessage(ComplianceRoutes::events(), action);
        // An error without a message shows its code instead: a NotFound on deletion reads "Failed
        // to delete event: not-found".
        return prefix + (error.message().isEmpty() ? errorCode(error.kind()) : error.message());
    } catch (...) {
        // The leading `::` picks the free function; inside this class the bare name means the
        // member that `notice` uses.
        return prefix + ::errorText(failure);
    }
}
