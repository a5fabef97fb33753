#pragma once
#include "core/services/printing/esc_pos_builder.h"
#include "core/services/printing/thermal_printer_service.h"
#include "domain/records/enum_traits.h"

#include <QCoroTask>
#include <QString>

#include <array>
#include <optional>

class KeyValueStore;

// The kind of printer receipts go to; stored by name under "printer_type".
enum class PrinterTypeOption { system, bluetooth, usb, wifi, sunmi, webBluetooth, webSerial };

template <>
struct EnumTraits<PrinterTypeOption>
{
    static constexpr const char* typeName = "PrinterTypeOption";
    static constexpr std::array names{"system", "bluetooth", "usb", "wifi", "sunmi",
                                      "webBluetooth", "webSerial"};
    static constexpr std::array labels{"System Printer", "Bluetooth", "USB", "WiFi",
                                       "Sunmi Built-in", "Web Bluetooth", "Web Serial (USB)"};
    static constexpr std::array descriptions{
        "PDF print — select a printer for direct print", "Direct ESC/POS via Bluetooth",
        "Direct ESC/POS via USB cable", "Direct ESC/POS via network",
        "Built-in printer on Sunmi POS devices", "Print via Chrome Web Bluetooth API",
        "Print via Chrome Web Serial API — USB cable"};
    static constexpr PrinterTypeOption fallback = PrinterTypeOption::system;
};

enum class CutMode { fullCut, partialCut };

template <>
struct EnumTraits<CutMode>
{
    static constexpr const char* typeName = "CutMode";
    static constexpr std::array names{"fullCut", "partialCut"};
    static constexpr std::array labels{"Full Cut", "Partial Cut"};
    static constexpr CutMode fallback = CutMode::fullCut;
};

enum class ReceiptLanguage { english, hindi };

template <>
struct EnumTraits<ReceiptLanguage>
{
    static constexpr const char* typeName = "ReceiptLanguage";
    static constexpr std::array names{"english", "hindi"};
    static constexpr std::array labels{"English", "हिन्दी"};
    static constexpr ReceiptLanguage fallback = ReceiptLanguage::english;
};

// The device's printer settings in the local key-value store, under keys beginning
// "printer_". Getters answer the default while the store is closed or the key is absent;
// saves open the store, write and pass a failed write on to the caller.
class PrinterStorage
{
public:
    explicit PrinterStorage(KeyValueStore& store) : m_store(store) {}

    QCoro::Task<> initialize();

    PrinterTypeOption getPrinterType() const;
    qint64 getSavedPaperSizeIndex() const;
    PrinterPaperSize getSavedPaperSize() const { return paperSizeFromStored(getSavedPaperSizeIndex()); }
    PrinterFontSizeMode getSavedFontSize() const;
    qint64 getSavedFontSizeValue() const;
    qint64 getSavedCustomWidth() const;
    qint64 getPrintDensity() const;
    qint64 getPrintCopies() const;
    bool getAutoPrint() const;
    QString getReceiptFooter() const;
    ReceiptLanguage getReceiptLanguage() const;
    CutMode getCutMode() const;
    bool getOpenCashDrawer() const;
    bool getShowQrOnReceipt() const;
    bool getShowGstBreakdown() const;
    bool getShowLogoOnThermal() const;
    bool getShowCopyLabel() const;
    bool getShowHsnOnReceipt() const;
    // Only when both the name and the address are stored.
    std::optional<PrinterDevice> getSavedPrinter() const;
    QString getUsbPrinterName() const;
    QString getSystemPrinterName() const;
    QString getSystemPrinterUrl() const;

    // What the receipt and test page are sized by, read now.
    EscPosLayoutSettings layoutSettings() const;

    QCoro::Task<> savePrinterType(PrinterTypeOption type);
    QCoro::Task<> savePaperSize(qint64 index);
    QCoro::Task<> savePrintDensity(qint64 level);
    QCoro::Task<> saveUsbPrinterName(QString name);
    // Nothing prints to the raw queue chosen before.
    QCoro::Task<> clearUsbPrinterName();
    QCoro::Task<> savePrinter(QString name, QString address);
    QCoro::Task<> saveSystemPrinter(QString name, QString url);
    QCoro::Task<> clearSavedPrinter();

private:
    qint64 integer(const char* key, qint64 fallback) const;
    bool boolean(const char* key, bool fallback) const;
    QString string(const char* key, const QString& fallback = QString()) const;

    KeyValueStore& m_store;
};
