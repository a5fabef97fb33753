/*
 * Records a payment against a customer's balance, either in general or for one chosen bill.
 * follow() prepares the collection id and subscribes to the customer and, outside the demo, to the
 * open bills; the choices for bill, mode and amount are then kept until record() is called.
 * record() checks the right, the amount and the latest known balance in that order, then hands
 * copies of everything to the service. After a success the ledger and the bills are read again and
 * the sheet is asked to close.
 */
#include "features/khata/screens/record_payment_model.h"

#include "core/data/app_database.h"
#include "core/modules/service_set.h"
#include "core/providers/provider_scope.h"
#include "core/utils/clock.h"
#include "core/utils/formatters.h"
#include "core/utils/identifiers.h"
#include "features/khata/services/khata_service.h"

namespace {
// Parameters are owned by the coroutine's frame, as the caller's values may be gone before the
// service has finished; the service itself is held by reference.
QCoro::Task<> pay(const KhataService& service, std::optional<QString> billId, std::optional<QString> collectionId,
                  QString customerId, std::optional<QString> note, QString mode, double amount)
{
    co_await service.recordPaymentAtomic(std::move(billId), std::move(collectionId), std::move(customerId),
                                         std::move(note), std::move(mode), amount);
}

// Amounts are compared as whole paise because doubles carry tiny errors: 19.99 * 100 comes out
// just below 1999 and is rounded back to it.
qint64 paise(double rupees)
{
    return qRound64(rupees * 100);
}
}  // namespace

RecordPaymentModel::RecordPaymentModel(QObject* parent) : LedgerSheetModel(parent) {}

RecordPaymentModel::RecordPaymentModel(const ServiceSet& services, const CustomerModel& customer, QObject* parent)
    : RecordPaymentModel(parent)
{
    setCustomer(customer);
    attachTo(&services);
}

RecordPaymentModel::~RecordPaymentModel() = default;

void RecordPaymentModel::follow()
{
    // Made once for each sheet and kept, so pressing again after a failed write sends the same
    // collection id instead of a second one.
    if (m_collectionId.isEmpty())
        m_collectionId = generateSafeId(QStringLiteral("collection"), services()->get<Clock>());
    ProviderScope& scope = services()->get<ProviderScope>();
    m_current = scope.watch<CustomerProvider>(customer()->id);
    // The demo has no bill list: m_bills stays empty, which billsState() reports as Absent.
    m_demo = services()->get<AppDatabase>().isDemo();
    if (m_demo)
        return;
    m_bills = scope.watch<LoyaltyCreditBillsProvider>(customer()->id);
    connect(m_bills.get(), &ProviderBase::changed, this, &RecordPaymentModel::changed);
}

void RecordPaymentModel::setMode(const QString& mode)
{
    // Any other mode is ignored, and the last valid one stands.
    if (mode == m_mode || (mode != QLatin1String("cash") && mode != QLatin1String("upi")))
        return;
    m_mode = mode;
    emit changed();
}

RecordPaymentModel::BillsState RecordPaymentModel::billsState() const
{
    if (m_demo || !m_bills)
        return BillsState::Absent;
    // An error is tested first, so it wins over an older value that is still held or a reload that
    // is under way.
    if (m_bills->hasError())
        return BillsState::Failed;
    // A reload counts as Loading even with a value at hand, so bills() is empty until it ends.
    return m_bills->hasValue() && !m_bills->isLoading() ? BillsState::Ready : BillsState::Loading;
}

QString RecordPaymentModel::billsError() const
{
    return billsState() == BillsState::Failed ? QStringLiteral("Bill allocation unavailable: ") + m_bills->errorText()
                                              : QString();
}

const QList<LoyaltyCreditBill>& RecordPaymentModel::bills() const
{
    // A lasting empty list, as the method returns a reference and a local one would be gone.
    static const QList<LoyaltyCreditBill> none;
    return billsState() == BillsState::Ready ? m_bills->value() : none;
}

QStringList RecordPaymentModel::billLabels() const
{
    // Entry 0 is the payment without a bill, which shifts the bills by one: the bill at position 0
    // is entry 1.
    QStringList labels{generalPayment};
    for (const LoyaltyCreditBill& bill : bills())
        labels.append(QStringLiteral("Bill #") + QString::number(bill.billNumber) + QStringLiteral(" - ") +
                      Formatters::currency(bill.remaining) + QStringLiteral(" remaining"));
    return labels;
}

void RecordPaymentModel::chooseBill(int index)
{
    // An index equal to the number of bills is valid, because entry 0 is not a bill.
    if (busy() || index < 0 || index > bills().size() || index == m_billIndex)
        return;
    m_billIndex = index;
    // Only an empty field is filled, so a typed amount is never replaced. A remainder of 250.5 is
    // entered as "250.50".
    if (index > 0 && amountText().isEmpty())
        setAmountText(QString::number(bills().at(index - 1).remaining, 'f', 2));
    emit changed();
}

QString RecordPaymentModel::newBalanceText() const
{
    // Not held at zero: an amount above the opened balance previews a negative figure, and
    // record() does the refusing.
    return Formatters::currency(openedBalance() - amount());
}

void RecordPaymentModel::chooseQuick(int rupees)
{
    setAmountText(QString::number(rupees));
}

// A balance of 249.6 fills in "249.60". For a customer who paid ahead it is zero, which record()
// turns down as an invalid amount.
void RecordPaymentModel::fullAmount()
{
    // Exactly the balance: rounded up to whole rupees it would be more than is owed.
    setAmountText(QString::number(std::max(openedBalance(), 0.0), 'f', 2));
}

void RecordPaymentModel::record()
{
    if (busy() || !customer())
        return;
    if (!allowed(PermissionAction::update))
        return;
    const double paid = amount();
    if (paid <= 0) {
        say(invalidAmount);
        return;
    }
    // The balance may have moved since the sheet opened, so the provider's customer is preferred;
    // the opened balance is used only when that one is missing or failed.
    const std::optional<CustomerModel> current =
        m_current && m_current->hasValue() && !m_current->hasError() ? m_current->value() : std::nullopt;
    const double balance = current ? current->balance : openedBalance();
    // Paying exactly what is owed passes; one paisa more is refused.
    if (paise(paid) > paise(balance)) {
        say(overBalance, SnackBarTone::warning);
        return;
    }
    const std::optional<QString> billId =
        m_billIndex > 0 ? std::optional<QString>(bills().at(m_billIndex - 1).id) : std::nullopt;
    // The collection id goes along only with a bill; a general payment sends neither.
    const std::optional<QString> collectionId = billId ? std::optional<QString>(m_collectionId) : std::nullopt;
    // The mode is put before a typed note, as in "upi: March"; without a note nothing is sent, and
    // the mode travels as its own argument.
    const std::optional<QString> note =
        this->note().isEmpty() ? std::nullopt : std::optional<QString>(m_mode + QStringLiteral(": ") + this->note());
    const KhataService& service = services()->get<const KhataService>();
    // The values are captured by copy, so edits in the sheet during the write change neither what
    // is sent nor the amount in the message.
    run(
        paymentAction,
        [&service, billId, collectionId, id = customer()->id, note, mode = m_mode, paid] {
            return pay(service, billId, collectionId, id, note, mode, paid);
        },
        [this, paid] {
            reloadLedger();
            // reloadLedger() doesn't cover the bills, whose remainders a payment may have changed;
            // in the demo there are none to refresh.
            if (m_bills)
                m_bills->refresh();
            say(QStringLiteral("Payment of ") + Formatters::currency(paid) + QStringLiteral(" recorded"),
                SnackBarTone::success);
            emit closeRequested();
        },
        [this](const QString& error) { say(QStringLiteral("Failed to record payment: ") + error, SnackBarTone::error); });
}
