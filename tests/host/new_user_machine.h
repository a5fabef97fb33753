#pragma once
#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

// Runs the test object as on a new user's machine: nothing in the data or settings folders.
template <typename Test>
int runOnNewUserMachine(int argc, char* argv[])
{
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.filePath("data").toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home.filePath("config").toLocal8Bit());
    qputenv("XDG_CACHE_HOME", home.filePath("cache").toLocal8Bit());
    QApplication application(argc, argv);
    Test test;
    return QTest::qExec(&test, argc, argv);
}
