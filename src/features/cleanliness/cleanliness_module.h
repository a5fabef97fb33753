#pragma once
#include "core/modules/feature_module.h"

#include <memory>

// The cleanliness checks with photo evidence: the screen's descriptor and the demo's store of
// checks and in-memory photos. The live service is made by the screen for its store and account.
class CleanlinessModule : public FeatureModule
{
public:
    CleanlinessModule();
    ~CleanlinessModule() override;

    QList<ScreenDescriptor> screens() const override;
    void provide(ServiceSet& services) override;

private:
    struct Services;
    std::unique_ptr<Services> m_services;
};
