#pragma once
#include "core/providers/record_list_model.h"
#include "features/compliance/providers/register_providers.h"
#include "features/permissions/widgets/rights_page_model.h"

#include <QDateTime>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <exception>

// One booking as its card shows it.
struct EventRow
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString status MEMBER status)
    Q_PROPERTY(QString statusLabel MEMBER statusLabel)
    Q_PROPERTY(QString statusBackground MEMBER statusBackground)
    Q_PROPERTY(QString statusText MEMBER statusText)
    Q_PROPERTY(bool past MEMBER past)
    Q_PROPERTY(QString subtitle MEMBER subtitle)
    Q_PROPERTY(QString clientName MEMBER clientName)
    Q_PROPERTY(QString clientPhone MEMBER clientPhone)
    Q_PROPERTY(QString menuHeading MEMBER menuHeading)
    Q_PROPERTY(QVariantList menu MEMBER menu)
    Q_PROPERTY(QString instructions MEMBER instructions)
    Q_PROPERTY(QString totalText MEMBER totalText)
    Q_PROPERTY(QString dueText MEMBER dueText)
public:
    QString id;
    QString name;
    QString status;             // the effective status's name
    QString statusLabel;
    QString statusBackground;
    QString statusText;
    bool past = false;          // dated before now
    QString subtitle;           // "5/3/2026 • 120 guests"
    QString clientName;
    QString clientPhone;
    QString menuHeading;        // "Menu Items (3)", or empty without lines
    QVariantList menu;          // maps of "name" and "quantity" ("×3")
    QString instructions;       // empty for none
    QString totalText;          // "Total: ₹962"
    QString dueText;            // "Due: ₹462", or empty when nothing is due

    static EventRow of(const EventModel& event, const Clock& clock);
    friend bool operator==(const EventRow&, const EventRow&) = default;
};

Q_DECLARE_METATYPE(EventRow)

// How a booking's money is figured: in whole paise, so a total and what is due are the ones
// the figures typed give.
namespace EventMoney {
// Guests × price per plate.
double total(qint64 guests, double perPlatePrice);
// "₹962": whole rupees, halves away from zero, from the amount in paise.
QString wholeRupees(double amount);
// The total less the advance, in paise; 0 or below when nothing is due.
qint64 duePaise(double totalAmount, double advancePaid);
// A stored amount as the form shows it: two decimals ("1499.50").
QString formText(double amount);
}  // namespace EventMoney

// "/events": upcoming or all bookings with a status filter, the booking form and deleting.
class EventsScreenModel : public RightsPageModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RecordListModel* events READ events CONSTANT)
    Q_PROPERTY(QString notice READ notice NOTIFY listChanged)
    Q_PROPERTY(bool showAll READ showAll NOTIFY listChanged)
    Q_PROPERTY(QString statusFilter READ statusFilter NOTIFY listChanged)
    Q_PROPERTY(QStringList statuses READ statuses CONSTANT)
    Q_PROPERTY(bool editing READ editing NOTIFY formChanged)
    Q_PROPERTY(QString formHeading READ formHeading NOTIFY formChanged)
    Q_PROPERTY(QString formName READ formName NOTIFY formChanged)
    Q_PROPERTY(QString formClient READ formClient NOTIFY formChanged)
    Q_PROPERTY(QString formPhone READ formPhone NOTIFY formChanged)
    Q_PROPERTY(QString formGuests READ formGuests NOTIFY formChanged)
    Q_PROPERTY(QString formPrice READ formPrice NOTIFY formChanged)
    Q_PROPERTY(QString formAdvance READ formAdvance NOTIFY formChanged)
    Q_PROPERTY(QString formInstructions READ formInstructions NOTIFY formChanged)
    Q_PROPERTY(QString formStatus READ formStatus NOTIFY formChanged)
    Q_PROPERTY(int formStatusChoice READ formStatusChoice NOTIFY formChanged)
    Q_PROPERTY(QDateTime formDate READ formDate NOTIFY formChanged)
    Q_PROPERTY(QString formDateText READ formDateText NOTIFY formChanged)
    Q_PROPERTY(QDateTime firstEventDay READ firstEventDay NOTIFY formChanged)
    Q_PROPERTY(QDateTime lastEventDay READ lastEventDay NOTIFY formChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY runningActionsChanged)
    Q_PROPERTY(QString submitText READ submitText NOTIFY submitTextChanged)
public:
    static inline const QString saveAction = QStringLiteral("saveEvent");
    static inline const QString deleteAction = QStringLiteral("deleteEvent");

    explicit EventsScreenModel(QObject* parent = nullptr);
    explicit EventsScreenModel(const ServiceSet& services, QObject* parent = nullptr);

    RecordListModel* events() { return &m_rows; }
    const QList<EventRow>& shownEvents() const { return m_rows.records(); }
    // "Error: " and the error, "No events scheduled", "No cancelled events upcoming." and the
    // like under a filter; else empty.
    QString notice() const;
    bool showAll() const { return m_showAll; }
    QString statusFilter() const { return m_statusFilter; }
    // The four statuses' names in their order.
    static QStringList statuses();
    Q_INVOKABLE static QString statusLabel(const QString& status);
    Q_INVOKABLE static QString statusBackground(const QString& status);
    Q_INVOKABLE static QString statusTextColour(const QString& status);
    // The list chip: upcoming or every event.
    Q_INVOKABLE void toggleShowAll();
    // A status's name, or empty for every status.
    Q_INVOKABLE void filterStatus(const QString& status);

    // The form opens for the event of `id`, or empty for a new one, with the right for that.
    Q_INVOKABLE bool openForm(const QString& id);
    bool editing() const { return m_edited.has_value(); }
    QString formHeading() const { return editing() ? QStringLiteral("Edit event") : QStringLiteral("New event"); }
    QString formName() const { return m_edited ? m_edited->eventName : QString(); }
    QString formClient() const { return m_edited ? m_edited->clientName : QString(); }
    QString formPhone() const { return m_edited ? m_edited->clientPhone : QString(); }
    QString formGuests() const;
    QString formPrice() const;
    QString formAdvance() const;
    QString formInstructions() const;
    QString formStatus() const { return enumName(m_formStatus); }
    QDateTime formDate() const { return m_formDate.toDateTime(); }
    QString formDateText() const;
    QDateTime firstEventDay() const;
    QDateTime lastEventDay() const;
    // A picked day: its local start. Nothing for no day.
    Q_INVOKABLE void pickDate(const QVariant& day);
    // The status drop-down's choice: "Active (automatic)" (enquired: the advance then
    // decides), "Completed" or "Cancelled".
    int formStatusChoice() const;
    Q_INVOKABLE void chooseFormStatus(int choice);
    bool saving() const { return isRunning(saveAction); }
    QString submitText() const;
    // "Create Event" / "Update Event": checks the form, then saves. `eventSaved` closes the
    // dialog; a refusal or failure is said and keeps it.
    Q_INVOKABLE void submit(const QString& name, const QString& client, const QString& phone, const QString& guests,
                            const QString& price, const QString& advance, const QString& instructions);

    Q_INVOKABLE static QString deleteQuestion(const QString& name);
    // Before the question: false, saying so, without the delete right.
    Q_INVOKABLE bool mayDelete();
    // After "Delete" was confirmed.
    Q_INVOKABLE void deleteEvent(const QString& id);

    // A failed write as the page says it: the guard's refusal, the permission centre's words
    // for the store's, else `prefix` with the database's message (or code) or the error's text.
    static QString failureText(const std::exception_ptr& failure, const QString& prefix, PermissionAction action);

signals:
    void listChanged();
    void formChanged();
    void submitTextChanged();
    void eventSaved();

private:
    void attach(const ServiceSet* services) override;
    void watchList();
    void showEvents();
    const Clock& clock() const;

    ProviderHandle<UpcomingEventsProvider> m_upcoming;
    ProviderHandle<AllEventsProvider> m_all;
    QList<EventModel> m_listed;
    RecordList<EventRow> m_rows;
    bool m_showAll = false;
    QString m_statusFilter;
    std::optional<EventModel> m_edited;
    EventStatus m_formStatus = EventStatus::enquired;
    Timestamp m_formDate;
};
