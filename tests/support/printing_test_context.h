#pragma once
#include "app/app_context.h"
#include "support/fake_clock.h"
#include "support/fake_printing.h"
#include "support/fake_sharing.h"
#include "support/memory_key_value_store.h"

// An app context over printer and sharing fakes, on a fake clock, with a device store that starts from
// `stored` and is opened unless told otherwise. `spooler` takes the fake spooler's place (a
// real CUPS client, say).
struct PrintingTestContext
{
    explicit PrintingTestContext(QVariantMap stored = {}, SystemPrinting* spooler = nullptr,
                                 bool open = true);

    FakeClock clock;
    MemoryKeyValueStore store;
    FakeSystemPrinting system;
    FakeBluetoothPrinting bluetooth;
    FakeSunmiPrinting sunmi;
    FakeUrlLauncher urls;
    FakeShareSheet shareSheet;
    FakePrintDialog printDialog;
    AppContext context;
};
