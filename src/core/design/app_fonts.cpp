#include "core/design/app_fonts.h"

#include <QDebug>
#include <QDirIterator>
#include <QFont>
#include <QFontDatabase>
#include <QSet>

namespace AppFonts {

QStringList textFallbacks()
{
    return {QStringLiteral("Noto Sans Devanagari"), QStringLiteral("Noto Sans"), QStringLiteral("DejaVu Sans"),
            QStringLiteral("Noto Sans Symbols2"), QStringLiteral("Noto Color Emoji")};
}

void addTextFallbacks(const QString& family)
{
    static QSet<QString> done;
    if (done.contains(family))
        return;
    done.insert(family);
    QFont::insertSubstitutions(family, textFallbacks());
}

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
    addTextFallbacks(QString::fromUtf8(textFamily));
}

}
