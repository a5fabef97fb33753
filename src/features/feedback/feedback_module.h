#pragma once
#include "core/modules/feature_module.h"

#include <memory>

// The guests' feedback as the reports read it, built once from the core services it is given.
class FeedbackModule : public FeatureModule
{
public:
    FeedbackModule();
    ~FeedbackModule() override;

    QList<ScreenDescriptor> screens() const override { return {}; }
    void provide(ServiceSet& services) override;

private:
    std::unique_ptr<class FeedbackService> m_service;
};
