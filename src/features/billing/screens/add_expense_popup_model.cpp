/*
 * Backs the expense form from typing to saving. Setters store a field and emit changed when it
 * really differs; save() checks the amount, builds a record from the fields and runs write() as a
 * named action, whose running state blocks a second save. On success the popup closes itself and
 * then announces the amount; on failure it stays open with its fields. Services must be attached
 * before a save can do anything, and m_open decides whether a late result may still be shown.
 */
#include "features/billing/screens/add_expense_popup_model.h"

#include "core/modules/service_set.h"
#include "core/data/app_database.h"
#include "core/data/offline_storage_service.h"
#include "core/services/demo/demo_data_service.h"
#include "core/utils/clock.h"
#include "core/utils/formatters.h"
#include "core/utils/identifiers.h"
#include "features/billing/providers/bills_filter_provider.h"
#include "core/providers/provider_scope.h"

#include <QLocale>
#include <cmath>

namespace {

// The position here is the index the form uses, and paymentIndex() in the header repeats it by
// hand (cash 0, upi 1), so a change of order or a new method needs both.
constexpr std::array offeredMethods{PaymentMethod::cash, PaymentMethod::upi};

}  // namespace

AddExpensePopupModel::AddExpensePopupModel(QObject* parent) : ScreenModel(parent)
{
    // The form's figures all follow one signal; a save starting or ending is one of them.
    connect(this, &ScreenModel::runningActionsChanged, this, &AddExpensePopupModel::changed);
}

// Goes through the other constructor so that the changed connection is in place before the
// services are attached.
AddExpensePopupModel::AddExpensePopupModel(const ServiceSet& services, QObject* parent) : AddExpensePopupModel(parent)
{
    attachTo(&services);
}

// A form that never had services still gets the system clock and a date, but its m_rights stays
// empty, which keeps canSave() false.
void AddExpensePopupModel::attach(const ServiceSet* services)
{
    m_services = services;
    m_clock = services ? &services->get<Clock>() : &Clock::system();
    m_date = m_clock->now();
    if (services) {
        m_rights = services->get<ProviderScope>().watch<RoutePermissionProvider>(route);
        connect(m_rights.get(), &ProviderBase::changed, this, &AddExpensePopupModel::changed);
    }
    setStatus(services ? Status::Ready : Status::Failed, services ? QString() : QStringLiteral("No app services"));
    emit changed();
}

void AddExpensePopupModel::setMessenger(SnackBarMessenger* messenger)
{
    if (m_messenger == messenger)
        return;
    m_messenger = messenger;
    emit changed();
}

void AddExpensePopupModel::setAmountText(const QString& text)
{
    if (text == m_amountText)
        return;
    m_amountText = text;
    emit changed();
}

QString AddExpensePopupModel::amountProblem(const QString& text)
{
    if (text.isEmpty())
        return enterAmount;
    bool ok = false;
    const double amount = text.toDouble(&ok);
    return ok && std::isfinite(amount) ? QString() : validNumber;
}

void AddExpensePopupModel::setCategoryIndex(int index)
{
    // The index is the enum's own value, so the range check keeps the cast below on a real
    // category. Setting the current index again emits nothing.
    if (index < 0 || index >= int(EnumTraits<ExpenseCategory>::names.size()) || index == int(m_category))
        return;
    m_category = ExpenseCategory(index);
    emit changed();
}

QStringList AddExpensePopupModel::categoryChoices()
{
    QStringList choices;
    for (std::size_t i = 0; i < EnumTraits<ExpenseCategory>::names.size(); ++i) {
        const auto category = ExpenseCategory(i);
        choices << enumEmoji(category) + QLatin1Char(' ') + enumLabel(category);
    }
    return choices;
}

void AddExpensePopupModel::setDescriptionText(const QString& text)
{
    if (text == m_descriptionText)
        return;
    m_descriptionText = text;
    emit changed();
}

void AddExpensePopupModel::setPaymentIndex(int index)
{
    if (index < 0 || index >= int(offeredMethods.size()) || offeredMethods[index] == m_payment)
        return;
    m_payment = offeredMethods[index];
    emit changed();
}

QStringList AddExpensePopupModel::paymentChoices()
{
    QStringList choices;
    for (const PaymentMethod method : offeredMethods)
        choices << enumEmoji(method) + QLatin1Char(' ') + enumLabel(method);
    return choices;
}

QString AddExpensePopupModel::dateText() const
{
    return QLocale(QLocale::English).toString(date().date(), QStringLiteral("MMM dd, yyyy"));
}

QDateTime AddExpensePopupModel::firstDay() const
{
    return QDateTime(QDate(2020, 1, 1), QTime(0, 0));
}

QDateTime AddExpensePopupModel::lastDay() const
{
    const Clock& clock = m_clock ? *m_clock : Clock::system();
    return clock.now().toDateTime().toLocalTime();
}

bool AddExpensePopupModel::canSave() const
{
    return !saving() && m_rights && m_rights->value().canCreate;
}

void AddExpensePopupModel::pickDate(const QVariant& day)
{
    const QDateTime picked = day.toDateTime();
    if (!picked.isValid())
        return;
    // The local day counts, not the one in the value's own zone: 20:00 UTC on 6 March is 01:30 on
    // 7 March at UTC+5:30, so the date becomes midnight of the 7th.
    m_date = Timestamp::fromDateTime(QDateTime(picked.toLocalTime().date(), QTime(0, 0)));
    emit changed();
}

ExpenseModel AddExpensePopupModel::expense(const QString& id) const
{
    ExpenseModel record;
    record.id = id;
    record.amount = m_amountText.toDouble();
    record.category = m_category;
    if (!m_descriptionText.isEmpty())
        record.description = m_descriptionText;
    record.paymentMethod = m_payment;
    record.createdAt = m_date;
    record.date = date().date().toString(QStringLiteral("yyyy-MM-dd"));
    return record;
}

QCoro::Task<> AddExpensePopupModel::write(ExpenseModel record) const
{
    // The services pointer is copied and the record taken by value, so nothing after the wait
    // reads a member of the popup model.
    const ServiceSet* services = m_services;
    if (services->get<AppDatabase>().isDemo())
        co_await services->get<DemoDataService>().addExpense(record);
    else
        co_await services->get<OfflineStorageService>().saveExpense(record);
    // The lists that show expenses read them again.
    if (auto* expenses = services->get<ProviderScope>().find<FilteredExpensesProvider>())
        expenses->refresh();
}

void AddExpensePopupModel::save()
{
    if (!m_services || saving())
        return;
    // The message is worked out here and not while typing, so it stays until the next save.
    m_amountError = amountProblem(m_amountText);
    if (!m_amountError.isEmpty()) {
        emit changed();
        return;
    }
    const ExpenseModel record = expense(generateSafeId(QStringLiteral("exp"), *m_clock));
    run(
        saveAction, [&] { return write(record); },
        [this, amount = record.amount] {
            // The user may have closed the popup during the save; closing does not stop the write,
            // it only drops the message. The amount is a copy because record ends with save().
            if (!m_open)
                return;
            m_open = false;
            emit changed();
            show(QStringLiteral("Expense of ") + Formatters::currency(amount) + QStringLiteral(" added!"),
                 SnackBarTone::standard);
        },
        [this](const QString& error) {
            if (m_open)
                show(QStringLiteral("Error: ") + error, SnackBarTone::error);
        });
}

void AddExpensePopupModel::show(const QString& text, SnackBarTone tone) const
{
    if (!m_messenger)
        return;
    SnackBarMessage shown;
    shown.text = text;
    shown.tone = tone;
    m_messenger->showSnackBar(shown);
}

void AddExpensePopupModel::close()
{
    if (!m_open)
        return;
    m_open = false;
    emit changed();
}
