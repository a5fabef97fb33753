#include "support/fake_clock.h"
#include "tst_demo_suite_engine.h"

#include <QCoreApplication>
#include <QTest>

// The shared database API suite, run on the in-memory demo engine.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    FakeClock clock(Timestamp::fromMicroseconds(1797304564123456));
    DatabaseApiSuite suite(demoSuiteEngine(clock));
    return QTest::qExec(&suite, argc, argv);
}
