/*
 * Turns a bill or a list of history records into text, a link or a PDF held in memory, and passes
 * the result to the platform's share sheet, print dialog or link opener. Both PDFs are built
 * alike: setUpPages fixes the units and margins, then an InvoicePage moves a cursor, y, down the
 * page while the generator decides when a page is full. The static generators throw on failure.
 * The coroutines call them inside a try block, keep the error as text and show it on the messenger
 * once the block is left.
 */
#include "features/billing/services/bill_share_service.h"

#include "core/config/build_info.h"
#include "core/platform/print_dialog.h"
#include "core/platform/share_sheet.h"
#include "core/platform/share_text.h"
#include "core/platform/url_launcher.h"
#include "core/services/printing/pdf_font_service.h"
#include "core/utils/error_text.h"
#include "core/utils/formatters.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>

#include <stdexcept>

namespace {

// A line made of characters instead of a drawing, so that it survives in a plain text message.
const QString heavyRule = QString(18, QChar(0x2501));

// The locale is fixed to US English, so month names and AM/PM do not follow the device's language:
// 21:07 on 5 March 2024 reads "05 Mar 2024, 09:07 PM".
QString billDate(const BillModel& bill)
{
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale.toString(bill.createdAt.toDateTime(), QStringLiteral("dd MMM yyyy, hh:mm AP"));
}

// A missing name and an empty one both become "Walk-in"; a name of blanks alone is kept as it is.
QString guestName(const BillModel& bill)
{
    return bill.customerName && !bill.customerName->isEmpty() ? *bill.customerName : QStringLiteral("Walk-in");
}

// The callers get here after an await, during which the page may have been closed. The QPointer is
// null once its messenger is destroyed, and the message is then dropped.
void show(const QPointer<SnackBarMessenger>& messenger, const QString& text)
{
    if (!messenger)
        return;
    SnackBarMessage message;
    message.text = text;
    message.tone = SnackBarTone::error;
    messenger->showSnackBar(message);
}

// Turns a null platform piece into an exception. Callers use it inside their try block, so
// `missing` ends up as the reason in the snack bar.
template <typename T>
T& required(T* piece, const char* missing)
{
    if (!piece)
        throw std::runtime_error(missing);
    return *piece;
}

// The invoice drawn top down on A5 pages; units are points.
class InvoicePage
{
public:
    static constexpr qreal margin = 24;

    // The table's columns by weight: the invoice's item, quantity, price and total by default.
    InvoicePage(QPdfWriter& writer, QPainter& painter, const PdfTheme& theme, QList<qreal> weights = {4, 1, 2, 2})
        : m_writer(writer), m_painter(painter), m_theme(theme), m_weights(std::move(weights)),
          m_width(writer.pageLayout().paintRect(QPageLayout::Point).width()),
          m_height(writer.pageLayout().paintRect(QPageLayout::Point).height()) {}

    qreal width() const { return m_width; }
    qreal height() const { return m_height; }
    qreal y = 0;

    // The generators fill this by position in braces, as in {text, 10, true}, so the order of the
    // fields is part of its use and a new one belongs at the end.
    struct Text
    {
        QString text;
        qreal size;
        bool bold = false;
        Qt::Alignment align = Qt::AlignLeft;
        QColor colour = Qt::black;
    };

    // The height the text takes when wrapped to `width`. The box is 1e6 tall so that height does
    // not limit it, and the metrics are taken for the writer so that they come out in the page's
    // own units. Font and flags must stay the same as in draw, or the page breaks would be worked
    // out from other heights than those drawn.
    qreal measure(const Text& text, qreal width) const
    {
        const QFontMetricsF metrics(m_theme.font(text.size, text.bold, text.text), &m_writer);
        return metrics.boundingRect(QRectF(0, 0, width, 1e6), flags(text), text.text).height();
    }

    // Draws the text in the box's width at its top; the height it took.
    qreal draw(const Text& text, qreal x, qreal top, qreal width)
    {
        const qreal tall = measure(text, width);
        m_painter.setFont(m_theme.font(text.size, text.bold, text.text));
        m_painter.setPen(text.colour);
        m_painter.drawText(QRectF(x, top, width, tall), flags(text), text.text);
        return tall;
    }

    // The inset is taken off both sides: with 8, a page 372 wide leaves 356 for the text.
    void line(const Text& text, qreal inset = 0) { y += draw(text, inset, y, m_width - 2 * inset); }
    void space(qreal points) { y += points; }

    // Moves the cursor by around + thickness + around. The defaults take 4 + 1 + 4 = 9, the 9 that
    // generateBillPdf counts in its footer and summary heights; with `around` 0 a rule takes just
    // its thickness.
    void rule(const QColor& colour = QColor(0x9E, 0x9E, 0x9E), qreal thickness = 1, qreal around = 4)
    {
        y += around;
        m_painter.fillRect(QRectF(0, y, m_width, thickness), colour);
        y += thickness + around;
    }

    // One text at the left and one at the right of the same line.
    void pair(const Text& left, const Text& right, qreal inset = 0)
    {
        // Both texts get the whole room at the same top, so the right one reaches the right edge
        // through its own alignment. The cursor then moves past the taller of the two.
        const qreal room = m_width - 2 * inset;
        const qreal a = draw(left, inset, y, room);
        const qreal b = draw(right, inset, y, room);
        y += qMax(a, b);
    }

    // The table's columns by weight, inside the insets; returns the row's height.
    qreal rowHeight(const QList<Text>& cells, qreal insetY) const
    {
        qreal tallest = 0;
        const QList<qreal> widths = columnWidths();
        // Cells and widths are matched by index, so a row may not have more cells than the page
        // has weights. The tallest wrapped cell sets the height for the whole row.
        for (int i = 0; i < cells.size(); ++i)
            tallest = qMax(tallest, measure(cells[i], widths[i]));
        return tallest + 2 * insetY;
    }

    void row(const QList<Text>& cells, qreal insetY, const QColor& band)
    {
        // The height is needed first, because the band has to be painted before the text that lies
        // on it. An invalid colour, QColor(), means no band.
        const qreal tall = rowHeight(cells, insetY);
        if (band.isValid())
            m_painter.fillRect(QRectF(0, y, m_width, tall), band);
        qreal x = cellInset;
        const QList<qreal> widths = columnWidths();
        for (int i = 0; i < cells.size(); ++i) {
            draw(cells[i], x, y + insetY, widths[i]);
            x += widths[i];
        }
        y += tall;
    }

    // Starts an empty page with the cursor at its top. A table's header is not repeated here; the
    // caller draws it again.
    void newPage()
    {
        m_writer.newPage();
        y = 0;
    }

private:
    static constexpr qreal cellInset = 8;

    static int flags(const Text& text) { return int(text.align) | Qt::TextWordWrap; }

    // Shares out the width left between the two cell insets. On an A5 page 372 points wide with
    // weights 4, 1, 2, 2 the unit is (372 - 16) / 9, about 39.6, which gives about 158, 40, 79 and
    // 79.
    QList<qreal> columnWidths() const
    {
        qreal shares = 0;
        for (qreal weight : m_weights)
            shares += weight;
        const qreal unit = (m_width - 2 * cellInset) / shares;
        QList<qreal> widths;
        for (qreal weight : m_weights)
            widths.append(weight * unit);
        return widths;
    }

    // The writer, painter and theme are borrowed and must outlive the page object. Width and
    // height are read once in the constructor, so the page layout has to be set before that.
    QPdfWriter& m_writer;
    QPainter& m_painter;
    const PdfTheme& m_theme;
    QList<qreal> m_weights;
    qreal m_width;
    qreal m_height;
};

// Points as units, the product as creator, portrait pages of the size within the margin.
void setUpPages(QPdfWriter& writer, const QString& title, QPageSize::PageSizeId size)
{
    // At 72 dots per inch one painter unit is one point, which is what makes the sizes and spaces
    // in InvoicePage points. This has to run before the painter begins, so that the first page
    // already has the layout.
    writer.setResolution(72);
    writer.setCreator(QString::fromUtf8(BuildInfo::productName));
    writer.setTitle(title);
    const qreal m = InvoicePage::margin;
    writer.setPageLayout(QPageLayout(QPageSize(size), QPageLayout::Portrait, QMarginsF(m, m, m, m), QPageLayout::Point));
}

}  // namespace

// The asterisks are ordinary characters that chat programs such as WhatsApp show as bold. smsUrl
// and the fallback in shareViaSms send this same text.
QString BillShareService::generateBillText(const BillModel& bill)
{
    QStringList lines;
    lines << QStringLiteral("🧾 *") + shopLine + QLatin1Char('*') << heavyRule
          << QStringLiteral("Bill #INV-") + QString::number(bill.billNumber)
          << QStringLiteral("Date: ") + billDate(bill) << QStringLiteral("Guest: ") + guestName(bill) << QString();
    for (const CartItem& item : bill.items)
        lines << QStringLiteral("🍽 ") + item.name + QStringLiteral(" × ") + QString::number(item.quantity) +
                     QStringLiteral("  ") + Formatters::currency(item.price * double(item.quantity));
    lines << QString() << heavyRule << QStringLiteral("💰 *Total: ") + Formatters::currency(bill.total) + QLatin1Char('*')
          << enumEmoji(bill.paymentMethod) + QStringLiteral(" Paid: ") + enumLabel(bill.paymentMethod);
    // Both lines appear together or not at all: 500 received for a total of 420 gives a change of
    // 80.
    if (bill.receivedAmount)
        lines << QStringLiteral("Received: ") + Formatters::currency(*bill.receivedAmount)
              << QStringLiteral("Change: ") + Formatters::currency(*bill.receivedAmount - bill.total);
    lines << QString() << QStringLiteral("Thank you for dining with us! 🙏");
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString BillShareService::shopLineFor(const QString& shopName)
{
    // Trimming serves the test alone; a name that is not blank is returned with its spaces.
    return shopName.trimmed().isEmpty() ? shopLine : shopName;
}

QByteArray BillShareService::generateBillPdf(const BillModel& bill, const QString& shopName)
{
    const QString shop = shopLineFor(shopName);
    const PdfTheme theme = PdfFontService::loadTheme();
    // Buffer, writer and painter are declared in this order because each uses the one before it.
    // They are destroyed in reverse, also when an exception leaves the function.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    setUpPages(writer, QStringLiteral("Invoice #INV-") + QString::number(bill.billNumber), QPageSize::A5);
    QPainter painter;
    if (!painter.begin(&writer))
        throw std::runtime_error("Cannot write the invoice PDF");
    InvoicePage page(writer, painter, theme);
    using Text = InvoicePage::Text;
    const QColor grey(0x61, 0x61, 0x61);

    page.line({shop, 20, true, Qt::AlignHCenter});
    page.space(4);
    page.line({QStringLiteral("INVOICE"), 12, true, Qt::AlignHCenter, grey});
    page.rule();
    page.space(8);
    page.pair({QStringLiteral("Bill #INV-") + QString::number(bill.billNumber), 12, true},
              {billDate(bill), 10, false, Qt::AlignRight});
    page.space(4);
    page.line({QStringLiteral("Guest: ") + guestName(bill), 11});
    page.space(12);

    // A function instead of one drawn row, since the header comes back at the top of each page
    // that continues the items.
    const auto header = [] {
        return QList<Text>{{QStringLiteral("Item"), 10, true},
                           {QStringLiteral("Qty"), 10, true, Qt::AlignHCenter},
                           {QStringLiteral("Price"), 10, true, Qt::AlignRight},
                           {QStringLiteral("Total"), 10, true, Qt::AlignRight}};
    };
    page.row(header(), 6, QColor(0xEE, 0xEE, 0xEE));

    const Text thanks{QStringLiteral("Thank you for dining with us!"), 10, true, Qt::AlignHCenter,
                      QColor(0x75, 0x75, 0x75)};
    const Text generated{QStringLiteral("Generated by ") + shop, 8, false, Qt::AlignHCenter,
                         QColor(0x9E, 0x9E, 0x9E)};
    // The sum of what the footer draws at the end: a rule of 9, the thanks, a space of 4 and the
    // "Generated by" line. Change it together with those steps, or the footer will not end at the
    // page's bottom.
    const qreal footerHeight = 9 + page.measure(thanks, page.width()) + 4 + page.measure(generated, page.width());
    // Lines that do not fit above the footer go on to further pages: no line is lost.
    for (const CartItem& item : bill.items) {
        const QList<Text> cells{{item.name, 10},
                                {QString::number(item.quantity), 10, false, Qt::AlignHCenter},
                                {Formatters::currency(item.price), 10, false, Qt::AlignRight},
                                {Formatters::currency(item.price * double(item.quantity)), 10, false, Qt::AlignRight}};
        // The 1 is the thin rule under the row. With a page 547 high and a footer of 40 the limit
        // is 507: a row of 20 at y 490 would end at 511, so it moves to a new page. The footer's
        // room is kept free on each page, though the footer itself is drawn on the last one.
        if (page.y + page.rowHeight(cells, 4) + 1 > page.height() - footerHeight) {
            page.newPage();
            page.row(header(), 6, QColor(0xEE, 0xEE, 0xEE));
        }
        page.row(cells, 4, QColor());
        page.rule(QColor(0xE0, 0xE0, 0xE0), 1, 0);
    }

    QList<std::pair<Text, Text>> summary{
        {{QStringLiteral("Total"), 14, true}, {Formatters::currency(bill.total), 14, true, Qt::AlignRight}}};
    QStringList payment{QStringLiteral("Payment: ") + enumLabel(bill.paymentMethod)};
    if (bill.receivedAmount)
        payment << QStringLiteral("Received: ") + Formatters::currency(*bill.receivedAmount)
                << QStringLiteral("Change: ") + Formatters::currency(*bill.receivedAmount - bill.total);
    // Adds up the summary's steps before drawing: space 8, rule 9, the total's line, space 6 and
    // the payment lines. The block can then move to a new page as a whole, so the total is not
    // parted from its payment lines. No table header is drawn on that page.
    qreal summaryHeight = 8 + 9 + page.measure(summary.first().first, page.width()) + 6;
    for (const QString& text : payment)
        summaryHeight += page.measure({text, 10}, page.width());
    if (page.y + summaryHeight > page.height() - footerHeight)
        page.newPage();
    page.space(8);
    page.rule();
    page.pair(summary.first().first, summary.first().second, 8);
    page.space(6);
    for (const QString& text : payment)
        page.line({text, 10}, 8);

    // Jumps over the unused space so that the footer sits at the bottom however short the bill is.
    page.y = page.height() - footerHeight;
    page.rule(QColor(0xBD, 0xBD, 0xBD));
    page.line(thanks);
    page.space(4);
    page.line(generated);
    // Ending the painter finishes the document in the buffer; bytes read before that would be an
    // incomplete PDF.
    painter.end();
    return buffer.data();
}

// Works like the invoice but has no footer, so rows may fill the page's full height. Five weights
// replace the invoice's four columns, and with no records the table header is followed by one line
// saying so.
QByteArray BillShareService::generateHistoryReportPdf(const QList<HistoryRecordRow>& rows, const QString& subtitle,
                                                     const QString& printedAt, const QString& shopName)
{
    const PdfTheme theme = PdfFontService::loadTheme();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    setUpPages(writer, reportTitle, QPageSize::A4);
    QPainter painter;
    if (!painter.begin(&writer))
        throw std::runtime_error("Cannot write the report PDF");
    InvoicePage page(writer, painter, theme, {2.2, 2.4, 3, 1.4, 1.6});
    using Text = InvoicePage::Text;
    const QColor grey(0x61, 0x61, 0x61);
    const QColor band(0xEE, 0xEE, 0xEE);

    page.line({shopLineFor(shopName), 18, true, Qt::AlignHCenter});
    page.space(4);
    page.line({reportTitle, 12, true, Qt::AlignHCenter, grey});
    page.space(4);
    page.line({subtitle, 10, false, Qt::AlignHCenter, grey});
    page.line({QStringLiteral("Printed ") + printedAt, 9, false, Qt::AlignHCenter, grey});
    page.rule();
    page.space(6);

    const auto header = [] {
        return QList<Text>{{QStringLiteral("Date"), 10, true},
                           {QStringLiteral("Reference"), 10, true},
                           {QStringLiteral("Details"), 10, true},
                           {QStringLiteral("Payment"), 10, true},
                           {QStringLiteral("Amount"), 10, true, Qt::AlignRight}};
    };
    page.row(header(), 6, band);
    if (rows.isEmpty())
        page.line({QStringLiteral("No records found"), 10, false, Qt::AlignHCenter, grey});
    // Rows that do not fit go on to further pages under the header again: none is lost.
    for (const HistoryRecordRow& record : rows) {
        // A record with `bill` set shows its payment label and a green amount; any other shows "-"
        // and a red amount.
        const QList<Text> cells{{record.dateText + QLatin1Char(' ') + record.timeText, 9},
                                {record.reference, 9},
                                {record.details, 9},
                                {record.bill ? record.paymentLabel : QStringLiteral("-"), 9},
                                {record.amountText, 9, true, Qt::AlignRight,
                                 record.bill ? QColor(0x2E, 0x7D, 0x32) : QColor(0xC6, 0x28, 0x28)}};
        if (page.y + page.rowHeight(cells, 4) + 1 > page.height()) {
            page.newPage();
            page.row(header(), 6, band);
        }
        page.row(cells, 4, QColor());
        page.rule(QColor(0xE0, 0xE0, 0xE0), 1, 0);
    }
    painter.end();
    return buffer.data();
}

// The arguments are taken by value because the coroutine may go on after the caller's own objects
// are gone. The dialog is asked for first, so that no PDF is built when there is nothing to print
// it with.
QCoro::Task<> BillShareService::printHistoryReport(QList<HistoryRecordRow> rows, QString subtitle, QString printedAt,
                                                   QPointer<SnackBarMessenger> messenger, QString shopName)
{
    std::optional<QString> failure;
    try {
        PrintDialog& dialog = required(m_platform.printDialog, "This system has no print dialog");
        const QByteArray pdf = generateHistoryReportPdf(rows, subtitle, printedAt, shopName);
        co_await dialog.layoutPdf(pdf, QStringLiteral("Bills_Report"));
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    if (failure)
        show(messenger, QStringLiteral("Error generating PDF: ") + *failure);
}

QString BillShareService::pdfFileName(const BillModel& bill)
{
    return QStringLiteral("Invoice_") + QString::number(bill.billNumber) + QStringLiteral(".pdf");
}

QString BillShareService::pdfShareText(const BillModel& bill)
{
    return QStringLiteral("Invoice #INV-") + QString::number(bill.billNumber) + QStringLiteral(" - ") +
           Formatters::currency(bill.total);
}

// The "+" of an international number is left out of the encoding: "+1 555" becomes
// "sms:+1%20555?body=" and the text, whose line feeds become %0A.
QUrl BillShareService::smsUrl(const BillModel& bill, const QString& phone)
{
    // The phone is kept as stored, but encoded, so that it cannot add parameters of its own.
    return QUrl::fromEncoded(QByteArrayLiteral("sms:") + QUrl::toPercentEncoding(phone, QByteArrayLiteral("+")) +
                                 QByteArrayLiteral("?body=") + QUrl::toPercentEncoding(generateBillText(bill)),
                             QUrl::StrictMode);
}

QCoro::Task<> BillShareService::shareViaWhatsApp(BillModel bill, QPointer<SnackBarMessenger> messenger,
                                                QString shopName)
{
    co_await sharePdf(std::move(bill), std::move(messenger), std::move(shopName));
}

QCoro::Task<> BillShareService::shareGeneral(BillModel bill, QPointer<SnackBarMessenger> messenger, QString shopName)
{
    co_await sharePdf(std::move(bill), std::move(messenger), std::move(shopName));
}

// Does the work of shareViaWhatsApp and shareGeneral, which differ in name alone. The sheet is
// looked up before the PDF is built, and errors from the lookup, the fonts, the drawing or the
// sheet all end in the same message.
QCoro::Task<> BillShareService::sharePdf(BillModel bill, QPointer<SnackBarMessenger> messenger, QString shopName)
{
    std::optional<QString> failure;
    try {
        ShareSheet& sheet = required(m_platform.shareSheet, "This system has no share sheet");
        const QList<SharedFile> files{
            {generateBillPdf(bill, shopName), QStringLiteral("application/pdf"), pdfFileName(bill)}};
        co_await sheet.shareFiles(files, pdfShareText(bill));
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    if (failure)
        show(messenger, QStringLiteral("Error sharing: ") + *failure);
}

// Tries the messaging program first and falls back to sharing or copying the text. A successful
// launch or share shows nothing here; a copy is announced, since the user would otherwise not see
// where the text went.
QCoro::Task<> BillShareService::shareViaSms(BillModel bill, QString phone, QPointer<SnackBarMessenger> messenger)
{
    std::optional<QString> failure;
    bool copied = false;
    try {
        const QUrl link = smsUrl(bill, phone);
        bool opened = false;
        // A missing link opener is no failure here: `opened` stays false and the fallback runs, as
        // it does when the link cannot be launched or the launch reports false.
        if (m_platform.urls) {
            const bool launchable = co_await m_platform.urls->canLaunchUrl(link);
            if (launchable)
                opened = co_await m_platform.urls->launchUrl(link);
        }
        if (!opened) {
            const TextShareOutcome shared =
                co_await shareTextOrCopy(m_platform.shareSheet, m_platform.clipboard, generateBillText(bill));
            copied = shared == TextShareOutcome::copied;
        }

    } catch (...) {
        failure = errorText(std::current_exception());
    }
    if (failure)
        show(messenger, QStringLiteral("Error sharing: ") + *failure);
    else if (copied && messenger)
        messenger->showSnackBar(SnackBarMessage{copiedToClipboardText});
}

QCoro::Task<> BillShareService::downloadPdf(BillModel bill, QPointer<SnackBarMessenger> messenger, QString shopName)
{
    std::optional<QString> failure;
    try {
        PrintDialog& dialog = required(m_platform.printDialog, "This system has no print dialog");
        const QByteArray pdf = generateBillPdf(bill, shopName);
        // The dialog gets the document's name without the ".pdf" that pdfFileName adds for a
        // shared file.
        co_await dialog.layoutPdf(pdf, QStringLiteral("Invoice_") + QString::number(bill.billNumber));
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    if (failure)
        show(messenger, QStringLiteral("Error generating PDF: ") + *failure);
}
