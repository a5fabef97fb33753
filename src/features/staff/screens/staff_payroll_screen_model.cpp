/*
 * Turns one person's stream of payroll payments into table rows and drives the add and edit
 * dialogs that write new ones. Each delivery is stored in m_payments and show() rebuilds the rows
 * from it, so a filter change needs no new read. The dialogs work on their own state,
 * m_dialogDate, m_dialogMonth and m_editing, which beginAdd() or beginEdit() must fill before a
 * save. Both saves go through saveWith() under one action name, and a save is refused while
 * another runs. A save doesn't touch the rows itself: they change with the next delivery of the
 * stream.
 */
#include "features/staff/screens/staff_payroll_screen_model.h"

#include "core/modules/service_set.h"
#include "core/utils/clock.h"
#include "core/utils/error_text.h"
#include "core/utils/money.h"
#include "core/utils/validators.h"
#include "features/staff/models/register_figures.h"
#include "features/staff/services/payroll_service.h"

#include <QHash>
#include <QLocale>

namespace {

// The position is the dialogs' channel index, while the text itself is what a payment is written
// with. Changing a text here makes payments already stored with the old one come up as index -1 in
// the edit dialog.
const QStringList payrollChannels{QStringLiteral("Cash"), QStringLiteral("UPI"), QStringLiteral("Bank transfer")};

// Reads an amount field; text that gives no number and a number not above zero both come back as
// nullopt. The test is made in paise, so a positive number too small to come to one paisa is
// refused too.
std::optional<double> aboveZero(const QString& text)
{
    const std::optional<double> amount = Validators::readDecimal(text);
    if (!amount || Money::paise(*amount) <= 0)
        return std::nullopt;
    return amount;
}

// The texts are taken by value so that the coroutine's frame owns them until the write ends, even
// if the page's person or date changes meanwhile.
QCoro::Task<> addedPayments(const PayrollService* payroll, std::optional<double> salary, std::optional<double> advance,
                            Timestamp paidOn, QString channel, Timestamp month, QString staffId, QString staffName)
{
    co_await payroll->addSalaryWithAdvance(salary, advance, paidOn, channel, month, staffId, staffName);
}

// The edit, then for a salary a separate advance of its month; the edit stays when the
// advance fails.
QCoro::Task<> editedPayment(const PayrollService* payroll, PayrollPaymentModel payment, double amount,
                            std::optional<double> advance, Timestamp paidOn, QString channel, QString staffId,
                            QString staffName)
{
    co_await payroll->updatePayment(payment.id, amount, paidOn, channel, payment.salaryMonth);
    if (payment.type == PayrollPaymentType::salary && advance)
        co_await payroll->addPayment(*advance, paidOn, channel, payment.salaryMonth, staffId, staffName);
}

// The key that groups payments by month. Going through monthStart() gives two payments of one
// month the same key even if their stored salaryMonth values differ within it.
qint64 monthKey(const Timestamp& salaryMonth)
{
    return PayrollPaymentModel::monthStart(salaryMonth).microsecondsSinceEpoch();
}

}  // namespace

StaffPayrollScreenModel::StaffPayrollScreenModel(QObject* parent) : ScreenModel(parent)
{
    connect(this, &ScreenModel::message, &m_snackBar, &SnackBarHost::showMessage);
}

StaffPayrollScreenModel::StaffPayrollScreenModel(const ServiceSet& services, const QString& staffId,
                                                 const QString& staffName, bool canAdd, bool canEdit, QObject* parent)
    : StaffPayrollScreenModel(parent)
{
    // The fields are filled before attachTo(), because listen() asks for the payments of whatever
    // m_staffId holds at that moment.
    m_staffId = staffId;
    m_staffName = staffName;
    m_canAdd = canAdd;
    m_canEdit = canEdit;
    attachTo(&services);
}

StaffPayrollScreenModel::~StaffPayrollScreenModel()
{
    // The stream's handlers capture this, and m_payments and m_rows are destroyed before m_stream,
    // so the stream has to stop before the members go.
    m_stream.cancel();
}

// Before the services are attached, listen() returns early and the id is merely kept; attach()
// then opens the stream for it.
void StaffPayrollScreenModel::setStaffId(const QString& id)
{
    if (id == m_staffId)
        return;
    m_staffId = id;
    emit personChanged();
    listen();
}

void StaffPayrollScreenModel::setStaffName(const QString& name)
{
    if (name == m_staffName)
        return;
    m_staffName = name;
    emit personChanged();
}

void StaffPayrollScreenModel::setCanAdd(bool can)
{
    if (can == m_canAdd)
        return;
    m_canAdd = can;
    emit personChanged();
}

void StaffPayrollScreenModel::setCanEdit(bool can)
{
    if (can == m_canEdit)
        return;
    m_canEdit = can;
    emit personChanged();
    show();
}

void StaffPayrollScreenModel::attach(const ServiceSet* services)
{
    m_services = services;
    if (!services) {
        setStatus(Status::Failed, QStringLiteral("Error: no app services"));
        return;
    }
    m_payroll = &services->get<const PayrollService>();
    listen();
}

void StaffPayrollScreenModel::listen()
{
    m_stream.cancel();
    // Dropping the old list keeps show() from doing anything until the new stream delivers, so a
    // filter change in between can't list the previous person's payments.
    m_payments.reset();
    if (!m_payroll)
        return;
    setStatus(Status::Loading);
    m_stream = m_payroll->staffPaymentsStream(m_staffId).listen(
        this,
        [this](const QList<PayrollPaymentModel>& payments) {
            m_payments = payments;
            show();
        },
        [this](std::exception_ptr failure) { setStatus(Status::Failed, QStringLiteral("Error: ") + ::errorText(failure)); });
}

void StaffPayrollScreenModel::show()
{
    if (!m_payments)
        return;
    // Every payment counts towards its month, whatever the filter shows.
    QHash<qint64, qint64> netPaise;
    QHash<qint64, QVariantList> advances;
    for (const PayrollPaymentModel& p : std::as_const(*m_payments)) {
        const qint64 key = monthKey(p.salaryMonth);
        const qint64 paise = Money::paise(p.amount);
        if (p.type == PayrollPaymentType::advance) {
            netPaise[key] -= paise;
            advances[key].append(QVariant::fromValue(p));
        } else {
            netPaise[key] += paise;
        }
    }
    QList<PayrollRow> rows;
    for (const PayrollPaymentModel& p : std::as_const(*m_payments)) {
        const QDate paid = p.paidOn.toDateTime().date();
        // Both end days are included. Only the day of payment is compared, not the salary month.
        if (m_filter && (paid < m_filter->first || paid > m_filter->second))
            continue;
        PayrollRow row;
        row.id = p.id;
        row.payment = QVariant::fromValue(p);
        row.amountText = RegisterFigures::currency(p.amount);
        // Two salaries of one month show the same net and the same advances, as both are looked up
        // by month. An advance's own row leaves both fields empty.
        if (p.type == PayrollPaymentType::salary) {
            const qint64 key = monthKey(p.salaryMonth);
            row.netSalaryText = RegisterFigures::currency(Money::rupees(netPaise.value(key)));
            row.advances = advances.value(key);
        }
        rows.append(row);
    }
    m_rows.setRecords(rows);
    setStatus(rows.isEmpty() ? Status::Empty : Status::Ready);
}

QString StaffPayrollScreenModel::notice() const
{
    if (status() == Status::Failed)
        return errorText();
    if (status() == Status::Empty)
        return QStringLiteral("No payroll payments found");
    return {};
}

// An invalid first day changes nothing, and an invalid last day makes a filter of one day. Days
// given in reverse are swapped: the 20th to the 5th is kept as the 5th to the 20th.
void StaffPayrollScreenModel::setFilter(const QDateTime& first, const QDateTime& last)
{
    if (!first.isValid())
        return;
    const QDate from = first.date();
    const QDate to = last.isValid() ? last.date() : from;
    m_filter = std::pair{std::min(from, to), std::max(from, to)};
    emit filterChanged();
    show();
}

QStringList StaffPayrollScreenModel::channels() const
{
    return payrollChannels;
}

QString StaffPayrollScreenModel::dialogDateText() const
{
    return QLocale(QLocale::English).toString(m_dialogDate.toDateTime().date(), QStringLiteral("dd MMM yyyy"));
}

// The month is fixed from the opening time: opened on 3 March, a payment dated back to 28 February
// still counts for March.
void StaffPayrollScreenModel::beginAdd()
{
    m_editing.reset();
    m_dialogDate = m_services ? m_services->get<Clock>().now() : Timestamp::fromDateTime(QDateTime::currentDateTime());
    m_dialogMonth = PayrollPaymentModel::monthStart(m_dialogDate);
    m_dialogError.clear();
    emit dialogChanged();
}

// Searches the rows on show, so a payment hidden by the filter isn't found. m_editing holds a
// copy, which later deliveries of the stream leave as it is.
bool StaffPayrollScreenModel::beginEdit(const QString& paymentId)
{
    m_editing.reset();
    for (const PayrollRow& row : m_rows.records()) {
        if (row.id == paymentId)
            m_editing = row.payment.value<PayrollPaymentModel>();
    }
    m_dialogError.clear();
    if (m_editing) {
        m_dialogDate = m_editing->paidOn;
        m_dialogMonth = m_editing->salaryMonth;
    }
    emit dialogChanged();
    return m_editing.has_value();
}

QString StaffPayrollScreenModel::editAmountText() const
{
    return m_editing ? QString::number(m_editing->amount, 'f', 2) : QString();
}

int StaffPayrollScreenModel::editChannelIndex() const
{
    return m_editing ? int(payrollChannels.indexOf(m_editing->paidThrough)) : 0;
}

void StaffPayrollScreenModel::pickDate(const QDateTime& day)
{
    if (!day.isValid())
        return;
    m_dialogDate = Timestamp::fromDateTime(QDateTime(day.date(), QTime(0, 0)));
    emit dialogChanged();
}

// Clears the last error before starting, so a retry doesn't show the old failure while it runs.
// The outcome arrives later through one of the two handlers.
void StaffPayrollScreenModel::saveWith(std::function<QCoro::Task<>()> start, const QString& doneText)
{
    m_dialogError.clear();
    emit dialogChanged();
    run(
        saveAction, std::move(start),
        [this, doneText] {
            emit saved();
            say(doneText);
        },
        [this](const QString& error) {
            m_dialogError = QStringLiteral("Error: ") + error;
            emit dialogChanged();
        });
}

// One usable amount is enough; the other goes on as nullopt. The result true means only that the
// write has started. A channel index outside the list falls back to the first channel.
bool StaffPayrollScreenModel::saveAdd(const QString& salaryText, const QString& advanceText, int channelIndex)
{
    const std::optional<double> salary = aboveZero(salaryText);
    const std::optional<double> advance = aboveZero(advanceText);
    if ((!salary && !advance) || !m_payroll || saving())
        return false;
    const QString channel = payrollChannels.value(channelIndex, payrollChannels.first());
    saveWith(
        [this, salary, advance, channel] {
            return addedPayments(m_payroll, salary, advance, m_dialogDate, channel, m_dialogMonth, m_staffId, m_staffName);
        },
        QStringLiteral("Payroll payment added"));
    return true;
}

bool StaffPayrollScreenModel::saveEdit(const QString& amountText, const QString& advanceText, int channelIndex)
{
    const std::optional<double> amount = aboveZero(amountText);
    if (!amount || !m_editing || !m_payroll || saving())
        return false;
    // A stored channel of none of the three stays unless another is chosen.
    const QString channel = channelIndex >= 0 ? payrollChannels.value(channelIndex) : m_editing->paidThrough;
    const std::optional<double> advance = aboveZero(advanceText);
    // The payment is copied into the closure, so the write keeps its id, type and month even if
    // beginAdd() or beginEdit() resets m_editing. The advance counts only for a salary;
    // editedPayment() ignores it otherwise.
    saveWith(
        [this, editing = *m_editing, amount, advance, channel] {
            return editedPayment(m_payroll, editing, *amount, advance, m_dialogDate, channel, m_staffId, m_staffName);
        },
        QStringLiteral("Payroll payment updated"));
    return true;
}
