#pragma once
#include "core/modules/feature_module.h"

#include <memory>

// The menu feature: products, combos, specials and ingredients. It owns the catalogue's
// services, built once from the core services it is given: the CSV import and export, and
// the product images with their upload queue, and what the products screen opens (the
// editor, the image library).
class ProductsModule : public FeatureModule
{
public:
    ProductsModule();
    ~ProductsModule() override;

    QList<ScreenDescriptor> screens() const override;
    void provide(ServiceSet& services) override;

private:
    struct Services;
    std::unique_ptr<Services> m_services;
};
