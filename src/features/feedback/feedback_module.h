#pragma once
#include "core/modules/feature_module.h"

#include <memory>

// The guests' feedback: its service, built once from the core services it is given, and the
// store's feedback pages.
class FeedbackModule : public FeatureModule
{
public:
    FeedbackModule();
    ~FeedbackModule() override;

    QList<ScreenDescriptor> screens() const override;
    void provide(ServiceSet& services) override;

private:
    std::unique_ptr<class FeedbackService> m_service;
};
