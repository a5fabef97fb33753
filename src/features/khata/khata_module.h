#pragma once
#include "core/modules/screen_descriptor.h"

// The credit ledger feature: the ledger and a customer's page.
class KhataModule
{
public:
    static QList<ScreenDescriptor> screens();
};
