#pragma once
// Included first by every batch of grouped tests: QTEST_MAIN, QTEST_GUILESS_MAIN and
// QTEST_APPLESS_MAIN then register the test's entry in place of defining main. The entry's body
// is Qt's own, so each test keeps the application object its macro chose.
#include "support/test_group.h"

#include <QTest>

#undef QTEST_MAIN_WRAPPER
#define QTEST_MAIN_WRAPPER(TestObject, ...)                                                        \
    static int APP_TEST_ENTRY(int argc, char* argv[])                                              \
    {                                                                                              \
        TESTLIB_SELFCOVERAGE_START(#TestObject)                                                    \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                         \
        __VA_ARGS__                                                                                \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }                                                                                              \
    static const TestGroup::Registration APP_TEST_REGISTRATION(APP_TEST_NAME, &APP_TEST_ENTRY);
