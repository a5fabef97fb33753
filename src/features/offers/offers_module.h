#pragma once
#include "core/modules/feature_module.h"

// The offers feature: the offers and loyalty page over the billing feature's offers and the
// credit ledger's loyalty programme; it builds no services of its own.
class OffersModule : public FeatureModule
{
public:
    QList<ScreenDescriptor> screens() const override;
    void provide(ServiceSet&) override {}
};
