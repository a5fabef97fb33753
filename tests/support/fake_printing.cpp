#include "support/fake_printing.h"

#include <algorithm>
#include <stdexcept>

QCoro::Task<QList<SystemPrinter>> FakeSystemPrinting::printers()
{
    ++listings;
    if (listFails)
        throw std::runtime_error("The print system does not answer");
    co_return QList<SystemPrinter>(installed);
}

QCoro::Task<SystemPrintResult> FakeSystemPrinting::printRaw(QString queueName, QByteArray bytes,
                                                            QString documentName,
                                                            PrintJobHandle control)
{
    const bool known = std::any_of(installed.begin(), installed.end(),
                                   [&](const SystemPrinter& p) { return p.name == queueName; });
    if (!known)
        co_return SystemPrintResult{false, 0, QStringLiteral("No printer named \"%1\"").arg(queueName)};
    if (rawFails)
        co_return SystemPrintResult{false, 0, QStringLiteral("The printer is offline")};
    rawJobs.append({queueName, bytes, documentName});
    emit jobTaken();
    co_return SystemPrintResult{true, bytes.size(), QString()};
}

QCoro::Task<SystemPrintResult> FakeSystemPrinting::printPdf(QString printerUrl, QByteArray pdf,
                                                            QString jobName, QPageSize media,
                                                            PrintJobHandle control)
{
    const bool known = std::any_of(installed.begin(), installed.end(),
                                   [&](const SystemPrinter& p) { return p.url == printerUrl; });
    if (!known)
        co_return SystemPrintResult{false, 0, QStringLiteral("No printer at \"%1\"").arg(printerUrl)};
    const SystemPrinter& target = *std::find_if(
        installed.begin(), installed.end(), [&](const SystemPrinter& p) { return p.url == printerUrl; });
    if (!target.acceptsPdf)
        co_return SystemPrintResult{false, 0, QStringLiteral("The printer does not take PDF documents")};
    if (pdfStalls)
        co_await qCoro(this, &FakeSystemPrinting::released);
    if (control && control->isCancelled()) {
        ++cancelledJobs;
        co_return SystemPrintResult{false, 0, QStringLiteral("The print was cancelled")};
    }
    if (pdfFails)
        co_return SystemPrintResult{false, 0, QStringLiteral("The printer is offline")};
    pdfJobs.append({printerUrl, pdf, jobName, media});
    emit jobTaken();
    co_return SystemPrintResult{true, pdf.size(), QString()};
}

QCoro::Task<> FakeSunmiPrinting::bind()
{
    ++binds;
    co_return;
}

QCoro::Task<> FakeSunmiPrinting::printRawData(QByteArray bytes)
{
    if (printFails)
        throw std::runtime_error("The built-in printer is out of paper");
    printed.append(bytes);
    co_return;
}
