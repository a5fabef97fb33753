#pragma once
#include "app/app_context_parts.h"
#include "core/services/printing/printer_storage.h"
#include "support/fake_clock.h"
#include "support/fake_linked_cloud.h"
#include "support/fake_printing.h"
#include "support/memory_key_value_store.h"

#include <QCoroTask>

// A till's printers and cloud link for the Hardware tab: the spooler a fake unless a test
// hands in a real one, a cloud client whose link can be cut, and the device store opened.
struct HardwareDevice
{
    // The raw queue of the receipt printer the tests install.
    static inline const QString receiptQueue = QStringLiteral("receipt_raw");

    explicit HardwareDevice(QVariantMap stored = {}, SystemPrinting* spooler = nullptr)
        : store(std::move(stored)),
          context(AppContext::Parts{clock, store, {}, cloud, {spooler ? spooler : &system, &bluetooth, &sunmi}})
    {
        QCoro::waitFor(context.printerStorage().initialize());
    }

    FakeClock clock;
    MemoryKeyValueStore store;
    FakeSystemPrinting system;
    FakeBluetoothPrinting bluetooth;
    FakeSunmiPrinting sunmi;
    std::shared_ptr<FakeLinkedCloud> cloud = std::make_shared<FakeLinkedCloud>(clock);
    AppContext context;
};
