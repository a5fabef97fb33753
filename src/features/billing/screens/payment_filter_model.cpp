/*
 * Offers the payment choices and keeps no choice of its own: the selected row is worked out from
 * the shared bills filter, and a pick is written back to it. The provider's change signal is
 * passed on as changed, so an edit made elsewhere moves the selection too. Without services the
 * model reports failure, shows row 0 and ignores picks.
 */
#include "features/billing/screens/payment_filter_model.h"

#include "core/modules/service_set.h"
#include "core/providers/provider_scope.h"

namespace {

// The order fixes the row numbers: offered[i] is row i + 1, as row 0 is "All Payments".
constexpr std::array offered{PaymentMethod::cash, PaymentMethod::upi, PaymentMethod::udhar};

}  // namespace

PaymentFilterModel::PaymentFilterModel(QObject* parent) : ScreenModel(parent) {}

PaymentFilterModel::PaymentFilterModel(const ServiceSet& services, QObject* parent) : ScreenModel(parent)
{
    attachTo(&services);
}

void PaymentFilterModel::attach(const ServiceSet* services)
{
    if (services) {
        m_filter = services->get<ProviderScope>().watch<BillsFilterProvider>();
        connect(m_filter.get(), &ProviderBase::changed, this, &PaymentFilterModel::changed);
    }
    setStatus(services ? Status::Ready : Status::Failed, services ? QString() : QStringLiteral("No app services"));
}

QStringList PaymentFilterModel::choices()
{
    QStringList list{allPayments};
    for (const PaymentMethod method : offered)
        list << enumEmoji(method) + QLatin1Char(' ') + enumLabel(method);
    return list;
}

int PaymentFilterModel::currentIndex() const
{
    const std::optional<PaymentMethod> method = m_filter ? m_filter->value().paymentMethod : std::nullopt;
    for (std::size_t i = 0; method && i < offered.size(); ++i) {
        if (offered[i] == *method)
            return int(i) + 1;
    }
    // A method that is not in offered also lands here.
    return 0;
}

void PaymentFilterModel::choose(int index)
{
    if (!m_filter || index < 0 || index > int(offered.size()))
        return;
    BillsFilter::Changes changes;
    if (index == 0)
        changes.clearPaymentMethod = true;
    else
        changes.paymentMethod = offered[index - 1];
    m_filter->change(changes);
}
