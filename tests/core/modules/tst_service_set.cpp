// The service set: each service is found by the type it was put in as, asking for one that
// is not there says so, and the current set and an engine's set end with the set.
#include "core/modules/service_set.h"
#include "core/providers/provider.h"
#include "core/providers/provider_scope.h"

#include <QQmlEngine>
#include <QTest>

namespace {

struct Counter
{
    int value = 0;
};

struct Label
{
    QString text;
};

// A provider that reads a service, as the features' providers do.
class CounterValueProvider : public Provider<int>
{
    // The reference from service() is read within the build and just the int is kept, so a later
    // change to the counter does not reach the provider by itself.
    int build(ProviderRef ref) override { return ref.service<Counter>().value; }
};

}  // namespace

class TestServiceSet : public QObject
{
    Q_OBJECT

private slots:
    void findsEachServiceByItsType()
    {
        Counter counter{3};
        const Label label{QStringLiteral("till")};
        ServiceSet services;
        services.add(counter);
        // label is const, so it goes in under const Label, and the lookups below have to name that
        // same type.
        services.add(label);
        // Comparing addresses shows that the set hands back the caller's own object and not a
        // copy, so the object must outlive its use through the set.
        QCOMPARE(&services.get<Counter>(), &counter);
        QCOMPARE(services.find<const Label>(), &label);
        QCOMPARE(services.get<const Label>().text, QStringLiteral("till"));
    }

    void aMissingServiceIsAnError()
    {
        ServiceSet services;
        // find() answers null for a missing type, for callers that can do without it; get() throws
        // std::logic_error instead.
        QCOMPARE(services.find<Counter>(), nullptr);
        QVERIFY_THROWS_EXCEPTION(std::logic_error, services.get<Counter>());
    }

    void providersAskTheScopesSet()
    {
        Counter counter{7};
        ServiceSet services;
        services.add(counter);
        ProviderScope scope;
        scope.setServices(&services);
        QCOMPARE(scope.watch<CounterValueProvider>()->value(), 7);

        ProviderScope bare;
        // This scope was given no set, so the build throws; watch() still returns a handle, and
        // the failure is kept on the provider as its error.
        const ProviderHandle<CounterValueProvider> failing = bare.watch<CounterValueProvider>();
        QVERIFY(failing->hasError());
    }

    void theCurrentSetEndsWithIt()
    {
        QVERIFY(!ServiceSet::hasCurrent());
        QVERIFY_THROWS_EXCEPTION(std::logic_error, ServiceSet::current());
        {
            // The inner block ends the set while the test goes on, which shows that its destructor
            // clears the current pointer.
            ServiceSet services;
            ServiceSet::setCurrent(&services);
            QCOMPARE(&ServiceSet::current(), &services);
        }
        QVERIFY(!ServiceSet::hasCurrent());
    }

    void anEnginesSetIsFoundFromIt()
    {
        QQmlEngine engine;
        QCOMPARE(ServiceSet::of(&engine), nullptr);
        // Held by pointer so that the set can end before the engine does; the engine must then
        // answer null and not a dangling address.
        auto services = std::make_unique<ServiceSet>();
        services->attachTo(engine);
        QCOMPARE(ServiceSet::of(&engine), services.get());
        services.reset();
        QCOMPARE(ServiceSet::of(&engine), nullptr);
    }

    void theScopeRefreshesItsKeysFromItsSource()
    {
        ProviderScope scope;
        scope.refreshKeys();   // no source: nothing changes
        QCOMPARE(scope.activeStoreId(), QString());
        QString store = QStringLiteral("s1");
        // The source takes the scope's present keys and returns them with the store replaced. It
        // captures store by reference, so the second refreshKeys() picks up s2 without a new
        // source.
        scope.setKeySource([&store](ScopeKeys keys) {
            keys.activeStoreId = store;
            return keys;
        });
        scope.refreshKeys();
        QCOMPARE(scope.activeStoreId(), QStringLiteral("s1"));
        store = QStringLiteral("s2");
        scope.refreshKeys();
        QCOMPARE(scope.activeStoreId(), QStringLiteral("s2"));
    }
};

QTEST_MAIN(TestServiceSet)
#include "tst_service_set.moc"
