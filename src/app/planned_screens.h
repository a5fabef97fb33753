#pragma once
#include "core/modules/screen_descriptor.h"

// The screens of features not built yet: their routes stand and show the placeholder page.
// Each descriptor moves to its feature's module when the feature is built.
namespace PlannedScreens {

QList<ScreenDescriptor> screens();

}
