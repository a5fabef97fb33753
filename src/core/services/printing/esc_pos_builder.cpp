/*
 * Turns a bill or the printer settings into one ESC/POS byte stream, with commands and UTF-8 text
 * appended in print order to a QByteArray that is returned. A command holds on the printer until
 * another changes it, so the builders switch bold, height and alignment on and off around the text
 * they apply to, and the order of the appends is the layout. Both pages read their width in
 * characters once from the settings, and rule and formatLine lay out to it. The free functions map
 * stored integers to the enums those settings use.
 */
#include "core/services/printing/esc_pos_builder.h"

#include "core/config/build_info.h"
#include "core/utils/clock.h"
#include "domain/records/bill_model.h"

#include <cmath>

namespace {
// Appends byte by byte, so the 0x00 arguments of commands such as left() stay in the array instead
// of ending it as they would end a C string.
QByteArray bytes(std::initializer_list<unsigned char> values)
{
    QByteArray result;
    result.reserve(qsizetype(values.size()));
    for (unsigned char value : values)
        result.append(char(value));
    return result;
}

const QString lineFeed = QStringLiteral("\n");
}

int charsPerLine(PrinterPaperSize size)
{
    return size == PrinterPaperSize::mm58 ? 32 : 48;
}

PrinterPaperSize paperSizeFromStored(qint64 stored)
{
    return stored == 0 ? PrinterPaperSize::mm58 : PrinterPaperSize::mm80;
}

int fontSizeValue(PrinterFontSizeMode mode)
{
    // The cast ties the stored number to the declaration order of the enum: small 0, normal 1,
    // large 2. Reordering it would change the meaning of saved settings and break the match with
    // fontSizeFromValue.
    return int(mode);
}

PrinterFontSizeMode fontSizeFromValue(qint64 value)
{
    switch (value) {
    case 0: return PrinterFontSizeMode::small;
    case 2: return PrinterFontSizeMode::large;
    // Both 1 and unknown values, such as 7, give normal.
    default: return PrinterFontSizeMode::normal;
    }
}

int EscPosLayoutSettings::effectiveWidth() const
{
    // Zero and negative custom widths count as not set.
    if (customWidth >= 1)
        return int(customWidth);
    return charsPerLine(paper());
}

QByteArray EscPosBuilder::init() { return bytes({0x1B, 0x40}); }
QByteArray EscPosBuilder::center() { return bytes({0x1B, 0x61, 0x01}); }
QByteArray EscPosBuilder::left() { return bytes({0x1B, 0x61, 0x00}); }
QByteArray EscPosBuilder::bold(bool on)
{
    return on ? bytes({0x1B, 0x45, 0x01}) : bytes({0x1B, 0x45, 0x00});
}
QByteArray EscPosBuilder::doubleHeight(bool on)
{
    return on ? bytes({0x1B, 0x21, 0x10}) : bytes({0x1B, 0x21, 0x00});
}
QByteArray EscPosBuilder::feed() { return bytes({0x1B, 0x64, 0x03}); }
QByteArray EscPosBuilder::cut() { return bytes({0x1D, 0x56, 0x00}); }
QByteArray EscPosBuilder::text(const QString& text) { return text.toUtf8(); }

QByteArray EscPosBuilder::fontSize(PrinterFontSizeMode mode)
{
    switch (mode) {
    case PrinterFontSizeMode::small: return bytes({0x1B, 0x21, 0x01});
    case PrinterFontSizeMode::large: return bytes({0x1B, 0x21, 0x10});
    case PrinterFontSizeMode::normal: break;
    }
    // Normal leaves the switch by break, so the function returns a command on every path.
    return bytes({0x1B, 0x21, 0x00});
}

QString EscPosBuilder::rule(QChar character, int width)
{
    // A width of zero or less gives the line feed alone.
    return QString(qMax(width, 0), character) + lineFeed;
}

QString EscPosBuilder::formatLine(const QString& left, const QString& middle,
                                  const QString& right, int width)
{
    const qsizetype used = left.size() + middle.size() + right.size();
    if (used >= width)
        return left + QLatin1Char(' ') + middle + QLatin1Char(' ') + right + lineFeed;
    // An odd blank goes to the right of the middle text. With width 32, "  @40", "x2" and "80" use
    // 9, which leaves 23: 11 before the middle and 12 after, so the right text ends at column 32.
    const qsizetype free = width - used;
    const qsizetype before = free / 2;
    return left + QString(before, QLatin1Char(' ')) + middle
        + QString(free - before, QLatin1Char(' ')) + right + lineFeed;
}

QString EscPosBuilder::amount(double rupees)
{
    // std::round rounds halves away from zero.
    return QString::number(qint64(std::round(rupees)));
}

QByteArray EscPosBuilder::buildReceipt(const BillModel& bill, const ReceiptShopDetails& shop,
                                       const EscPosLayoutSettings& settings)
{
    const int width = settings.effectiveWidth();
    QByteArray out;
    out.reserve(1024);
    // Ends each text with a line feed; rule and formatLine bring their own, so their results are
    // appended through text() instead.
    auto line = [&out](const QString& content) { out += text(content + lineFeed); };

    // The reset comes first because it clears the modes set before it, including a font size.
    out += init() + fontSize(settings.font());

    out += center() + bold(true) + doubleHeight(true);
    // The name line is printed even without a name: an absent one gets the default, while an empty
    // one gives a blank line.
    line(shop.shopName.value_or(QStringLiteral("My Restaurant")));
    out += doubleHeight(false) + bold(false);

    if (shop.shopAddress)
        line(*shop.shopAddress);
    if (shop.shopPhone)
        line(QStringLiteral("Ph: ") + *shop.shopPhone);
    if (shop.gstNumber)
        line(QStringLiteral("GSTIN: ") + *shop.gstNumber);
    out += text(rule(QLatin1Char('='), width));

    out += left() + bold(true) + text(QStringLiteral("Bill #") + QString::number(bill.billNumber))
        + bold(false);
    out += text(lineFeed);
    // With AP in the format hh counts twelve hours, so 15:05 prints as 03:05 PM.
    line(bill.createdAt.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm AP")));
    line(QStringLiteral("Payment: ") + enumLabel(bill.paymentMethod));
    if (bill.customerName)
        line(QStringLiteral("Customer: ") + *bill.customerName);

    out += text(rule(QLatin1Char('-'), width));
    out += bold(true)
        + text(formatLine(QStringLiteral("Item"), QStringLiteral("Qty"), QStringLiteral("Amt"), width))
        + bold(false);
    out += text(rule(QLatin1Char('-'), width));

    // An item takes two lines, so a long name does not push the price, quantity and amount out of
    // their columns.
    for (const CartItem& item : bill.items) {
        line(item.name);
        // The amount is multiplied first and rounded afterwards: 3 at 10.5 print as @11 but come
        // to 32 (31.5 rounded), not 33.
        out += text(formatLine(QStringLiteral("  @") + amount(item.price),
                               QStringLiteral("x") + QString::number(item.quantity),
                               amount(item.price * double(item.quantity)), width));
    }

    out += text(rule(QLatin1Char('-'), width));
    // The total is taken from the bill, not added up from the rounded item lines. The empty middle
    // text leaves only blanks between the label and the sum.
    out += bold(true) + doubleHeight(true)
        + text(formatLine(QStringLiteral("TOTAL"), QString(),
                          QStringLiteral("Rs") + amount(bill.total), width))
        + doubleHeight(false) + bold(false);

    if (bill.paymentMethod == PaymentMethod::cash && bill.receivedAmount) {
        const double received = *bill.receivedAmount;
        out += text(formatLine(QStringLiteral("Received"), QString(),
                               QStringLiteral("Rs") + amount(received), width));
        // Paying 500 for 460 prints Change Rs40; an exact payment prints no such line.
        if (received - bill.total > 0)
            out += text(formatLine(QStringLiteral("Change"), QString(),
                                   QStringLiteral("Rs") + amount(received - bill.total), width));
    }

    if (bill.paymentMethod == PaymentMethod::udhar) {
        out += text(rule(QLatin1Char('-'), width));
        out += center() + bold(true);
        line(QStringLiteral("*** UDHAR - Payment Pending ***"));
        out += bold(false);
    }

    out += text(rule(QLatin1Char('='), width));
    out += center();
    // Unlike the address and phone lines, an empty footer counts as absent and gives way to the
    // thanks.
    if (shop.receiptFooter && !shop.receiptFooter->isEmpty())
        line(*shop.receiptFooter);
    else
        line(QStringLiteral("Thank you for shopping!"));
    line(QStringLiteral("Powered by ") + QString::fromUtf8(BuildInfo::productName));
    // Three lines are fed before the cut so that the last text has moved past the cutter.
    out += feed() + cut();
    return out;
}

QByteArray EscPosBuilder::buildTestPage(const EscPosLayoutSettings& settings, const Clock& clock)
{
    const int width = settings.effectiveWidth();
    const PrinterFontSizeMode font = settings.font();
    QByteArray out;
    auto line = [&out](const QString& content) { out += text(content + lineFeed); };

    out += init() + fontSize(font) + center() + bold(true);
    line(QStringLiteral("TEST PRINT"));
    out += bold(false);
    out += text(rule(QLatin1Char('='), width));

    out += left();
    line(QStringLiteral("Printer: Connected"));
    line(QStringLiteral("Paper: ") + enumLabel(settings.paper()));
    // Prints the width in use, custom or from the paper, which the rules above and below also
    // fill.
    line(QStringLiteral("Width: ") + QString::number(width) + QStringLiteral(" chars"));
    line(QStringLiteral("Font: ") + enumName(font));

    const Timestamp now = clock.now();
    QString time = now.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    // The format above stops at milliseconds, so the last three digits of the microseconds are
    // added by hand: a remainder of 5 appends 005.
    const qint64 micros = now.microsecondsSinceEpoch() % 1000;
    if (micros != 0)
        time += QStringLiteral("%1").arg(micros < 0 ? micros + 1000 : micros, 3, 10, QLatin1Char('0'));
    line(QStringLiteral("Time: ") + time);
    out += text(rule(QLatin1Char('='), width));

    out += center();
    line(QString::fromUtf8(BuildInfo::productName));
    out += feed() + cut();
    return out;
}
