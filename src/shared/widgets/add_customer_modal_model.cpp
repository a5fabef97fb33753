/*
 * Backs the form that adds a customer or edits an existing one. setCustomer() fills the text
 * fields from a customer or resets them for a new one, and record() turns them back into a
 * customer to store. submit() checks the name, the right and the phone in that order, then runs
 * save() as a coroutine whose error text lands in finish(). The services must be attached before a
 * submit can get through, since hasRight() is false without them.
 */
#include "shared/widgets/add_customer_modal_model.h"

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

const QString khataRoute = QStringLiteral("/khata");

// The save's error text; empty when it went through.
// `opened`: the edited customer as the form opened with it.
QCoro::Task<QString> save(const KhataService& service, CustomerModel record, std::optional<CustomerModel> opened)
{
    // The record and the opened customer are taken by value, so they live in the coroutine's frame
    // across the await. The service is only referenced and has to outlive the save.
    QString error;
    try {
        // An update also hands over the balance the form opened with, so the service receives both
        // the old and the new figure.
        if (opened)
            co_await service.updateCustomer(std::move(record), opened->balance);
        else
            co_await service.addCustomer(std::move(record));
    } catch (...) {
        // Every exception ends here as text, so finish() hears of a failure the same way as of a
        // success. It takes an empty text for success.
        error = errorText(std::current_exception());
    }
    co_return error;
}

}  // namespace

AddCustomerModalModel::AddCustomerModalModel(QObject* parent) : ScreenModel(parent)
{
    // There is nothing to load before the form can be typed in, so it starts ready.
    setStatus(Status::Ready);
    // The page's snack-bar host shows the model's messages; without one they go unseen.
    connect(this, &ScreenModel::message, this, [this](const QString& text, SnackBarTone tone, int durationMs) {
        // Read at each message rather than at connection time, so a messenger set or replaced
        // later still gets the messages that follow.
        if (!m_messenger)
            return;
        SnackBarMessage shown;
        shown.text = text;
        shown.tone = tone;
        shown.duration = std::chrono::milliseconds(durationMs);
        m_messenger->showSnackBar(shown);
    });
}

AddCustomerModalModel::AddCustomerModalModel(const ServiceSet& services, std::optional<CustomerModel> customer,
                                             QObject* parent)
    : AddCustomerModalModel(parent)
{
    setCustomer(std::move(customer));
    attachTo(&services);
}

AddCustomerModalModel::~AddCustomerModalModel() = default;

void AddCustomerModalModel::attach(const ServiceSet* services)
{
    // Without services the model stays as it is: the fields can be filled, but hasRight() keeps
    // refusing the save.
    if (!services)
        return;
    m_services = services;
    m_rights = services->get<ProviderScope>().watch<RoutePermissionProvider>(khataRoute);
    m_customers = services->get<ProviderScope>().watch<CustomersProvider>();
    // A change of rights enables or disables the save and the balance at once.
    connect(m_rights.get(), &ProviderBase::changed, this, &AddCustomerModalModel::changed);
    emit changed();
}

void AddCustomerModalModel::setMessenger(SnackBarMessenger* messenger)
{
    if (m_messenger == messenger)
        return;
    m_messenger = messenger;
    emit messengerChanged();
}

QVariant AddCustomerModalModel::customerValue() const
{
    return m_customer ? QVariant::fromValue(*m_customer) : QVariant();
}

// Also serves to reset the form: std::nullopt leaves empty fields, a balance of 0 and the "owes"
// side chosen. Texts typed so far are overwritten in both cases.
void AddCustomerModalModel::setCustomer(std::optional<CustomerModel> customer)
{
    m_customer = std::move(customer);
    m_nameError.clear();
    m_saved = false;
    // A running save keeps its status, which finish() settles when the save ends.
    if (!busy())
        setStatus(Status::Ready);
    if (m_customer) {
        m_name = m_customer->name;
        m_phone = m_customer->phone;
        m_address = m_customer->address.value_or(QString());
        // The sign is split off into `m_owes`, and balance() joins the two again. A stored -250
        // shows as 250 with `m_owes` false and is read back as -250; a balance of 0 counts as
        // owing.
        m_openingBalance = Values::toText(QVariant(std::abs(m_customer->balance)));
        m_owes = m_customer->balance >= 0;
    } else {
        m_name.clear();
        m_phone.clear();
        m_address.clear();
        m_openingBalance = QStringLiteral("0");
        m_owes = true;
    }
    emit changed();
}

void AddCustomerModalModel::setCustomerValue(const QVariant& value)
{
    // Only a value of exactly this type opens the edit form. Anything else, an undefined from QML
    // included, gives the form for a new customer.
    if (value.metaType() == QMetaType::fromType<CustomerModel>())
        setCustomer(value.value<CustomerModel>());
    else
        setCustomer(std::nullopt);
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
    // Stops the round trip when a bound text field writes back the text it has just been given.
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
    // The rights come with the services, so nothing is permitted before attach().
    if (!m_rights)
        return false;
    const RoutePermissionState& rights = m_rights->value();
    return editMode() ? rights.canUpdate : rights.canCreate;
}

double AddCustomerModalModel::balance() const
{
    bool ok = false;
    double amount = m_openingBalance.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(amount))
        amount = 0;
    return m_owes ? amount : -amount;
}

// Builds the customer from the trimmed fields. An edit keeps the id, the creation time and the
// last transaction time of the opened customer, which the form does not show as fields; a new
// customer has an empty id and is created now.
CustomerModel AddCustomerModalModel::record() const
{
    const Timestamp now = m_services ? m_services->get<Clock>().now() : Clock::system().now();
    CustomerModel record;
    record.id = m_customer ? m_customer->id : QString();
    record.name = m_name.trimmed();
    record.phone = m_phone.trimmed();
    const QString address = m_address.trimmed();
    // A blank address is left unset instead of being stored as an empty text.
    if (!address.isEmpty())
        record.address = address;
    record.balance = balance();
    record.createdAt = m_customer ? m_customer->createdAt : now;
    if (m_customer) {
        record.updatedAt = now;
        record.lastTransactionAt = m_customer->lastTransactionAt;
    }
    return record;
}

bool AddCustomerModalModel::phoneTaken(const QString& phone) const
{
    // Until the list has loaded there is nothing to compare with, and the answer is false.
    if (!m_customers || !m_customers->hasValue())
        return false;
    // The edited customer is in the list too and must not count as its own duplicate.
    const QString ownId = m_customer ? m_customer->id : QString();
    for (const CustomerModel& other : m_customers->value())
        if (other.phone == phone && (!m_customer || other.id != ownId))
            return true;
    return false;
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
    // Sent even when the name is fine, so that an error shown by an earlier attempt disappears.
    emit changed();
    if (!hasRight()) {
        say(PermissionCenter::deniedActionMessage(khataRoute, editMode() ? PermissionAction::update
                                                                          : PermissionAction::create));
        return;
    }
    const QString phone = m_phone.trimmed();
    // The phone is optional, and an edit that leaves it alone is not checked, so a customer who
    // already shares a number can still be updated.
    if (!phone.isEmpty() && (!m_customer || phone != m_customer->phone) && phoneTaken(phone)) {
        say(duplicatePhone, SnackBarTone::warning);
        return;
    }
    m_saved = false;
    // Set before the task starts: a save that ends at once runs finish() straight away, and its
    // final status must not be overwritten with Loading.
    setStatus(Status::Loading);
    emit changed();
    run(save(m_services->get<const KhataService>(), record(), m_customer), [this](const QString& error) { finish(error); });
}

void AddCustomerModalModel::finish(const QString& error)
{
    if (!error.isEmpty()) {
        setStatus(Status::Failed, QStringLiteral("Failed to ")
                                      + (editMode() ? QStringLiteral("update") : QStringLiteral("add"))
                                      + QStringLiteral(" customer: ") + error);
        emit changed();
        say(errorText(), SnackBarTone::error);
        return;
    }
    m_saved = true;
    setStatus(Status::Ready);
    // `m_customers` is set here because submit() gets past hasRight() only after attach(). The
    // refresh brings the saved customer into the list that phoneTaken() searches next time.
    m_customers->refresh();
    emit changed();
    // Told before the sheet is asked to close, as closing may end this model.
    say(editMode() ? updated : added, SnackBarTone::success);
    emit closeRequested();
}
