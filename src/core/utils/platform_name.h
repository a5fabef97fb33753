#pragma once
#include <QString>
#include <QSysInfo>
#include <QtGlobal>

// The platform name that records and counters store ("platform" fields): the running
// platform's, "linux" on this build.
inline QString storedPlatformName()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("windows");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("macos");
#elif defined(Q_OS_LINUX)
    return QStringLiteral("linux");
#else
    return QSysInfo::kernelType();
#endif
}
