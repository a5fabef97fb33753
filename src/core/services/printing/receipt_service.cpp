/*
 * Draws a bill as a one-page PDF receipt and sends it to a system printer. printableReceipt takes
 * the stored paper size and has generateReceipt load the fonts and the logo; renderReceipt then
 * runs one layout twice over a ReceiptCanvas, first without a painter to learn the height, then
 * painting on a page of that height. directPrintReceipt hands the finished document to the
 * printing service under a time limit. A logo that cannot be loaded is left out, while a PDF that
 * cannot be begun raises an exception.
 */
#include "core/services/printing/receipt_service.h"

#include "core/services/printing/limited_print_job.h"
#include "core/config/build_info.h"
#include "core/services/printing/printer_storage.h"
#include "domain/records/bill_model.h"
#include "core/utils/error_text.h"

#include <QBuffer>
#include <QCoroNetworkReply>
#include <QDebug>
#include <QFile>
#include <QFontMetricsF>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPdfWriter>

#include <stdexcept>

namespace {

// An inch is 72 points or 25.4 mm, so a 57 mm roll is about 161.6 points wide and an 80 mm roll
// about 226.8.
constexpr qreal pointsPerMillimetre = 72.0 / 25.4;
const QColor itemPriceGrey(0x61, 0x61, 0x61);
const QColor poweredByGrey(0x75, 0x75, 0x75);

QString rupees(double amount)
{
    return QStringLiteral("₹") + EscPosBuilder::amount(amount);
}

// One pass over the receipt: measuring only (no painter) or painting, so the page can be made
// exactly as long as what it holds. Units are points.
class ReceiptCanvas
{
public:
    // The device is needed even when only measuring, because font metrics depend on its
    // resolution. Device and theme are held by reference and must outlive the canvas.
    ReceiptCanvas(QPainter* painter, const QPaintDevice& device, const PdfTheme& theme,
                  qreal width)
        : m_painter(painter), m_device(device), m_theme(theme), m_width(width) {}

    // The distance advanced so far; it is the full content height once the layout has run to its
    // end.
    qreal height() const { return m_y; }

    void space(qreal points) { m_y += points; }

    void rule(qreal thickness)
    {
        if (m_painter)
            m_painter->fillRect(QRectF(0, m_y, m_width, thickness), Qt::black);
        // The position advances with or without a painter, as in every drawing method here;
        // otherwise the measured height would not fit the painted content.
        m_y += thickness;
    }

    // A font is chosen by size and weight; its families follow each text's script.
    struct Style
    {
        qreal size;
        bool bold = false;
    };
    static Style font(qreal size, bool bold = false) { return {size, bold}; }

    // Text across the width, wrapped at word boundaries.
    void line(const QString& text, const Style& font, Qt::Alignment align,
              const QColor& colour = Qt::black)
    {
        m_y += draw(QRectF(0, m_y, m_width, 0), text, font, align, colour);
    }

    // One text at the left, one at the right, on the same line.
    void row(const QString& left, const Style& leftFont, const QString& right,
             const Style& rightFont)
    {
        // The right text is measured first and the left one wraps in what remains, less a gap of 4
        // points. With 133 points of width and a right text of 50, the left gets 79; it gets at
        // least a third of the width, so there is still room to wrap in.
        const qreal rightWidth = advance(right, rightFont);
        const qreal leftWidth = qMax<qreal>(m_width - rightWidth - 4, m_width / 3);
        const qreal a = draw(QRectF(0, m_y, leftWidth, 0), left, leftFont, Qt::AlignLeft);
        const qreal b = draw(QRectF(0, m_y, m_width, 0), right, rightFont, Qt::AlignRight);
        m_y += qMax(a, b);
    }

    // A label followed by a value in another font, wrapping after the label.
    void labelled(const QString& label, const Style& labelFont, const QString& value,
                  const Style& valueFont)
    {
        const qreal labelWidth = advance(label, labelFont);
        // The extra point is slack, so that rounding does not wrap a label placed in a box of
        // exactly its own width.
        const qreal a = draw(QRectF(0, m_y, labelWidth + 1, 0), label, labelFont, Qt::AlignLeft);
        // The value's rectangle starts where the label ends, so its wrapped lines stay indented
        // and do not run back under the label.
        const qreal b = draw(QRectF(labelWidth, m_y, m_width - labelWidth, 0), value, valueFont,
                             Qt::AlignLeft);
        m_y += qMax(a, b);
    }

    struct Cell
    {
        // The shares of one row should add up to 7 to fill the width. On 133 points, shares of 4,
        // 1 and 2 give about 76, 19 and 38.
        qreal share;                 // of the width, in sevenths
        Qt::Alignment align;
        QList<std::tuple<QString, Style, QColor>> lines;
    };

    // Columns side by side, aligned at the top.
    void columns(const QList<Cell>& cells)
    {
        qreal x = 0;
        qreal tallest = 0;
        for (const Cell& cell : cells) {
            const qreal cellWidth = m_width * cell.share / 7;
            qreal y = m_y;
            // Lines within a cell stack downwards from the shared top, and the page then advances
            // by the tallest cell, so a long item name that wraps pushes the next row down.
            for (const auto& [text, font, colour] : cell.lines)
                y += draw(QRectF(x, y, cellWidth, 0), text, font, cell.align, colour);
            tallest = qMax(tallest, y - m_y);
            x += cellWidth;
        }
        m_y += tallest;
    }

    // Centred in a square box, scaled to fit without cropping.
    void image(const QImage& picture, qreal box)
    {
        if (m_painter && !picture.isNull()) {
            // A picture of 200 by 100 in a box of 60 becomes 60 by 30 and sits 15 points below the
            // top of the box.
            QSizeF size = QSizeF(picture.size()).scaled(box, box, Qt::KeepAspectRatio);
            const QRectF target((m_width - size.width()) / 2, m_y + (box - size.height()) / 2,
                                size.width(), size.height());
            m_painter->drawImage(target, picture);
        }
        // The whole box is used up whatever the picture's shape, and also when nothing is painted,
        // so both passes agree.
        m_y += box;
    }

    // Text in a bordered box across the width.
    void boxed(const QString& text, const Style& font, qreal border, qreal padding)
    {
        // Border and padding are taken off on both sides: with a border of 0.5 and a padding of 4,
        // the text gets 9 points less than the width and the box is 9 points taller than the text.
        const qreal inner = m_width - 2 * (border + padding);
        const qreal textHeight = draw(QRectF(border + padding, m_y + border + padding, inner, 0),
                                      text, font, Qt::AlignLeft);
        const qreal total = textHeight + 2 * (border + padding);
        if (m_painter) {
            QPen pen(Qt::black);
            pen.setWidthF(border);
            m_painter->setPen(pen);
            m_painter->setBrush(Qt::NoBrush);
            // A pen's stroke is centred on the rectangle's edge, so the rectangle is inset by half
            // the border to keep the whole stroke inside the space counted for it.
            m_painter->drawRect(QRectF(border / 2, m_y + border / 2, m_width - border,
                                       total - border));
        }
        m_y += total;
    }

private:
    qreal advance(const QString& text, const Style& style) const
    {
        // Uses the same font choice and device as draw, so a width measured here holds for the
        // text when it is painted.
        return QFontMetricsF(m_theme.font(style.size, style.bold, text), &m_device)
            .horizontalAdvance(text);
    }

    // The height the text takes in the rectangle's width; painted when painting.
    qreal draw(const QRectF& area, const QString& text, const Style& style, Qt::Alignment align,
               const QColor& colour = Qt::black)
    {
        // The same flags serve measuring and painting; if they differed, text could wrap
        // differently from the height reserved for it.
        const int flags = int(align) | Qt::AlignTop | Qt::TextWordWrap;
        const QFont font = m_theme.font(style.size, style.bold, text);
        const QFontMetricsF metrics(font, &m_device);
        // At least one line's height is taken, so an empty text still occupies a line. The very
        // tall rectangle leaves wrapped text ample room.
        const qreal height = qMax(metrics.height(),
                                  metrics.boundingRect(QRectF(0, 0, area.width(), 1e6), flags, text)
                                      .height());
        if (m_painter) {
            m_painter->setFont(font);
            m_painter->setPen(colour);
            m_painter->drawText(QRectF(area.x(), area.y(), area.width(), height), flags, text);
        }
        return height;
    }

    // Null during the measuring pass.
    QPainter* m_painter;
    const QPaintDevice& m_device;
    const PdfTheme& m_theme;
    qreal m_width;
    qreal m_y = 0;
};

// Runs twice for one receipt and must advance equally both times, so it should depend only on its
// arguments and draw only through the canvas. Optional parts are skipped together with their
// spacing, leaving no gap.
void layOut(ReceiptCanvas& page, const BillModel& bill, const ReceiptShopDetails& shop,
            const std::optional<QImage>& logo)
{
    if (logo) {
        page.image(*logo, 60);
        page.space(4);
    }
    page.line(shop.shopName.value_or(QStringLiteral("My Restaurant")), page.font(16, true),
              Qt::AlignHCenter);
    if (shop.shopAddress) {
        page.space(2);
        page.line(*shop.shopAddress, page.font(8), Qt::AlignHCenter);
    }
    if (shop.shopPhone) {
        page.space(2);
        page.line(QStringLiteral("Ph: ") + *shop.shopPhone, page.font(8), Qt::AlignHCenter);
    }
    if (shop.gstNumber) {
        page.space(2);
        page.line(QStringLiteral("GSTIN: ") + *shop.gstNumber, page.font(8), Qt::AlignHCenter);
    }
    page.space(8);
    page.rule(0.5);
    page.space(4);

    const QDateTime created = bill.createdAt.toDateTime();
    page.row(QStringLiteral("Bill #") + QString::number(bill.billNumber), page.font(10, true),
             created.toString(QStringLiteral("dd/MM/yyyy")), page.font(9));
    page.row(enumLabel(bill.paymentMethod), page.font(9),
             created.toString(QStringLiteral("hh:mm AP")), page.font(9));
    if (bill.customerName) {
        page.space(4);
        page.labelled(QStringLiteral("Customer: "), page.font(9), *bill.customerName,
                      page.font(9, true));
    }
    page.space(8);
    page.rule(0.5);
    page.space(4);

    const ReceiptCanvas::Style header = page.font(8, true);
    // The shares 4, 1 and 2 must match those of the item rows below, or the headings would not
    // stand over their columns.
    page.columns({{4, Qt::AlignLeft, {{QStringLiteral("Item"), header, Qt::black}}},
                  {1, Qt::AlignHCenter, {{QStringLiteral("Qty"), header, Qt::black}}},
                  {2, Qt::AlignRight, {{QStringLiteral("Amt"), header, Qt::black}}}});
    page.space(4);
    page.rule(0.3);

    // The amount is worked out here from price and quantity: a price of 40 with a quantity of 3
    // shows 120, with the single price in small grey type under the name.
    for (const CartItem& item : bill.items) {
        page.space(2);
        page.columns(
            {{4, Qt::AlignLeft,
              {{item.name, page.font(9), Qt::black},
               {QStringLiteral("@ ") + rupees(item.price), page.font(7), itemPriceGrey}}},
             {1, Qt::AlignHCenter, {{QString::number(item.quantity), page.font(9), Qt::black}}},
             {2, Qt::AlignRight,
              {{rupees(item.price * double(item.quantity)), page.font(9), Qt::black}}}});
        page.space(2);
    }

    page.space(4);
    page.rule(0.5);
    page.space(4);
    // Counts the entries of the bill and not the pieces: one item with quantity 3 adds 1.
    page.row(QStringLiteral("Items:"), page.font(9), QString::number(bill.items.size()),
             page.font(9));
    page.space(2);
    // The total is the one recorded in the bill; it is not summed again from the rows above.
    page.row(QStringLiteral("TOTAL:"), page.font(12, true), rupees(bill.total),
             page.font(12, true));

    // Only a cash bill with a recorded amount shows these lines. For a total of 180 and 200
    // received, the change is 20; with exactly 180 received, the change line is left out.
    if (bill.paymentMethod == PaymentMethod::cash && bill.receivedAmount) {
        const double received = *bill.receivedAmount;
        page.space(4);
        page.row(QStringLiteral("Received:"), page.font(9), rupees(received), page.font(9));
        if (received - bill.total > 0)
            page.row(QStringLiteral("Change:"), page.font(9), rupees(received - bill.total),
                     page.font(9));
    }
    if (bill.paymentMethod == PaymentMethod::udhar) {
        page.space(8);
        page.boxed(QStringLiteral("*** UDHAR - Payment Pending ***"), page.font(9, true), 0.5, 4);
    }

    page.space(12);
    page.rule(0.3);
    page.space(4);
    // The default text stands in only for an absent footer; one that is present but empty is drawn
    // as a blank line.
    page.line(shop.receiptFooter.value_or(QStringLiteral("Thank you for shopping!")),
              page.font(9, true), Qt::AlignHCenter);
    page.line(QStringLiteral("धन्यवाद! फिर आइए।"), page.font(8), Qt::AlignHCenter);
    page.space(4);
    page.line(QStringLiteral("Powered by ") + QString::fromUtf8(BuildInfo::productName),
              page.font(7), Qt::AlignHCenter, poweredByGrey);
    // This blank strip counts towards the measured height, so the page ends some way below the
    // last text.
    page.space(20);
}

}

// The printing service, storage and clock are kept as references and must outlive this object; the
// assets folder is its own copy.
ReceiptService::ReceiptService(SystemPrinting& printing, PrinterStorage& storage, Clock& clock,
                               QDir assetsRoot)
    : m_printing(printing), m_storage(storage), m_clock(clock), m_assetsRoot(std::move(assetsRoot))
{
}

// Defined here because the header only forward-declares QNetworkAccessManager, and the unique_ptr
// needs the complete type to delete it.
ReceiptService::~ReceiptService() = default;

qreal ReceiptService::pageWidthMillimetres(qint64 paperSize)
{
    return paperSize == 0 ? 57 : 80;
}

QByteArray ReceiptService::renderReceipt(const BillModel& bill, const ReceiptShopDetails& shop,
                                         qint64 paperSize, const std::optional<QImage>& logo,
                                         const PdfTheme& theme)
{
    const qreal width = pageWidthMillimetres(paperSize) * pointsPerMillimetre;
    // The margins are about 14.2 points each, which leaves about 133.2 points for content on the
    // 57 mm roll.
    const qreal margin = marginMillimetres * pointsPerMillimetre;

    // Declared before the writer and the painter, so it is destroyed after them and stays valid
    // while they write to it.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    // Has to come before the measuring pass, since the font metrics take their resolution from the
    // writer.
    writer.setResolution(72);   // one unit is one point
    writer.setCreator(QString::fromUtf8(BuildInfo::productName));
    writer.setTitle(QStringLiteral("Bill #") + QString::number(bill.billNumber));

    ReceiptCanvas measure(nullptr, writer, theme, width - 2 * margin);
    layOut(measure, bill, shop, logo);
    // The page is the content plus a margin above and below: 400 points of content give about
    // 428.3. The exact match keeps Qt from swapping the odd size for a similar standard one.
    const QPageSize page(QSizeF(width, measure.height() + 2 * margin), QPageSize::Point,
                         QString(), QPageSize::ExactMatch);
    // The layout must be set before painting begins to apply to this first page. The painter's
    // origin then lies inside the margins, so the canvas can start at 0, 0 with the reduced width.
    writer.setPageLayout(QPageLayout(page, QPageLayout::Portrait,
                                     QMarginsF(margin, margin, margin, margin),
                                     QPageLayout::Point));

    QPainter painter;
    if (!painter.begin(&writer))
        throw std::runtime_error("Cannot write the PDF receipt");
    ReceiptCanvas canvas(&painter, writer, theme, width - 2 * margin);
    layOut(canvas, bill, shop, logo);
    // Ending the painter completes the PDF; the buffer read before this would hold an unfinished
    // document.
    painter.end();
    return buffer.data();
}

QCoro::Task<QByteArray> ReceiptService::generateReceipt(BillModel bill, ReceiptShopDetails shop,
                                                        qint64 paperSize, QString shopLogoPath)
{
    // The slow part, a logo from the web, is awaited before any drawing, because renderReceipt
    // runs without suspending. An empty path means no logo is asked for.
    const PdfTheme theme = PdfFontService::loadTheme();
    std::optional<QImage> logo;
    if (!shopLogoPath.isEmpty())
        logo = co_await loadLogoImage(shopLogoPath);
    co_return renderReceipt(bill, shop, paperSize, logo, theme);
}

QCoro::Task<ReceiptService::PrintableReceipt> ReceiptService::printableReceipt(
    BillModel bill, ReceiptShopDetails shop, QString shopLogoPath)
{
    // Read once and used for both the media and the PDF, so a setting changed while the logo is
    // loading cannot make the two differ.
    const qint64 paperSize = m_storage.getSavedPaperSizeIndex();
    PrintableReceipt receipt;
    // The media has the roll's width but a fixed height of 300 mm, whereas the PDF page itself is
    // as long as its content.
    receipt.media = QPageSize(QSizeF(pageWidthMillimetres(paperSize), printHeightMillimetres),
                              QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    receipt.pdf = co_await generateReceipt(bill, shop, paperSize, shopLogoPath);
    receipt.jobName = QStringLiteral("Bill_") + QString::number(bill.billNumber);
    co_return receipt;
}

QCoro::Task<bool> ReceiptService::directPrintReceipt(PrintableReceipt receipt,
                                                     SystemPrinter printer)
{
    // The print call and the time limit share one control, so both refer to the same job.
    const PrintJobHandle control = std::make_shared<PrintJobControl>();
    const SystemPrintResult result = co_await limitedPrintJob(
        m_printing.printPdf(printer.url, receipt.pdf, receipt.jobName, receipt.media, control),
        control, printLimit, m_clock);
    // A job that was not taken is reported as false and its message only logged, which callers
    // must keep apart from the exception raised on a timeout.
    if (!result.printed)
        qDebug().noquote() << QStringLiteral("PDF receipt not printed: ") + result.message;
    co_return result.printed;
}

QByteArray ReceiptService::readAsset(const QString& path) const
{
    // A key that climbs out of the assets folder names no asset.
    const QString clean = QDir::cleanPath(path);
    // The check is made on the cleaned path: "assets/../notes.txt" becomes "notes.txt" and is
    // refused, while "assets/a/../logo.png" becomes "assets/logo.png" and passes.
    if (!clean.startsWith(QLatin1String("assets/")))
        throw std::runtime_error("Not an asset: " + path.toStdString());
    // The first candidate that exists decides the result. If it cannot be opened this throws and
    // does not go on to the copy on disk.
    for (const QString& candidate : {QStringLiteral(":/") + clean, m_assetsRoot.filePath(clean)}) {
        QFile file(candidate);
        if (file.exists()) {
            if (!file.open(QIODevice::ReadOnly))
                throw std::runtime_error(file.errorString().toStdString());
            return file.readAll();
        }
    }
    // An asset found in neither place gives empty bytes, which loadLogoImage treats as having no
    // logo.
    return {};
}

QCoro::Task<QByteArray> ReceiptService::fetch(QUrl url)
{
    // Created on the first download and kept for later ones, so receipts without a web logo never
    // need it.
    if (!m_network)
        m_network = std::make_unique<QNetworkAccessManager>();
    QNetworkRequest request(url);
    request.setTransferTimeout(int(logoFetchLimit.count()));
    // The reply is released with deleteLater, because the coroutine may resume while the reply is
    // still emitting its signal, when deleting it directly would be unsafe.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(
        m_network->get(request), [](QNetworkReply* r) { r->deleteLater(); });
    co_await reply.get();
    // A request that failed without a response has no status and reads as 0, so network errors and
    // timeouts end here as well as answers other than 200.
    if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
        co_return QByteArray();
    co_return reply->readAll();
}

QCoro::Task<std::optional<QImage>> ReceiptService::loadLogoImage(QString path)
{
    // Failures are caught inside and turned into an empty result, so a bad logo does not stop the
    // receipt from being made.
    try {
        QByteArray bytes;
        const QUrl url(path);
        if (path.startsWith(QLatin1String("assets/"))) {
            bytes = readAsset(path);
        } else if (path.startsWith(QLatin1String("http"))
                   && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"))) {
            bytes = co_await fetch(url);
        } else {
            // Never an arbitrary file of this machine.
            throw std::runtime_error("Logos come only from the app's assets or its storage");
        }
        // A missing asset or a failed download ends here without a log entry; refused paths and
        // undecodable data are logged below.
        if (bytes.isEmpty())
            co_return std::nullopt;
        QImage image;
        // The image format is recognised from the bytes themselves, so the file's extension does
        // not matter.
        if (!image.loadFromData(bytes))
            throw std::runtime_error("The logo is not an image");
        co_return image;
    } catch (const std::exception& error) {
        qDebug().noquote() << QStringLiteral("⚠️ Failed to load logo for receipt: ")
                                  + errorText(std::current_exception());
        co_return std::nullopt;
    }
}
