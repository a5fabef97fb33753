#pragma once
#include "core/modules/feature_module.h"

#include <memory>
#include <vector>

// The application's feature modules, in the one order they provide their services: a module
// after those whose services it uses. The screen catalogue reads their descriptors in the same
// order.
namespace FeatureModules {

// One of each feature's module, in the order src/features/CMakeLists.txt adds the folders (the
// build writes it, app_write_feature_modules).
std::vector<std::unique_ptr<FeatureModule>> make();

// Each feature module's descriptors, in the same order; the app hands them to core
// (ScreenCatalog::install) as it starts.
const QList<ScreenDescriptor>& screens();

}
