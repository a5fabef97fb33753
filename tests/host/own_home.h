#pragma once
#include <QByteArray>
#include <QTemporaryDir>

// Gives the process a home of its own, made at the first call and kept until the process ends:
// the data, settings and cache folders (the local cloud's kept port and store among them) of
// another run of the same test, in this clone or another one at the same time, are never this
// run's. Both the test-mode folders (under the home) and the plain ones follow it.
inline void useOwnHome()
{
    static QTemporaryDir home;
    static const bool moved = [] {
        qputenv("HOME", home.path().toLocal8Bit());
        qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
        qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")).toLocal8Bit());
        return true;
    }();
    Q_UNUSED(moved);
}

// For a fixture to be in its own home before its members are made: derive from it first.
struct OwnHome
{
    OwnHome() { useOwnHome(); }
};
