#include "core/services/printing/pdf_font_service.h"

#include <QFontDatabase>
#include <QHash>

#include <stdexcept>

namespace {
// Registered fonts stay for the life of the process; a file is added once.
QHash<QString, QStringList>& registeredFamilies()
{
    static QHash<QString, QStringList> families;
    return families;
}
}

QFont PdfTheme::font(qreal pointSize, bool bold) const
{
    QFont font;
    font.setFamilies(families);
    font.setPointSizeF(pointSize);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    // Glyph outlines as designed: hinting would move them to the writer's grid.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

const QStringList& PdfFontService::fontFiles()
{
    // In the order their families are tried.
    static const QStringList files = {
        QStringLiteral("assets/fonts/NotoSansDevanagari-Regular.ttf"),
        QStringLiteral("assets/fonts/NotoSansDevanagari-Bold.ttf"),
        QStringLiteral("assets/fonts/NotoSans-Regular.ttf"),
        QStringLiteral("assets/fonts/NotoSans-Bold.ttf"),
        QStringLiteral("assets/fonts/NotoSansTelugu-Regular.ttf"),
        QStringLiteral("assets/fonts/NotoSansTelugu-Bold.ttf"),
    };
    return files;
}

PdfTheme PdfFontService::loadTheme()
{
    QStringList families;
    for (const QString& file : fontFiles()) {
        QStringList& known = registeredFamilies()[file];
        if (known.isEmpty()) {
            const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/") + file);
            if (id < 0)
                throw std::runtime_error("Cannot load the font " + file.toStdString());
            known = QFontDatabase::applicationFontFamilies(id);
        }
        for (const QString& family : known)
            if (!families.contains(family))
                families << family;
    }
    return {families};
}
