#pragma once
#include "own_home.h"

#include <QApplication>
#include <QTest>

// Runs the test object as on a new user's machine: nothing in the data or settings folders.
template <typename Test>
int runOnNewUserMachine(int argc, char* argv[])
{
    useOwnHome();
    QApplication application(argc, argv);
    Test test;
    return QTest::qExec(&test, argc, argv);
}
