#pragma once
#include "core/modules/feature_module.h"

// The sign-in feature: the sign-in, registration and onboarding pages.
class AuthModule : public FeatureModule
{
public:
    QList<ScreenDescriptor> screens() const override;
    void provide(ServiceSet&) override {}
};
