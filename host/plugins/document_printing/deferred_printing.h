#pragma once
#include "core/platform/print_dialog.h"
#include "core/platform/system_printing.h"

#include <memory>

// The system's printers and print dialog as the host registers them: each opens the printing
// library at its first call and hands the call on.
class DeferredSystemPrinting final : public SystemPrinting
{
    Q_OBJECT
public:
    using SystemPrinting::SystemPrinting;

    QCoro::Task<QList<SystemPrinter>> printers() override;
    QCoro::Task<SystemPrintResult> printRaw(QString queueName, QByteArray bytes,
                                            QString documentName, PrintJobHandle control) override;
    QCoro::Task<SystemPrintResult> printPdf(QString printerUrl, QByteArray pdf, QString jobName,
                                            QPageSize media, PrintJobHandle control) override;

private:
    SystemPrinting& loaded();

    std::unique_ptr<SystemPrinting> m_printing;
};

class DeferredPrintDialog final : public PrintDialog
{
    Q_OBJECT
public:
    using PrintDialog::PrintDialog;

    QCoro::Task<> layoutPdf(QByteArray pdf, QString documentName) override;

private:
    std::unique_ptr<PrintDialog> m_dialog;
};
