/*
 * Holds the form's text fields and turns them into one write to the table service. Three modes
 * share the fields: an edit when a table is set, a numbered range when bulk is on, else a single
 * add. Saving goes through fixed steps: the right is checked, then the fields, then write() picks
 * the mode, and outcomeOf() turns its exceptions into an outcome that decides the message and
 * whether the form closes. The fields stay text until write(), which relies on the check before
 * it.
 */
#include "features/tables/screens/add_table_dialog_model.h"

#include "core/modules/service_set.h"
#include "core/async/timeout_error.h"
#include "core/utils/error_text.h"
#include "features/permissions/services/module_permission_denied.h"
#include "features/permissions/services/permission_center.h"
#include "features/tables/services/table_service.h"
#include "core/providers/provider_scope.h"
#include "core/utils/clock.h"

namespace {
const QString tableFormRoute = QStringLiteral("/tables");
}

AddTableDialogModel::AddTableDialogModel(QObject* parent) : ScreenModel(parent) {}

AddTableDialogModel::AddTableDialogModel(const ServiceSet& services, QObject* parent) : AddTableDialogModel(parent)
{
    attachTo(&services);
}

AddTableDialogModel::~AddTableDialogModel() = default;

void AddTableDialogModel::attach(const ServiceSet* services)
{
    // Without services the members stay null, so maySave() is false and save() does nothing.
    if (!services)
        return;
    m_service = services->find<TableService>();
    m_clock = &services->get<Clock>();
    m_rights = services->get<ProviderScope>().watch<RoutePermissionProvider>(tableFormRoute);
    connect(m_rights.get(), &ProviderBase::changed, this, &AddTableDialogModel::rightsChanged);
    setStatus(Status::Ready);
    // The watch reports later changes only, so the rights it already holds are announced once
    // here.
    emit rightsChanged();
}

QVariant AddTableDialogModel::table() const
{
    return m_table ? QVariant::fromValue(*m_table) : QVariant();
}

void AddTableDialogModel::setTable(const QVariant& table)
{
    // Anything that holds no table switches the form to adding and leaves the field texts as they
    // are.
    if (table.canConvert<TableModel>() && !table.isNull()) {
        m_table = table.value<TableModel>();
        m_number = QString::number(m_table->number);
        m_label = m_table->label.value_or(QString());
        m_capacity = QString::number(m_table->capacity);
        m_floor = QString::number(m_table->floor);
        // setBulk() refuses while editing, so clearing it here keeps the edit and range modes from
        // being on together.
        m_bulk = false;
    } else {
        m_table.reset();
    }
    emit tableChanged();
    emit fieldsChanged();
    emit bulkChanged();
    // maySave() asks for another right once the mode changes, even though the rights themselves
    // did not.
    emit rightsChanged();
}

void AddTableDialogModel::setSnackBar(SnackBarHost* host)
{
    if (host == m_snackBar)
        return;
    // Without this the old host would go on showing the form's messages next to the new one. A
    // host that was destroyed reads as null here and needs no disconnecting.
    if (m_snackBar)
        disconnect(this, &ScreenModel::message, m_snackBar, nullptr);
    m_snackBar = host;
    if (host)
        connect(this, &ScreenModel::message, host, &SnackBarHost::showMessage);
    emit snackBarChanged();
}

QString AddTableDialogModel::title() const
{
    return editing() ? QStringLiteral("Edit Table") : QStringLiteral("Add Table");
}

QString AddTableDialogModel::saveText() const
{
    return editing() ? QStringLiteral("Save") : QStringLiteral("Add");
}

void AddTableDialogModel::setBulk(bool bulk)
{
    if (editing() || bulk == m_bulk)
        return;
    m_bulk = bulk;
    emit bulkChanged();
}

bool AddTableDialogModel::maySave() const
{
    if (!m_rights)
        return false;
    return editing() ? m_rights->value().canUpdate : m_rights->value().canCreate;
}

void AddTableDialogModel::setFields(const QString& number, const QString& label, const QString& capacity,
                                    const QString& floor)
{
    m_number = number;
    m_label = label;
    m_capacity = capacity;
    m_floor = floor;
    emit fieldsChanged();
}

void AddTableDialogModel::setRange(const QString& from, const QString& to)
{
    m_bulkFrom = from;
    m_bulkTo = to;
    emit fieldsChanged();
}

std::optional<qint64> AddTableDialogModel::wholeNumber(const QString& text)
{
    // Blanks around the number are accepted: " 12 " gives 12, while "4.5", "abc" and an empty text
    // give none.
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

QString AddTableDialogModel::wholeNumberCheck(const QString& text, const QString& notWhole)
{
    if (text.trimmed().isEmpty())
        return QStringLiteral("Required");
    return wholeNumber(text) ? QString() : notWhole;
}

bool AddTableDialogModel::validate()
{
    const QString number = QStringLiteral("Number");
    // Only the fields of the current mode are checked and the others' errors are cleared, so a
    // wrong text left in a field of the other mode cannot block saving. The capacity is checked in
    // both modes.
    m_numberError = m_bulk ? QString() : wholeNumberCheck(m_number, QStringLiteral("Enter a number"));
    m_bulkFromError = m_bulk ? wholeNumberCheck(m_bulkFrom, number) : QString();
    m_bulkToError = m_bulk ? wholeNumberCheck(m_bulkTo, number) : QString();
    m_capacityError = wholeNumberCheck(m_capacity, number);
    emit errorsChanged();
    return m_numberError.isEmpty() && m_bulkFromError.isEmpty() && m_bulkToError.isEmpty() && m_capacityError.isEmpty();
}

QCoro::Task<> AddTableDialogModel::write()
{
    // After validate() the capacity is a whole number, so its fallback does not come into play.
    // The floor is not validated, and an empty or unreadable one becomes 0.
    const qint64 capacity = wholeNumber(m_capacity).value_or(4);
    const qint64 floor = wholeNumber(m_floor).value_or(0);
    if (m_table) {
        TableModel::Changes changes;
        changes.number = wholeNumber(m_number);
        changes.capacity = capacity;
        changes.floor = floor;
        TableModel edited = m_table->copyWith(changes, *m_clock);
        // Only an empty field means no label; blanks are a label of their own.
        edited.label = m_label.isEmpty() ? std::nullopt : std::optional<QString>(m_label);
        co_await m_service->updateTable(std::move(edited));
    } else if (m_bulk) {
        // Reading the optionals without a check is allowed only because validate() has passed for
        // this mode; write() must not be started without it.
        const qint64 first = *wholeNumber(m_bulkFrom);
        const qint64 last = *wholeNumber(m_bulkTo);
        co_await m_service->createBulkTables(capacity, floor, first, last);
    } else {
        const std::optional<QString> label = m_label.isEmpty() ? std::nullopt : std::optional<QString>(m_label);
        co_await m_service->createTable(*wholeNumber(m_number), label, capacity, floor);
    }
}

// Awaits the write and reports how it ended as a value, so the success handler in save() sees all
// three ends. A timeout is not a failure here: it counts as saved offline. The catch-all has to
// stay last, or the two special cases would never be reached.
QCoro::Task<AddTableDialogModel::SaveOutcome> AddTableDialogModel::outcomeOf(QCoro::Task<> write)
{
    SaveOutcome outcome;
    try {
        co_await std::move(write);
    } catch (const TimeoutError&) {
        outcome.end = SaveEnd::offline;
    } catch (const ModulePermissionDenied& denied) {
        outcome.end = SaveEnd::failed;
        outcome.error = denied.message();
    } catch (...) {
        outcome.end = SaveEnd::failed;
        outcome.error = ::errorText(std::current_exception());
        // Drops the first such prefix from the text the user sees: "Exception: Table 5 exists"
        // becomes "Table 5 exists".
        const QString prefix = QStringLiteral("Exception: ");
        const qsizetype at = outcome.error.indexOf(prefix);
        if (at >= 0)
            outcome.error.remove(at, prefix.size());
    }
    co_return outcome;
}

void AddTableDialogModel::save()
{
    // A second press while the first write runs is ignored, so one form cannot add its table
    // twice.
    if (!m_service || saving())
        return;
    // Asked before the fields are checked, so a user without the right gets the refusal and not
    // field errors.
    if (!maySave()) {
        say(PermissionCenter::deniedActionMessage(tableFormRoute,
                                                  editing() ? PermissionAction::update : PermissionAction::create));
        return;
    }
    if (!validate())
        return;
    // write() reads every field before its first wait, so typing during the save does not change
    // what is written.
    run(saveAction, [this] { return outcomeOf(write()); }, [this](const SaveOutcome& outcome) {
        switch (outcome.end) {
        case SaveEnd::saved:
            emit closeRequested();
            break;
        // Closes like a success; the message still shows because it goes to the page's snack bar
        // and not to the form.
        case SaveEnd::offline:
            say(QStringLiteral("Saved offline, will sync when online."), SnackBarTone::standard, 2000);
            emit closeRequested();
            break;
        // The form stays open with its fields, so the user can correct them and save again.
        case SaveEnd::failed:
            say(outcome.error, SnackBarTone::error, 3000);
            break;
        }
    }, [this](const QString& error) { say(error, SnackBarTone::error, 3000); });
}
