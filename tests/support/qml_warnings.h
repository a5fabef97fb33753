#pragma once
#include "core/design/app_fonts.h"

#include <QStringList>
#include <QTest>

// What the pages of a test logged beyond debug and info lines; a page test requires none.
inline QStringList& pageWarnings()
{
    static QStringList logged;
    return logged;
}

inline void collectPageWarnings(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    // The offscreen platform shapes Devanagari and Telugu without OpenType and says so: a
    // page's Hindi words are not its fault.
    if (message.contains(QLatin1String("OpenType support missing")))
        return;
    if (type != QtDebugMsg && type != QtInfoMsg)
        pageWarnings() << message;
}

// The slots every test of QML pages shares: the fonts loaded and every warning collected from the
// start, and each test function held to none. The test calls them from its slots of the same names.
struct QmlWarningCheck
{
    void initTestCase()
    {
        AppFonts::load();
        qInstallMessageHandler(collectPageWarnings);
    }
    void init() { pageWarnings().clear(); }
    void cleanup() { QVERIFY2(pageWarnings().isEmpty(), qPrintable(pageWarnings().join("\n"))); }
};
