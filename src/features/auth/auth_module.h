#pragma once
#include "core/modules/feature_module.h"

#include <memory>

class ReferralService;

// The sign-in feature: the sign-in, registration and onboarding pages, and the owners'
// referral codes.
class AuthModule : public FeatureModule
{
public:
    AuthModule();
    ~AuthModule() override;
    QList<ScreenDescriptor> screens() const override;
    void provide(ServiceSet& services) override;

private:
    std::unique_ptr<ReferralService> m_referrals;
};
