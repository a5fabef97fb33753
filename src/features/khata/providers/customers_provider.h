#pragma once
#include "core/providers/provider.h"
#include "models/customer_model.h"

#include <QList>
#include <QVariantList>

// The store's credit customers, live: during a demo every demo customer by name, else the
// device side's customer stream (the first 100, polled). Made again on a demo's start, end or
// reset, on a store switch and on a sign-in change; screens that changed a customer refresh it.
class CustomersProvider : public StreamProvider<QList<CustomerModel>>
{
    Q_OBJECT
    // The list as gadget values, for QML; empty while there is none.
    Q_PROPERTY(QVariantList customers READ qmlCustomers NOTIFY changed)
public:
    QVariantList qmlCustomers() const { return qmlList(value()); }

private:
    SnapshotStream<QList<CustomerModel>> build(ProviderRef ref) override;
};
