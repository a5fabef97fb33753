#pragma once
#include <QFont>
#include <QStringList>

// The fonts of PDF receipts and bill documents, bundled with the application: Noto Sans for
// Latin text, digits and "₹", with Noto Sans Devanagari and Noto Sans Telugu behind it for
// the characters it lacks.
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
