#include "core/design/app_fonts.h"

#include <QDebug>
#include <QDirIterator>
#include <QFontDatabase>

namespace AppFonts {

void load()
{
    static bool loaded = false;
    if (loaded)
        return;
    loaded = true;
    QDirIterator fonts(QStringLiteral(":/fonts"), QDir::Files, QDirIterator::Subdirectories);
    while (fonts.hasNext()) {
        const QString file = fonts.next();
        if (QFontDatabase::addApplicationFont(file) < 0)
            qWarning().noquote() << "⚠️ Font could not be loaded:" << file;
    }
}

}
