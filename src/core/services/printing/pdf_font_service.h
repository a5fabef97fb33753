#pragma once
#include <QFont>
#include <QString>
#include <QStringList>

// The fonts of PDF receipts and bill documents, bundled with the application: Noto Sans for
// Latin text, digits and "₹", Noto Sans Devanagari and Noto Sans Telugu for Hindi and Telugu.
// A text is set in the font of its script first, the others behind it for what it lacks (the
// Indic fonts have no Latin letters).
struct PdfTheme
{
    QString latin;
    QString devanagari;
    QString telugu;

    QFont font(qreal pointSize, bool bold, const QString& text) const;
};

class PdfFontService
{
public:
    // Registers the bundled fonts once per process; throws when one cannot be loaded.
    static PdfTheme loadTheme();
};
