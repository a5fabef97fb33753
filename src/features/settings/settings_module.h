/*
 * Supplies the feature's screen descriptors and adds nothing to the service set.
 */
#pragma once
#include "core/modules/feature_module.h"

// The settings feature.
class SettingsModule : public FeatureModule
{
public:
    QList<ScreenDescriptor> screens() const override;
    void provide(ServiceSet&) override {}
};
