#pragma once
#include <QString>
#include <QStringList>

// The watchdog the self-updater leaves behind: a shell script, run detached by /bin/sh, that
// waits for the program to end and then starts the installer on the staged package. Every
// path and number reaches it as an argument, never inside its text.
namespace WatchdogScript {

struct Arguments
{
    qint64 processId = 0;
    double intervalSeconds = 3;
    int rounds = 2400;
    QString installer;       // the installer program beside the running one
    QString package;
    QString marker;
    QString script;
    QString updatesFolder;
};

QString text();
// What /bin/sh is started with: the script's path, then the arguments in the order it reads them.
QStringList shellArguments(const Arguments& arguments);

}
