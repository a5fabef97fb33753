#pragma once
#include "core/modules/feature_module.h"

#include <memory>

// The credit ledger feature: the ledger and a customer's page. It owns the credit customers'
// service and the loyalty saves of bills with offers or points, built once from the core
// services it is given.
class KhataModule : public FeatureModule
{
public:
    KhataModule();
    ~KhataModule() override;

    QList<ScreenDescriptor> screens() const override;
    void provide(ServiceSet& services) override;

private:
    struct Services;
    std::unique_ptr<Services> m_services;
};
