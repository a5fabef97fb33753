#include "cups_printing.h"

#include <QCoroFuture>
#include <QSizeF>
#include <QtConcurrent/QtConcurrentRun>

#include <cups/cups.h>

#include <memory>
#include <stdexcept>

namespace {

struct HttpClose
{
    void operator()(http_t* http) const { httpClose(http); }
};
using Connection = std::unique_ptr<http_t, HttpClose>;

struct DestsFree
{
    int count = 0;
    void operator()(cups_dest_t* dests) const { cupsFreeDests(count, dests); }
};

QString lastCupsError()
{
    return QString::fromUtf8(cupsLastErrorString());
}

// Null when the scheduler cannot be reached.
Connection connectToServer()
{
    return Connection(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(),
                                   1, 30000, nullptr));
}

QString unreachable()
{
    return QStringLiteral("Cannot reach the print system at ") + QString::fromUtf8(cupsServer());
}

QString printerUrl(const cups_dest_t& dest)
{
    const char* uri = cupsGetOption("printer-uri-supported", dest.num_options, dest.options);
    return uri ? QString::fromUtf8(uri) : QString::fromUtf8(dest.name);
}

// Worker threads hand back an error text rather than throw across the thread.
struct PrinterList
{
    QList<SystemPrinter> printers;
    QString error;
};

// Asks the queue itself: a raw queue lists only the raw and octet-stream formats.
bool takesPdf(http_t* http, cups_dest_t* dest)
{
    cups_dinfo_t* info = cupsCopyDestInfo(http, dest);
    if (!info)
        return false;
    const bool supported = cupsCheckDestSupported(http, dest, info, "document-format", CUPS_FORMAT_PDF);
    cupsFreeDestInfo(info);
    return supported;
}

PrinterList listPrinters()
{
    Connection http = connectToServer();
    if (!http)
        return {{}, unreachable()};
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(http.get(), &dests);
    std::unique_ptr<cups_dest_t, DestsFree> owned(dests, DestsFree{count});
    if (count == 0 && cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE
        && cupsLastError() != IPP_STATUS_ERROR_NOT_FOUND)
        return {{}, lastCupsError()};

    PrinterList result;
    for (int i = 0; i < count; ++i) {
        // Instances are option sets of a queue, not printers of their own.
        if (dests[i].instance)
            continue;
        result.printers.append({QString::fromUtf8(dests[i].name), printerUrl(dests[i]),
                                dests[i].is_default != 0, takesPdf(http.get(), &dests[i])});
    }
    return result;
}

SystemPrintResult failed(const QString& message, qint64 written = 0)
{
    return {false, written, message};
}

QString givenUp()
{
    return QStringLiteral("The print took too long and was cancelled");
}

// One job of one document: create, send the bytes, finish. A job whose bytes did not all go
// out, or that the caller gave up on meanwhile, is cancelled and reported as failed.
SystemPrintResult sendJob(http_t* http, const char* queue, const QByteArray& title,
                          const char* format, const QByteArray& data, int optionCount,
                          cups_option_t* options, const PrintJobControl& control)
{
    if (control.isCancelled())
        return failed(givenUp());
    const int jobId = cupsCreateJob(http, queue, title.constData(), optionCount, options);
    if (jobId == 0)
        return failed(lastCupsError());
    if (cupsStartDocument(http, queue, jobId, title.constData(), format, 1)
        != HTTP_STATUS_CONTINUE) {
        const QString message = lastCupsError();
        cupsCancelJob2(http, queue, jobId, 0);
        return failed(message);
    }

    constexpr qsizetype chunk = 64 * 1024;
    qint64 written = 0;
    bool writeFailed = false;
    for (qsizetype offset = 0; offset < data.size() && !control.isCancelled(); offset += chunk) {
        const qsizetype size = qMin(chunk, data.size() - offset);
        if (cupsWriteRequestData(http, data.constData() + offset, size_t(size))
            != HTTP_STATUS_CONTINUE) {
            writeFailed = true;
            break;
        }
        written += size;
    }
    const ipp_status_t finished = cupsFinishDocument(http, queue);
    if (control.isCancelled()) {
        cupsCancelJob2(http, queue, jobId, 0);
        return failed(givenUp(), written);
    }
    if (writeFailed || finished > IPP_STATUS_OK_EVENTS_COMPLETE || written != data.size()) {
        const QString message = lastCupsError();
        cupsCancelJob2(http, queue, jobId, 0);
        return failed(QStringLiteral("Sent %1 of %2 bytes: %3")
                          .arg(written).arg(data.size()).arg(message), written);
    }
    return {true, written, QString()};
}

SystemPrintResult printRawNow(const QString& queueName, const QByteArray& bytes,
                              const QString& documentName, const PrintJobHandle& control)
{
    if (queueName.isEmpty())
        return failed(QStringLiteral("No printer queue given"));
    Connection http = connectToServer();
    if (!http)
        return failed(unreachable());
    const QByteArray queue = queueName.toUtf8();
    // Looked up by its exact name first: an unknown name must fail, not print elsewhere.
    cups_dest_t* dest = cupsGetNamedDest(http.get(), queue.constData(), nullptr);
    if (!dest || dest->instance)
        return failed(QStringLiteral("No printer named \"%1\"").arg(queueName));
    cupsFreeDests(1, dest);
    return sendJob(http.get(), queue.constData(), documentName.toUtf8(), CUPS_FORMAT_RAW,
                   bytes, 0, nullptr, *control);
}

SystemPrintResult printPdfNow(const QString& printerUrl, const QByteArray& pdf,
                              const QString& jobName, const QPageSize& media,
                              const PrintJobHandle& control)
{
    Connection http = connectToServer();
    if (!http)
        return failed(unreachable());
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(http.get(), &dests);
    std::unique_ptr<cups_dest_t, DestsFree> owned(dests, DestsFree{count});
    cups_dest_t* dest = nullptr;
    for (int i = 0; i < count && !dest; ++i) {
        if (!dests[i].instance && ::printerUrl(dests[i]) == printerUrl)
            dest = &dests[i];
    }
    if (!dest)
        return failed(QStringLiteral("No printer at \"%1\"").arg(printerUrl));
    // A raw queue would print the PDF's source text on the roll.
    if (!takesPdf(http.get(), dest))
        return failed(QStringLiteral("The printer \"%1\" does not take PDF documents")
                          .arg(QString::fromUtf8(dest->name)));
    const QByteArray queue = dest->name;

    const QSizeF size = media.size(QPageSize::Millimeter);
    const QByteArray mediaName = QStringLiteral("Custom.%1x%2mm")
                                     .arg(size.width(), 0, 'f', 2)
                                     .arg(size.height(), 0, 'f', 2)
                                     .toUtf8();
    cups_option_t* options = nullptr;
    const int optionCount = cupsAddOption("media", mediaName.constData(), 0, &options);
    SystemPrintResult result = sendJob(http.get(), queue.constData(), jobName.toUtf8(),
                                       CUPS_FORMAT_PDF, pdf, optionCount, options, *control);
    cupsFreeOptions(optionCount, options);
    return result;
}

}

QCoro::Task<QList<SystemPrinter>> CupsPrinting::printers()
{
    PrinterList result = co_await QtConcurrent::run(listPrinters);
    if (!result.error.isEmpty())
        throw std::runtime_error(result.error.toStdString());
    co_return QList<SystemPrinter>(result.printers);
}

QCoro::Task<SystemPrintResult> CupsPrinting::printRaw(QString queueName, QByteArray bytes,
                                                      QString documentName,
                                                      PrintJobHandle control)
{
    if (!control)
        control = std::make_shared<PrintJobControl>();
    SystemPrintResult result = co_await QtConcurrent::run(printRawNow, queueName, bytes,
                                                          documentName, control);
    co_return result;
}

QCoro::Task<SystemPrintResult> CupsPrinting::printPdf(QString printerUrl, QByteArray pdf,
                                                      QString jobName, QPageSize media,
                                                      PrintJobHandle control)
{
    if (!control)
        control = std::make_shared<PrintJobControl>();
    SystemPrintResult result = co_await QtConcurrent::run(printPdfNow, printerUrl, pdf, jobName,
                                                          media, control);
    co_return result;
}
