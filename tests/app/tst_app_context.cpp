/*
 * Checks that an application context can be built from fakes or from a platform registry, and that
 * other code can reach it either as the current context or through a QML engine. The tests that
 * work on fakes declare the clock and the store before the context, so the context is destroyed
 * before what it refers to. The later tests follow the printer settings between the context's
 * storage and its provider, once with a platform that brings printers and once without.
 */
#include "app/app_context_parts.h"
#include "core/config/deployment_settings.h"
#include "core/platform/clipboard.h"

#include "core/platform/platform_registry.h"
#include "core/platform/plugin_names.h"
#include "core/platform/remote_config.h"
#include "core/platform/system_printing.h"
#include "core/services/printing/printing_services.h"
#include "features/settings/providers/printer_provider.h"
#include "support/fake_clock.h"
#include "support/fake_platform.h"
#include "support/memory_key_value_store.h"
#include "core/modules/service_set.h"
#include "features/billing/services/till_receipts.h"

#include <QCoroTask>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>

class TestAppContext : public QObject
{
    Q_OBJECT
private slots:
    void aTestBuildsItsOwnFromFakes()
    {
        FakeClock clock;
        MemoryKeyValueStore store;
        AppContext context({clock, store, DeploymentSettings::load({})});
        // Compared by address: the casts bring the fakes to the base types the context returns, so
        // a context holding a copy or a substitute would fail here.
        QCOMPARE(&context.clock(), static_cast<Clock*>(&clock));
        QCOMPARE(&context.keyValueStore(), static_cast<KeyValueStore*>(&store));
        QCOMPARE(context.providers().services(), &context.services());
        QCOMPARE(context.deployment().cloud.functionsRegion, QStringLiteral("asia-south1"));
    }

    void currentIsWhatTheFacadesUse()
    {
        FakeClock clock;
        MemoryKeyValueStore store;
        QVERIFY(!AppContext::hasCurrent());
        // With nothing current the call throws instead of giving null, so code that may run
        // without a context has to ask hasCurrent() first.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, AppContext::current());
        {
            AppContext context({clock, store, {}});
            AppContext::setCurrent(&context);
            QCOMPARE(&AppContext::current(), &context);
            // Both contexts are alive when the second becomes current. At the end of the block the
            // replacement is destroyed first, in reverse order of declaration, and the older
            // context does not become current again.
            AppContext replacement({clock, store, {}});
            AppContext::setCurrent(&replacement);
            QCOMPARE(&AppContext::current(), &replacement);
        }
        QVERIFY(!AppContext::hasCurrent());   // a destroyed context is not left current
    }

    void viewModelsFindItThroughTheirEngine()
    {
        FakeClock clock;
        MemoryKeyValueStore store;
        AppContext context({clock, store, {}});
        QQmlEngine engine;
        QCOMPARE(AppContext::of(&engine), nullptr);
        context.attachTo(engine);
        QCOMPARE(AppContext::of(&engine), &context);

        QQmlComponent component(&engine);
        component.setData("import QtQml\nQtObject {}", QUrl());
        // An object made by a component belongs to that component's engine, which is how the
        // lookup gets from it to the context; the plain QObject below has no engine and gives
        // null. The pointer is declared after the engine, so the object is deleted first.
        std::unique_ptr<QObject> created(component.create());
        QVERIFY(created);
        QCOMPARE(AppContext::of(created.get()), &context);
        QObject plain;
        QCOMPARE(AppContext::of(&plain), nullptr);

        // The attachment belongs to one engine, so a second engine in the same process still finds
        // nothing.
        QQmlEngine other;
        QCOMPARE(AppContext::of(&other), nullptr);
    }

    void forPlatformTakesTheHostsStore()
    {
        PlatformRegistry platform;
        registerFakePlatform(platform);
        // The registry must be filled before this call, because the context takes its store from
        // it. It is also declared first and so outlives the context.
        auto context = AppContext::forPlatform(platform);
        QCOMPARE(&context->keyValueStore(), platform.service<KeyValueStore>());
        QCOMPARE(&context->clock(), &Clock::system());
        // The printer settings state is the context's own provider, made once.
        PrinterProvider& printer = context->printer();
        QCOMPARE(context->providers().find<PrinterProvider>(), &printer);
        QCOMPARE(&context->printer(), &printer);
        // The printing reads the one printer settings store the settings page changes.
        QVERIFY(context->printing());
        QCOMPARE(&context->printing()->storage(), &context->printerStorage());
        QCOMPARE(context->printerStorage().getPrinterType(), PrinterTypeOption::system);
        QVERIFY(context->services().get<const TillReceipts>().hasPrinters());
        // Copies go to the platform's clipboard.
        QCOMPARE(context->services().find<Clipboard>(), platform.service<Clipboard>());
    }

    void findGivesThePluginAsAskedOrNothing()
    {
        PlatformRegistry platform;
        // An empty registry answers null here rather than failing, so a caller can probe for a
        // plugin.
        QCOMPARE(platform.find<SystemPrinting>(PluginNames::documentPrinting), nullptr);
        registerFakePlatform(platform);
        QCOMPARE(platform.find<SystemPrinting>(PluginNames::documentPrinting),
                 platform.get<SystemPrinting>(PluginNames::documentPrinting));
        // A placeholder offers no interface.
        QCOMPARE(platform.find<RemoteConfig>(PluginNames::remoteConfig), nullptr);
    }

    void withoutPrintersThereIsNoPrinting()
    {
        FakeClock clock;
        MemoryKeyValueStore store;
        AppContext context({clock, store, {}});
        QCOMPARE(context.printing(), nullptr);
        QVERIFY(!context.services().find<PrintingServices>());
        // The printer settings stay the device's own: the settings page reads and changes them.
        QCoro::waitFor(context.printerStorage().initialize());
        QCoro::waitFor(context.printerStorage().savePrinterType(PrinterTypeOption::bluetooth));
        // The type was saved before the test first asks for the provider, so the bluetooth value
        // below has to come from the storage and not from a later change.
        PrinterProvider& printer = context.printer();
        QVERIFY(printer.hasValue());
        QVERIFY(!printer.hasError());
        QCOMPARE(printer.value().printerType, PrinterTypeOption::bluetooth);
        // The other direction: a change made through the provider must be in the storage once its
        // task has finished.
        QCoro::waitFor(printer.setPaperSize(1));
        QCOMPARE(context.printerStorage().getSavedPaperSizeIndex(), 1);
        // The till sells without receipts there: its receipt printing says it has no printers.
        const TillReceipts& receipts = context.services().get<const TillReceipts>();
        QVERIFY(!receipts.hasPrinters());
        QVERIFY(!receipts.print(BillModel(), PrinterState(), nullptr, std::nullopt, PrintHelperReceipts::Retry::none));
    }
};

QTEST_MAIN(TestAppContext)
#include "tst_app_context.moc"
