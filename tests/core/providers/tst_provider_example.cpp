// The worked example of the state container, as features use it: providers reach services
// through ref.service<T>(), read the app-wide keys they depend on, watch each other, and a
// view-model holds them for its screen, which binds to their properties.
#include "app/app_context_parts.h"
#include "core/platform/key_value_store.h"
#include "core/providers/provider.h"
#include "support/fake_clock.h"
#include "support/memory_key_value_store.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>

namespace {

// 1. An asynchronous family: one note per key, per store. Reading the active store first
//    means a store switch drops the note on show and loads the new store's.
class StoreNoteProvider : public AsyncProvider<QString>
{
    QCoro::Task<QString> build(ProviderRef ref) override
    {
        const QString store = ref.activeStoreId();
        KeyValueStore& device = ref.service<KeyValueStore>();
        co_await device.open();
        co_return device.string(store + "/" + ref.key().toString()).value_or(QString());
    }
};

// 2. A provider computed from another: rebuilt whenever the note changes.
class NoteLengthProvider : public Provider<int>
{
    int build(ProviderRef ref) override
    {
        const StoreNoteProvider& note = ref.watch<StoreNoteProvider>(QStringLiteral("welcome"));
        return note.hasValue() ? int(note.value().size()) : -1;
    }
};

// 3. The screen's view-model holds what the screen shows; QML binds to the providers.
class WelcomeScreenModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(ProviderBase* note READ note CONSTANT)
    Q_PROPERTY(ProviderBase* noteLength READ noteLength CONSTANT)
public:
    explicit WelcomeScreenModel(AppContext& context, QObject* parent = nullptr)
        : QObject(parent),
          m_note(context.providers().watch<StoreNoteProvider>(QStringLiteral("welcome"))),
          m_length(context.providers().watch<NoteLengthProvider>()) {}

    ProviderBase* note() const { return m_note.get(); }
    ProviderBase* noteLength() const { return m_length.get(); }

private:
    ProviderHandle<StoreNoteProvider> m_note;
    ProviderHandle<NoteLengthProvider> m_length;
};

}

class TestProviderExample : public QObject
{
    Q_OBJECT
private slots:
    void screenShowsTheActiveStoresNote()
    {
        FakeClock clock;
        MemoryKeyValueStore device({{"s1/welcome", "Namaste"}, {"s2/welcome", "Vanakkam, friend"}});
        AppContext context({clock, device, {}});
        context.providers().setActiveStoreId("s1");

        QQmlEngine engine;
        context.attachTo(engine);
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQml
            QtObject {
                property QtObject viewModel
                readonly property string shown: viewModel.note.loading ? "…" : viewModel.note.value
                readonly property int length: viewModel.noteLength.value
            })", QUrl());
        // The context holds some providers of its own for its whole life (the cart).
        const int heldByContext = context.providers().liveProviders();
        auto* viewModel = new WelcomeScreenModel(context);
        std::unique_ptr<QObject> screen(component.createWithInitialProperties(
            {{"viewModel", QVariant::fromValue<QObject*>(viewModel)}}));
        QVERIFY2(screen, qPrintable(component.errorString()));
        viewModel->setParent(screen.get());

        QCOMPARE(screen->property("shown"), QVariant("Namaste"));
        QCOMPARE(screen->property("length"), QVariant(7));

        context.providers().setActiveStoreId("s2");
        QCOMPARE(screen->property("shown"), QVariant("Vanakkam, friend"));
        QCOMPARE(screen->property("length"), QVariant(16));

        // The screen goes: its providers are released with it.
        screen.reset();
        QCOMPARE(context.providers().liveProviders(), heldByContext);
    }
};

QTEST_MAIN(TestProviderExample)
#include "tst_provider_example.moc"
