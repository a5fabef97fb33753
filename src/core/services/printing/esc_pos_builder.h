#pragma once
#include "domain/records/enum_traits.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>

struct BillModel;
class Clock;

// Paper rolls the receipts are laid out for; stored as an integer (0 = 58 mm, else 80 mm).
enum class PrinterPaperSize { mm58, mm80 };

template <>
struct EnumTraits<PrinterPaperSize>
{
    static constexpr const char* typeName = "PrinterPaperSize";
    static constexpr std::array names{"mm58", "mm80"};
    static constexpr std::array labels{"58mm", "80mm"};
    static constexpr PrinterPaperSize fallback = PrinterPaperSize::mm58;
};

int charsPerLine(PrinterPaperSize size);
PrinterPaperSize paperSizeFromStored(qint64 stored);

// Print modes of the receipt font; stored as their value (0, 1, 2).
enum class PrinterFontSizeMode { small, normal, large };

template <>
struct EnumTraits<PrinterFontSizeMode>
{
    static constexpr const char* typeName = "PrinterFontSizeMode";
    static constexpr std::array names{"small", "normal", "large"};
    static constexpr PrinterFontSizeMode fallback = PrinterFontSizeMode::normal;
};

int fontSizeValue(PrinterFontSizeMode mode);
PrinterFontSizeMode fontSizeFromValue(qint64 value);

// What sizes a receipt or test page, read from the printer settings at each build.
struct EscPosLayoutSettings
{
    qint64 paperSize = 0;
    qint64 fontSize = 1;
    qint64 customWidth = 0;

    // Width in characters: the custom width when 1 or more, else the paper's.
    int effectiveWidth() const;
    PrinterPaperSize paper() const { return paperSizeFromStored(paperSize); }
    PrinterFontSizeMode font() const { return fontSizeFromValue(fontSize); }
};

// The shop lines a receipt carries; an absent value drops its line, an empty one does not.
struct ReceiptShopDetails
{
    std::optional<QString> gstNumber;
    std::optional<QString> receiptFooter;
    std::optional<QString> shopAddress;
    std::optional<QString> shopName;
    std::optional<QString> shopPhone;
};

// ESC/POS byte streams for thermal printers: commands, receipt and test page. Texts go out as
// UTF-8 unchanged; nothing here sends anything.
class EscPosBuilder
{
public:
    static QByteArray init();
    static QByteArray center();
    static QByteArray left();
    static QByteArray bold(bool on);
    static QByteArray doubleHeight(bool on);
    static QByteArray fontSize(PrinterFontSizeMode mode);
    static QByteArray feed();
    static QByteArray cut();
    static QByteArray text(const QString& text);

    // A rule of `character` across the width, then a line feed.
    static QString rule(QChar character, int width);
    // Three columns: the middle one centred in the free space, the right one ending at the
    // width; texts that fill the width are joined by single blanks and never cut.
    static QString formatLine(const QString& left, const QString& middle, const QString& right,
                              int width);
    // Whole rupees, rounded half away from zero, no separators.
    static QString amount(double rupees);

    static QByteArray buildReceipt(const BillModel& bill, const ReceiptShopDetails& shop,
                                   const EscPosLayoutSettings& settings);

    static QByteArray buildTestPage(const EscPosLayoutSettings& settings, const Clock& clock);
};
