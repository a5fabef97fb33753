/*
 * Takes one customer, a typed amount and an optional note to a credit entry in the ledger. give()
 * is the first press: it stops on a missing right or amount, and either writes at once or emits a
 * question for a large sum. confirmLarge() is the answer to that question and meets give() again
 * in write(). There the values are copied, the service call is run, and on success the ledger is
 * read again before the sheet is asked to close.
 */
#include "features/khata/screens/give_udhaar_model.h"

#include "core/modules/service_set.h"
#include "core/utils/formatters.h"
#include "core/utils/upi_links.h"
#include "features/khata/services/khata_service.h"

namespace {
// The texts are taken by value so that the coroutine's frame owns them while it is suspended; the
// service is only referenced and must outlive the task.
QCoro::Task<> credit(const KhataService& service, QString customerId, std::optional<QString> note, double amount)
{
    co_await service.addCredit(std::move(customerId), std::move(note), amount);
}
}  // namespace

GiveUdhaarModel::GiveUdhaarModel(QObject* parent) : LedgerSheetModel(parent) {}

GiveUdhaarModel::GiveUdhaarModel(const ServiceSet& services, const CustomerModel& customer, QObject* parent)
    : GiveUdhaarModel(parent)
{
    setCustomer(customer);
    attachTo(&services);
}

QString GiveUdhaarModel::previewText() const
{
    return Formatters::currency(openedBalance() + amount());
}

void GiveUdhaarModel::chooseQuick(int rupees)
{
    setAmountText(QString::number(rupees));
}

QString GiveUdhaarModel::largeQuestion() const
{
    return QStringLiteral("You are about to give ₹") + UpiLinks::wholeRupees(amount()) + QStringLiteral(" credit to ") +
           name() + QStringLiteral(".\n\nAre you sure?");
}

void GiveUdhaarModel::give()
{
    if (busy() || !customer())
        return;
    if (!allowed(PermissionAction::create))
        return;
    if (amount() <= 0) {
        say(invalidAmount);
        return;
    }
    // The limit itself asks: 10000 emits the question, 9999.99 is written straight away.
    if (amount() >= largeCredit) {
        emit largeCreditAsked(largeQuestion());
        return;
    }
    write();
}

void GiveUdhaarModel::confirmLarge()
{
    // Checked anew because the right, the amount or a running write may have changed while the
    // question was open.
    if (busy() || !customer() || !allowed(PermissionAction::create) || amount() <= 0)
        return;
    write();
}

void GiveUdhaarModel::write()
{
    const KhataService& service = services()->get<const KhataService>();
    const CustomerModel customer = *this->customer();
    const double given = amount();
    // An empty note is none: the ledger writes "Credit given"; anything typed is kept as typed.
    const std::optional<QString> note = this->note().isEmpty() ? std::nullopt : std::optional<QString>(this->note());
    run(
        creditAction, [&service, customer, note, given] { return credit(service, customer.id, note, given); },
        [this, customer, given] {
            reloadLedger();
            // Told before the sheet is asked to close, as closing may end this model.
            say(QStringLiteral("Udhaar of ") + Formatters::currency(given) + QStringLiteral(" given to ") + customer.name,
                SnackBarTone::warning);
            emit closeRequested();
        },
        [this](const QString& error) { say(QStringLiteral("Failed to give udhaar: ") + error, SnackBarTone::error); });
}
