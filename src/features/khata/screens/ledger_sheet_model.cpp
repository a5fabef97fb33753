/*
 * Keeps the amount and note of a credit or payment sheet and does the steps both share. Input
 * passes through setAmountText(), and amount() turns the kept text into a number when it is asked
 * for. A derived sheet calls allowed() before its write and reloadLedger() after it.
 */
#include "features/khata/screens/ledger_sheet_model.h"

#include "core/modules/service_set.h"
#include "core/providers/provider_scope.h"
#include "core/utils/formatters.h"
#include "core/widgets/currency_input.h"
#include "features/khata/providers/customers_provider.h"
#include "features/permissions/services/permission_center.h"

#include <cmath>

LedgerSheetModel::LedgerSheetModel(QObject* parent) : CustomerSheetModel(parent)
{
    // Properties that depend on busy() but notify through changed(), such as a button's enabled
    // state, would otherwise go stale when a write starts or ends.
    connect(this, &ScreenModel::runningActionsChanged, this, &LedgerSheetModel::changed);
}

// Services and customer may arrive in either order; whichever comes second finds the other in
// place and calls follow().
void LedgerSheetModel::attached()
{
    if (customer())
        follow();
}

void LedgerSheetModel::customerSet()
{
    if (services() && customer())
        follow();
}

QString LedgerSheetModel::balanceText() const
{
    return Formatters::currency(openedBalance());
}

void LedgerSheetModel::setAmountText(const QString& text)
{
    const QString kept = CurrencyInput::leadingAmount(text);
    if (kept == m_amountText) {
        // The field still shows what was dropped: tell it what stands.
        if (kept != text)
            emit changed();
        return;
    }
    m_amountText = kept;
    emit changed();
}

void LedgerSheetModel::setNote(const QString& text)
{
    if (text == m_note)
        return;
    m_note = text;
    emit changed();
}

double LedgerSheetModel::amount() const
{
    // Empty text fails to parse and gives 0, which the sheets refuse as an invalid amount.
    bool ok = false;
    const double value = m_amountText.toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0;
}

bool LedgerSheetModel::allowed(PermissionAction action)
{
    if (rights().allows(action))
        return true;
    say(PermissionCenter::deniedActionMessage(route, action));
    return false;
}

void LedgerSheetModel::reloadLedger()
{
    if (!services() || !customer())
        return;
    ProviderScope& scope = services()->get<ProviderScope>();
    scope.watch<CustomerProvider>(customer()->id)->refresh();
    scope.watch<CustomerTransactionsProvider>(customer()->id)->refresh();
    scope.watch<CustomersProvider>()->refresh();
}
