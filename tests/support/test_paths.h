#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QString>

// The build names the files a test reads relative to the tests' own folder (app_test_path), so a
// compiled test is the same in every clone and comes from the cache; this turns one back into a path.
inline QString testPath(const char *relativeToTests)
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QLatin1Char('/')
                           + QString::fromUtf8(relativeToTests));
}
