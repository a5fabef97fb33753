/*
 * Draws a report into an in-memory PDF and returns its bytes. reportPdf() sets up the page and
 * passes each block to ReportPages, which keeps one vertical position, m_y, on the current page.
 * Whatever is drawn moves m_y down, and line() and row() first ask fit() for room. The painter has
 * to be begun before ReportPages is made, since its constructor already draws, and ended before
 * the bytes are taken.
 */
#include "features/reports/services/report_pdf.h"

#include "core/services/printing/pdf_font_service.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <stdexcept>

namespace {

constexpr qreal pdfMargin = 32;

// Lays lines down a page, starting a new page, with its header, where the next one would not fit.
class ReportPages
{
public:
    ReportPages(QPdfWriter& writer, QPainter& painter, const PdfTheme& theme, QString title, QString periodLine)
        : m_writer(writer), m_painter(painter), m_theme(theme), m_title(std::move(title)), m_period(std::move(periodLine))
    {
        header();
    }

    // Only moves the position: a gap running past the page's end takes effect at the next line or
    // row, which then opens a new page.
    void space(qreal points) { m_y += points; }

    void line(const QString& text, qreal size, bool bold)
    {
        const QFont font = m_theme.font(size, bold, text);
        const qreal height = QFontMetricsF(font, &m_writer).height();
        fit(height);
        m_painter.setFont(font);
        m_painter.setPen(Qt::black);
        m_painter.drawText(QRectF(0, m_y, m_writer.width(), height), Qt::AlignLeft | Qt::AlignVCenter, text);
        m_y += height;
    }

    void row(const QStringList& cells, bool bold)
    {
        // All the cells go into the font request, so one font and one height serve the whole row.
        QString all = cells.join(QLatin1Char(' '));
        const QFont font = m_theme.font(10, bold, all);
        const qreal height = QFontMetricsF(font, &m_writer).height() + 6;
        fit(height);
        m_painter.setFont(font);
        m_painter.setPen(Qt::black);
        // An integer division: four columns on a width of 531 points get 132 each, and their text,
        // inset by 2 on either side, 128. qMax avoids a division by zero for a row without cells.
        const qreal width = m_writer.width() / qMax(1, int(cells.size()));
        for (int i = 0; i < cells.size(); ++i)
            m_painter.drawText(QRectF(i * width + 2, m_y, width - 4, height), Qt::AlignLeft | Qt::AlignVCenter,
                               cells.at(i));
        m_painter.setPen(QColor(0xE0, 0xE0, 0xE0));
        m_painter.drawLine(QPointF(0, m_y + height), QPointF(m_writer.width(), m_y + height));
        m_y += height;
    }

private:
    // A4 is 842 points high, which leaves 778 between the margins: at m_y 770, a 14-point line
    // goes to a new page. Callers must read m_y after this call, as it may have been reset.
    void fit(qreal height)
    {
        if (m_y + height <= m_writer.height())
            return;
        m_writer.newPage();
        m_y = 0;
        header();
    }

    // Starts at m_y, which is 0 both at construction and after a new page, and leaves it below the
    // rule. It must not call fit(), which calls it in turn.
    void header()
    {
        const QFont titleFont = m_theme.font(18, true, m_title);
        const qreal titleHeight = QFontMetricsF(titleFont, &m_writer).height();
        m_painter.setFont(titleFont);
        m_painter.setPen(Qt::black);
        m_painter.drawText(QRectF(0, m_y, m_writer.width(), titleHeight), Qt::AlignLeft | Qt::AlignVCenter, m_title);
        m_y += titleHeight + 4;
        const QFont periodFont = m_theme.font(11, false, m_period);
        const qreal periodHeight = QFontMetricsF(periodFont, &m_writer).height();
        m_painter.setFont(periodFont);
        m_painter.drawText(QRectF(0, m_y, m_writer.width(), periodHeight), Qt::AlignLeft | Qt::AlignVCenter, m_period);
        m_y += periodHeight + 4;
        m_painter.setPen(QColor(0x9E, 0x9E, 0x9E));
        m_painter.drawLine(QPointF(0, m_y), QPointF(m_writer.width(), m_y));
        m_y += 8;
    }

    QPdfWriter& m_writer;
    QPainter& m_painter;
    const PdfTheme& m_theme;
    QString m_title;
    QString m_period;
    qreal m_y = 0;
};

}  // namespace

QByteArray reportPdf(const QString& title, const QString& periodLine, const QList<ReportPdfBlock>& blocks)
{
    const PdfTheme theme = PdfFontService::loadTheme();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(72);   // one unit is one point
    writer.setTitle(title);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(pdfMargin, pdfMargin, pdfMargin, pdfMargin), QPageLayout::Point));
    QPainter painter;
    if (!painter.begin(&writer))
        throw std::runtime_error("Cannot write the report PDF");
    ReportPages pages(writer, painter, theme, title, periodLine);
    for (const ReportPdfBlock& block : blocks) {
        pages.line(block.heading, 14, true);
        pages.space(block.columns.isEmpty() ? 8 : 6);
        if (block.columns.isEmpty()) {
            pages.line(block.text, 11, false);
        } else {
            pages.row(block.columns, true);
            for (const QStringList& row : block.rows)
                pages.row(row, false);
        }
        pages.space(16);
    }
    // Ending the painter writes the closing part of the document; bytes taken earlier would be an
    // incomplete PDF.
    painter.end();
    return buffer.data();
}
