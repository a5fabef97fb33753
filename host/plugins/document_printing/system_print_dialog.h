#pragma once
#include "core/platform/print_dialog.h"

// Qt's print dialog over the system's printers (CUPS), with "Print to File" for a PDF copy.
// The prepared pages are printed as they are, each fitted to the chosen paper.
class SystemPrintDialog final : public PrintDialog
{
    Q_OBJECT
public:
    using PrintDialog::PrintDialog;

    QCoro::Task<> layoutPdf(QByteArray pdf, QString documentName) override;
};
