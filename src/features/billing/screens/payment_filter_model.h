#pragma once
#include "core/providers/provider.h"
#include "core/widgets/screen_model.h"
#include "features/billing/providers/bills_filter_provider.h"

#include <QStringList>

// The bill history's payment drop-down: "All Payments", then cash, UPI and credit with their
// symbols. A choice edits the history's filter and takes it back to its first page.
class PaymentFilterModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList choices READ choices CONSTANT)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY changed)
public:
    static inline const QString allPayments = QStringLiteral("All Payments");

    explicit PaymentFilterModel(QObject* parent = nullptr);
    PaymentFilterModel(const ServiceSet& services, QObject* parent = nullptr);

    static QStringList choices();
    // 0 for "All Payments" while the filter has no method.
    int currentIndex() const;

    Q_INVOKABLE void choose(int index);

signals:
    void changed();

private:
    void attach(const ServiceSet* services) override;

    ProviderHandle<BillsFilterProvider> m_filter;
};
