/*
 * Prints a PDF held in memory: loads it, lets the person choose a printer, then paints each page
 * onto it as an image. Both waits suspend the coroutine, so the event loop keeps running. A
 * dismissed dialog ends the call normally, while an unreadable document or a printer that does not
 * open throws.
 */
#include "system_print_dialog.h"

#include <QBuffer>
#include <QCoroSignal>
#include <QPainter>
#include <QPdfDocument>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>

#include <memory>
#include <stdexcept>

namespace {
// Enough for receipts and invoices, without page images of hundreds of megabytes.
constexpr int printResolution = 300;
}

QCoro::Task<> SystemPrintDialog::layoutPdf(QByteArray pdf, QString documentName)
{
    // The buffer reads pdf in place and the document reads the buffer while rendering, so they are
    // declared in this order and destroyed in reverse.
    QBuffer source(&pdf);
    source.open(QIODevice::ReadOnly);
    QPdfDocument document;
    document.load(&source);
    if (document.status() == QPdfDocument::Status::Loading)
        co_await qCoro(&document, &QPdfDocument::statusChanged);
    if (document.status() != QPdfDocument::Status::Ready || document.pageCount() < 1)
        throw std::runtime_error("The document cannot be read");

    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setResolution(printResolution);
    printer->setDocName(documentName);
    printer->setOutputFileName({});
    QPointer<QPrintDialog> dialog = new QPrintDialog(printer.get());
    dialog->setWindowTitle(documentName);
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (dialog)
        dialog->deleteLater();
    if (result != QDialog::Accepted)
        co_return;

    QPainter painter;
    if (!painter.begin(printer.get()))
        throw std::runtime_error("The printer cannot be opened");
    const QRectF area = printer->pageRect(QPrinter::DevicePixel);
    for (int page = 0; page < document.pageCount(); ++page) {
        // The painter starts on a fresh page, so a new one is needed only between pages.
        if (page > 0)
            printer->newPage();
        const QSizeF points = document.pagePointSize(page);
        // The smaller ratio wins: 600 × 800 points on 2400 × 3000 pixels grow 3.75 times, to 2250
        // × 3000.
        const QSizeF fitted = points.scaled(area.size(), Qt::KeepAspectRatio);
        const QImage image = document.render(page, fitted.toSize());
        painter.drawImage(QRectF(QPointF(0, 0), fitted), image);
    }
    painter.end();
}
