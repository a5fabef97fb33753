/*
 * Checks that the demo generation counts up from 0 with each advanceDemoGeneration() on the scope,
 * and that a provider watching it is built again once per step. The watching provider shows its
 * own build count as its value, so a rebuild that is missing or doubled changes the number
 * compared.
 */
#include "core/providers/demo_generation_provider.h"

#include <QTest>

namespace {

// A store-scoped value that must be computed again when the demo data set is replaced.
class BuildCountProvider : public Provider<int>
{
    int build(ProviderRef ref) override
    {
        ref.watch<DemoGenerationProvider>();
        return ++m_builds;
    }
    // Kept across rebuilds because the scope builds the same provider object again: 1 after the
    // first watch, 2 after one advance.
    int m_builds = 0;
};

}

class TestDemoGenerationProvider : public QObject
{
    Q_OBJECT
private slots:
    void startsAtZeroAndRisesByOne()
    {
        ProviderScope scope;
        const ProviderHandle<DemoGenerationProvider> generation = scope.watch<DemoGenerationProvider>();
        QCOMPARE(generation->value(), 0);
        scope.advanceDemoGeneration();   // demo started
        QCOMPARE(generation->value(), 1);
        scope.advanceDemoGeneration();   // reset, whether or not it succeeded
        QCOMPARE(generation->value(), 2);
        scope.advanceDemoGeneration();   // exit
        QCOMPARE(generation->value(), 3);
    }

    void watchersRebuildOncePerChange()
    {
        ProviderScope scope;
        const ProviderHandle<BuildCountProvider> watcher = scope.watch<BuildCountProvider>();
        QCOMPARE(watcher->value(), 1);
        scope.advanceDemoGeneration();
        QCOMPARE(watcher->value(), 2);
        // The watcher read no store key, so a store switch leaves its count at 2.
        scope.setActiveStoreId(QStringLiteral("demo_restaurant"));
        QCOMPARE(watcher->value(), 2);
    }
};

QTEST_GUILESS_MAIN(TestDemoGenerationProvider)
#include "tst_demo_generation_provider.moc"
