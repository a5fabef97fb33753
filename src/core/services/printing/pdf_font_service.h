#pragma once
#include <QFont>
#include <QStringList>

// The fonts of PDF receipts and bill documents, bundled with the application. Noto Sans
// Devanagari comes first (Hindi text shapes in its own font); it has no Latin letters, so Noto
// Sans follows it for those, then Noto Sans Telugu.
struct PdfTheme
{
    QStringList families;   // tried in order for each character

    QFont font(qreal pointSize, bool bold = false) const;
};

class PdfFontService
{
public:
    // The bundled font files, as the assets name them.
    static const QStringList& fontFiles();

    // Registers the bundled fonts once per process; throws when one cannot be loaded.
    static PdfTheme loadTheme();
};
