#include "core/services/printing/pdf_font_service.h"

#include <QFontDatabase>
#include <QHash>

#include <stdexcept>

namespace {
// Registered fonts stay for the life of the process; a file is added once.
QString registeredFamily(const QString& file)
{
    static QHash<QString, QString> families;
    QString& family = families[file];
    if (family.isEmpty()) {
        const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/") + file);
        const QStringList names = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        if (names.isEmpty())
            throw std::runtime_error("Cannot load the font " + file.toStdString());
        family = names.first();
    }
    return family;
}

bool hasScript(const QString& text, QChar::Script script)
{
    for (const QChar c : text)
        if (c.script() == script)
            return true;
    return false;
}

// The families tried, in order, for the characters of `text`.
QStringList familiesFor(const PdfTheme& theme, const QString& text)
{
    if (hasScript(text, QChar::Script_Devanagari))
        return {theme.devanagari, theme.latin, theme.telugu};
    if (hasScript(text, QChar::Script_Telugu))
        return {theme.telugu, theme.latin, theme.devanagari};
    return {theme.latin, theme.devanagari, theme.telugu};
}

// The bundled font files, as the assets name them.
const QStringList& fontFiles()
{
    static const QStringList files = {
        QStringLiteral("assets/fonts/NotoSans-Regular.ttf"),
        QStringLiteral("assets/fonts/NotoSans-Bold.ttf"),
        QStringLiteral("assets/fonts/NotoSansDevanagari-Regular.ttf"),
        QStringLiteral("assets/fonts/NotoSansDevanagari-Bold.ttf"),
        QStringLiteral("assets/fonts/NotoSansTelugu-Regular.ttf"),
        QStringLiteral("assets/fonts/NotoSansTelugu-Bold.ttf"),
    };
    return files;
}
}

QFont PdfTheme::font(qreal pointSize, bool bold, const QString& text) const
{
    QFont font;
    font.setFamilies(familiesFor(*this, text));
    font.setPointSizeF(pointSize);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    // Glyph outlines as designed: hinting would move them to the writer's grid.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

PdfTheme PdfFontService::loadTheme()
{
    QStringList families;
    for (const QString& file : fontFiles())
        families << registeredFamily(file);
    // Regular and bold of each share their family.
    return {families.at(0), families.at(2), families.at(4)};
}
