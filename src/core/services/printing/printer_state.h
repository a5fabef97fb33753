#pragma once
#include "core/services/printing/printer_storage.h"

#include "domain/records/record_qml.h"

#include <QObject>
#include <QString>

#include <optional>

// The device's printer settings as the pages that print see them: loaded once from the
// printer settings and changed only through the printer provider.
struct PrinterState
{
    Q_GADGET
    Q_PROPERTY(bool isConnected MEMBER isConnected)
    Q_PROPERTY(QVariant printerName READ qmlPrinterName)
    Q_PROPERTY(QVariant printerAddress READ qmlPrinterAddress)
    Q_PROPERTY(qint64 paperSizeIndex MEMBER paperSizeIndex)
    Q_PROPERTY(qint64 fontSize MEMBER fontSize)
    Q_PROPERTY(qint64 customWidth MEMBER customWidth)
    Q_PROPERTY(bool isScanning MEMBER isScanning)
    Q_PROPERTY(QString printerType READ printerTypeName)
    Q_PROPERTY(QString printerTypeLabel READ printerTypeLabel)
    Q_PROPERTY(bool autoPrint MEMBER autoPrint)
    Q_PROPERTY(QString receiptFooter MEMBER receiptFooter)
    Q_PROPERTY(qint64 printCopies MEMBER printCopies)
    Q_PROPERTY(qint64 printDensity MEMBER printDensity)
public:
    bool isConnected = false;
    std::optional<QString> printerName;
    std::optional<QString> printerAddress;
    qint64 paperSizeIndex = 0;
    qint64 fontSize = 1;
    qint64 customWidth = 0;
    bool isScanning = false;
    PrinterTypeOption printerType = PrinterTypeOption::system;
    bool autoPrint = false;
    QString receiptFooter;
    bool openCashDrawer = false;
    qint64 printCopies = 1;
    bool showQrOnReceipt = false;
    bool showGstBreakdown = false;
    ReceiptLanguage receiptLanguage = ReceiptLanguage::english;
    bool showLogoOnThermal = false;
    CutMode cutMode = CutMode::fullCut;
    bool showCopyLabel = false;
    bool showHsnOnReceipt = false;
    qint64 printDensity = 1;

    // What copyWith may change; a field left empty keeps its value, so the printer's name and
    // address can be replaced but not cleared this way.
    struct Changes
    {
        std::optional<bool> isConnected = std::nullopt;
        std::optional<bool> isScanning = std::nullopt;
        std::optional<qint64> paperSizeIndex = std::nullopt;
        std::optional<qint64> printDensity = std::nullopt;
        std::optional<QString> printerAddress = std::nullopt;
        std::optional<QString> printerName = std::nullopt;
        std::optional<PrinterTypeOption> printerType = std::nullopt;
    };

    PrinterState copyWith(const Changes& changes) const;

    // Every getter of the settings, read now.
    static PrinterState load(const PrinterStorage& storage);

    QVariant qmlPrinterName() const { return qmlOptional(printerName); }
    QVariant qmlPrinterAddress() const { return qmlOptional(printerAddress); }
    QString printerTypeName() const { return enumName(printerType); }
    QString printerTypeLabel() const { return enumLabel(printerType); }

    friend bool operator==(const PrinterState&, const PrinterState&) = default;
};

Q_DECLARE_METATYPE(PrinterState)
