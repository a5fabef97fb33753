#include "features/billing/screens/payment_filter_model.h"

#include "app/app_context.h"

namespace {

constexpr std::array offered{PaymentMethod::cash, PaymentMethod::upi, PaymentMethod::udhar};

}  // namespace

PaymentFilterModel::PaymentFilterModel(QObject* parent) : ScreenModel(parent) {}

PaymentFilterModel::PaymentFilterModel(AppContext& context, QObject* parent) : ScreenModel(parent)
{
    attachTo(&context);
}

void PaymentFilterModel::attach(AppContext* context)
{
    if (context) {
        m_filter = context->providers().watch<BillsFilterProvider>();
        connect(m_filter.get(), &ProviderBase::changed, this, &PaymentFilterModel::changed);
    }
    setStatus(context ? Status::Ready : Status::Failed, context ? QString() : QStringLiteral("No app context"));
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
