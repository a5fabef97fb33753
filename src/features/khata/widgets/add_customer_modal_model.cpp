/*
 * Holds the add-or-edit customer form and carries its save through to the messages shown. The
 * entries live as text and a switch until record() turns them into a customer; submit() checks the
 * name and the right, goes to Loading and hands that record to the save() coroutine, whose outcome
 * comes back to finish() or to the duplicate-phone warning. The same fields serve both modes: with
 * a customer set the sheet updates, without one it adds. The services must be attached before a
 * save can run.
 */
#include "features/khata/widgets/add_customer_modal_model.h"

#include "core/modules/service_set.h"
#include "features/khata/services/khata_service.h"
#include "core/data/db/values.h"
#include "core/utils/error_text.h"
#include "core/utils/validators.h"
#include "features/permissions/services/permission_center.h"
#include "core/providers/provider_scope.h"
#include "core/utils/clock.h"

#include <QCoroTask>
#include <cmath>

namespace {

// What the save came to: the error's text (empty when it went through), or that the phone is
// another customer's and nothing was written.
struct SaveOutcome
{
    QString error;
    bool duplicatePhone = false;
};

// `opened`: the edited customer as the form opened with it. A phone it did not have is asked of
// the store first.
QCoro::Task<SaveOutcome> save(const KhataService& service, CustomerModel record, std::optional<CustomerModel> opened)
{
    // The record and the opened customer are taken by value, so they live in the coroutine while
    // it waits and later typing can't change what is written. The service is held by reference and
    // must outlive the task.
    SaveOutcome outcome;
    try {
        // An empty phone is never looked up, so several customers may have none. On an edit, a
        // phone left as it was skips the lookup too.
        if (!record.phone.isEmpty() && (!opened || record.phone != opened->phone)) {
            const QString ownId = opened ? opened->id : QString();
            QCoro::Task<bool> asked = service.phoneTaken(record.phone, ownId);
            const bool taken = co_await std::move(asked);
            if (taken) {
                outcome.duplicatePhone = true;
                co_return outcome;
            }
        }
        // The balance from when the form opened goes along, so the service has both the old and
        // the new amount.
        if (opened)
            co_await service.updateCustomer(std::move(record), opened->balance);
        else
            co_await service.addCustomer(std::move(record));
    } catch (...) {
        // The caller takes an empty text for success, so the exception has to become a message
        // here.
        outcome.error = errorText(std::current_exception());
    }
    co_return outcome;
}

}  // namespace

AddCustomerModalModel::AddCustomerModalModel(QObject* parent) : CustomerSheetModel(parent)
{
    customerSet();
}

AddCustomerModalModel::AddCustomerModalModel(const ServiceSet& services, std::optional<CustomerModel> customer,
                                             QObject* parent)
    : AddCustomerModalModel(parent)
{
    // The customer goes in before the services, so the fields are already filled when attaching
    // announces a change.
    setCustomer(std::move(customer));
    attachTo(&services);
}

AddCustomerModalModel::~AddCustomerModalModel() = default;

void AddCustomerModalModel::attached()
{
    m_customers = services()->get<ProviderScope>().watch<CustomersProvider>();
}

void AddCustomerModalModel::customerSet()
{
    m_nameError.clear();
    m_saved = false;
    // A running save keeps its Loading status, as that is what makes submit() ignore another
    // press.
    if (!busy())
        setStatus(Status::Ready);
    if (const std::optional<CustomerModel>& edited = customer()) {
        m_name = edited->name;
        m_phone = edited->phone;
        m_address = edited->address.value_or(QString());
        // The sign is split off into the owes switch: a balance of -250 shows as 250 with the
        // switch off, and balance() joins them to -250 again. Zero counts as owing.
        m_openingBalance = Values::toText(QVariant(std::abs(edited->balance)));
        m_owes = edited->balance >= 0;
    } else {
        m_name.clear();
        m_phone.clear();
        m_address.clear();
        m_openingBalance = QStringLiteral("0");
        m_owes = true;
    }
}

QString AddCustomerModalModel::title() const
{
    return editMode() ? QStringLiteral("Edit Customer") : QStringLiteral("Add New Customer");
}

QString AddCustomerModalModel::saveLabel() const
{
    return editMode() ? QStringLiteral("UPDATE CUSTOMER") : QStringLiteral("ADD CUSTOMER");
}

void AddCustomerModalModel::setText(QString& field, const QString& text)
{
    // Unchanged text is not announced, which keeps a two-way bound field from signalling in
    // circles.
    if (field == text)
        return;
    field = text;
    emit changed();
}

void AddCustomerModalModel::setName(const QString& text) { setText(m_name, text); }
void AddCustomerModalModel::setPhone(const QString& text) { setText(m_phone, text); }
void AddCustomerModalModel::setAddress(const QString& text) { setText(m_address, text); }
void AddCustomerModalModel::setOpeningBalance(const QString& text) { setText(m_openingBalance, text); }

void AddCustomerModalModel::setOwes(bool owes)
{
    if (m_owes == owes)
        return;
    m_owes = owes;
    emit changed();
}

bool AddCustomerModalModel::hasRight() const
{
    const RoutePermissionState shown = rights();
    return editMode() ? shown.canUpdate : shown.canCreate;
}

double AddCustomerModalModel::balance() const
{
    bool ok = false;
    double amount = m_openingBalance.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(amount))
        amount = 0;
    return m_owes ? amount : -amount;
}

CustomerModel AddCustomerModalModel::record() const
{
    // The form can be read before the services are attached; the system clock stands in until
    // then.
    const Timestamp now = services() ? services()->get<Clock>().now() : Clock::system().now();
    // The record is built afresh, not copied from the opened customer, so a CustomerModel field
    // that is not carried over below goes out with its default.
    CustomerModel record;
    record.id = customer() ? customer()->id : QString();
    record.name = m_name.trimmed();
    record.phone = m_phone.trimmed();
    const QString address = m_address.trimmed();
    // A blank address stays unset instead of being stored as an empty string.
    if (!address.isEmpty())
        record.address = address;
    record.balance = balance();
    record.createdAt = customer() ? customer()->createdAt : now;
    if (customer()) {
        record.updatedAt = now;
        record.lastTransactionAt = customer()->lastTransactionAt;
    }
    return record;
}

void AddCustomerModalModel::submit()
{
    if (busy())
        return;
    m_nameError = Validators::name(m_name, QStringLiteral("Name")).value_or(QString());
    if (!m_nameError.isEmpty()) {
        emit changed();
        return;
    }
    // Announced before the right is checked, so an earlier name error disappears even when the
    // save is then refused.
    emit changed();
    if (!hasRight()) {
        say(PermissionCenter::deniedActionMessage(route, editMode() ? PermissionAction::update
                                                                          : PermissionAction::create));
        return;
    }
    m_saved = false;
    // Loading is set before the task starts, so a second press finds the model busy.
    setStatus(Status::Loading);
    emit changed();
    run(save(services()->get<const KhataService>(), record(), customer()), [this](const SaveOutcome& outcome) {
        if (outcome.duplicatePhone) {
            // Nothing was written, so the form returns to Ready, not Failed, and the phone can be
            // corrected.
            setStatus(Status::Ready);
            emit changed();
            say(duplicatePhone, SnackBarTone::warning);
            return;
        }
        finish(outcome.error);
    });
}

void AddCustomerModalModel::finish(const QString& error)
{
    if (!error.isEmpty()) {
        // The status is set before say(), which reads the message back through errorText(). When
        // adding it reads "Failed to add customer: " followed by the error.
        setStatus(Status::Failed, QStringLiteral("Failed to ")
                                      + (editMode() ? QStringLiteral("update") : QStringLiteral("add"))
                                      + QStringLiteral(" customer: ") + error);
        emit changed();
        say(errorText(), SnackBarTone::error);
        return;
    }
    m_saved = true;
    setStatus(Status::Ready);
    // The list is loaded again only after a successful write, as the sheet itself hands no
    // customer back.
    m_customers->refresh();
    emit changed();
    // Told before the sheet is asked to close, as closing may end this model.
    say(editMode() ? updated : added, SnackBarTone::success);
    emit closeRequested();
}
