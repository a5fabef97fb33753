#include "support/fake_platform.h"
#include "support/fake_printing.h"
#include "support/fake_files.h"
#include "support/fake_clipboard.h"
#include "support/fake_sharing.h"
#include "support/memory_key_value_store.h"

#include "core/platform/platform_registry.h"
#include "core/platform/plugin_names.h"

void registerFakePlatform(PlatformRegistry& registry)
{
    for (const QString& name : PluginNames::inRegistrationOrder())
        registry.registerPlugin(name, std::make_unique<PlatformPlugin>(name));
    registry.registerPlugin(PluginNames::bluetoothPrinting, std::make_unique<FakeBluetoothPrinting>());
    registry.registerPlugin(PluginNames::documentPrinting, std::make_unique<FakeSystemPrinting>());
    registry.registerPlugin(PluginNames::urlLauncher, std::make_unique<FakeUrlLauncher>());
    registry.registerPlugin(PluginNames::sharing, std::make_unique<FakeShareSheet>());
    registry.registerPlugin(PluginNames::fileSelector, std::make_unique<FakeFilePicker>());
    registry.provide<DocumentsFolder>(std::make_unique<TemporaryDocumentsFolder>());
    registry.provide<Clipboard>(std::make_unique<FakeClipboard>());
    registry.provide<KeyValueStore>(std::make_unique<MemoryKeyValueStore>());
    registry.provide<SunmiPrinting>(std::make_unique<FakeSunmiPrinting>());
    registry.provide<PrintDialog>(std::make_unique<FakePrintDialog>());
}
