#pragma once
#include "core/modules/feature_module.h"

#include <memory>

// The till feature: the walk-in till, the bills and an order's bill. It owns the till's
// services, built once from the core services it is given, so every surface of the till and
// every screen built afresh shares one checkout, one coupon service and one receipt printing.
class BillingModule : public FeatureModule
{
public:
    BillingModule();
    ~BillingModule() override;

    QList<ScreenDescriptor> screens() const override;
    void provide(ServiceSet& services) override;

private:
    struct Services;
    std::unique_ptr<Services> m_services;
};
