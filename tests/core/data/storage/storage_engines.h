#pragma once
#include "core/data/storage/cloud_storage_engine.h"
#include "core/data/storage/storage_harness.h"

#include <QList>

// Every engine the storage tests run on.
inline QList<StorageEngine> storageEngines()
{
    return {demoStorageEngine(), cloudStorageEngine()};
}

// Runs the test class once per engine; the engine's name leads each run's output.
template <typename Test>
int runOnEveryEngine(int argc, char** argv)
{
    int failures = 0;
    for (const StorageEngine& engine : storageEngines()) {
        qInfo().noquote() << "Engine:" << engine.name;
        Test test(engine);
        failures += QTest::qExec(&test, argc, argv);
    }
    return failures;
}

#define STORAGE_TEST_MAIN(Test)                                                                    \
    int main(int argc, char** argv)                                                                \
    {                                                                                              \
        QCoreApplication app(argc, argv);                                                          \
        return runOnEveryEngine<Test>(argc, argv);                                                 \
    }
