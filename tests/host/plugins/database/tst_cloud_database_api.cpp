#include "cloud_suite_engine.h"

#include "support/fake_clock.h"

#include <QCoreApplication>
#include <QTest>

// The shared database API suite, run on the cloud database client over the embedded store of
// record.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    FakeClock clock(Timestamp::fromMicroseconds(1797304564123456));
    std::vector<std::unique_ptr<QTemporaryDir>> folders;
    DatabaseApiSuite suite(cloudSuiteEngine(clock, folders));
    return QTest::qExec(&suite, argc, argv);
}
