#pragma once
#include "core/providers/provider.h"

// How many times a demo started, ended or was reset in this process: 0 at start, raised by 1
// only by the sign-in state (ProviderScope::advanceDemoGeneration). Whatever watches it is
// rebuilt against the database that is current after the change.
class DemoGenerationProvider : public Provider<int>
{
    int build(ProviderRef ref) override { return ref.demoGeneration(); }
};
