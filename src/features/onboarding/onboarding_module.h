#pragma once
#include "core/modules/feature_module.h"

#include <memory>

// A new owner's first steps: the "Getting Started" checklist, the privacy consent with the
// personal data export, and the satisfaction survey. It owns their services, so every screen
// shares one in-flight check per user.
class OnboardingModule : public FeatureModule
{
public:
    OnboardingModule();
    ~OnboardingModule() override;

    QList<ScreenDescriptor> screens() const override;
    void provide(ServiceSet& services) override;

private:
    struct Services;
    std::unique_ptr<Services> m_services;
};
