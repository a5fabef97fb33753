/*
 * Reads and writes the device's printer settings as named entries of a key-value store. The
 * getters go through three private readers that check whether the store is open and supply a
 * default, so callers need no error handling for a setting that was not saved yet. Enum settings
 * are kept as their names and turned back into enums on reading. Nothing is cached here, so a
 * getter called after a finished save sees the new value.
 */
#include "core/services/printing/printer_storage.h"

#include "core/platform/key_value_store.h"

namespace {
// The names passed in are plain ASCII literals, so the Latin-1 conversion keeps them exact.
QString key(const char* name)
{
    return QString::fromLatin1(name);
}
}

// The default covers only a closed store or an absent key; a stored number comes back without a
// range check. A stored copy count of 0 is returned as 0, not as the default 1.
qint64 PrinterStorage::integer(const char* name, qint64 fallback) const
{
    return m_store.isOpen() ? m_store.integer(key(name)).value_or(fallback) : fallback;
}

bool PrinterStorage::boolean(const char* name, bool fallback) const
{
    return m_store.isOpen() ? m_store.boolean(key(name)).value_or(fallback) : fallback;
}

// A stored empty string counts as present and wins over the fallback. Without a fallback argument,
// an absent key reads as an empty string too.
QString PrinterStorage::string(const char* name, const QString& fallback) const
{
    return m_store.isOpen() ? m_store.string(key(name)).value_or(fallback) : fallback;
}

// Until the store is open the getters answer their defaults, so settings read before this has been
// awaited may differ from the saved ones.
QCoro::Task<> PrinterStorage::initialize()
{
    co_await m_store.open();
}

PrinterTypeOption PrinterStorage::getPrinterType() const
{
    // The default passes through the same conversion as a stored value, so it must be spelled as
    // in the names of EnumTraits.
    return enumFromString<PrinterTypeOption>(string("printer_type", QStringLiteral("system")));
}

qint64 PrinterStorage::getSavedPaperSizeIndex() const { return integer("printer_paper_size", 0); }
qint64 PrinterStorage::getSavedFontSizeValue() const { return integer("printer_font_size", 1); }
PrinterFontSizeMode PrinterStorage::getSavedFontSize() const
{
    return fontSizeFromValue(getSavedFontSizeValue());
}
qint64 PrinterStorage::getSavedCustomWidth() const { return integer("printer_custom_width", 0); }
qint64 PrinterStorage::getPrintDensity() const { return integer("printer_density", 1); }
qint64 PrinterStorage::getPrintCopies() const { return integer("printer_copies", 1); }
bool PrinterStorage::getAutoPrint() const { return boolean("printer_auto_print", false); }
QString PrinterStorage::getReceiptFooter() const { return string("printer_receipt_footer"); }
ReceiptLanguage PrinterStorage::getReceiptLanguage() const
{
    return enumFromString<ReceiptLanguage>(string("printer_language", QStringLiteral("english")));
}
CutMode PrinterStorage::getCutMode() const
{
    return enumFromString<CutMode>(string("printer_cut_mode", QStringLiteral("fullCut")));
}
bool PrinterStorage::getOpenCashDrawer() const { return boolean("printer_open_cash_drawer", false); }
bool PrinterStorage::getShowQrOnReceipt() const { return boolean("printer_show_qr", false); }
bool PrinterStorage::getShowGstBreakdown() const { return boolean("printer_show_gst", false); }
bool PrinterStorage::getShowLogoOnThermal() const { return boolean("printer_show_logo", false); }
bool PrinterStorage::getShowCopyLabel() const { return boolean("printer_show_copy_label", false); }
bool PrinterStorage::getShowHsnOnReceipt() const { return boolean("printer_show_hsn", false); }
QString PrinterStorage::getUsbPrinterName() const { return string("printer_usb_name"); }
QString PrinterStorage::getSystemPrinterName() const { return string("printer_system_name"); }
QString PrinterStorage::getSystemPrinterUrl() const { return string("printer_system_url"); }

// Reads the store directly and not through string(), which would turn an absent key into an empty
// text and hide that half of the pair is missing.
std::optional<PrinterDevice> PrinterStorage::getSavedPrinter() const
{
    if (!m_store.isOpen())
        return std::nullopt;
    const std::optional<QString> name = m_store.string(key("printer_name"));
    const std::optional<QString> address = m_store.string(key("printer_address"));
    if (!name || !address)
        return std::nullopt;
    return PrinterDevice{*name, *address};
}

EscPosLayoutSettings PrinterStorage::layoutSettings() const
{
    // The values are matched to the fields by position, and all three are qint64, so a changed
    // order would still compile.
    return {getSavedPaperSizeIndex(), getSavedFontSizeValue(), getSavedCustomWidth()};
}

QCoro::Task<> PrinterStorage::savePrinterType(PrinterTypeOption type)
{
    // The name is stored and not the number, so reordering the enum keeps saved settings valid,
    // while renaming an entry in EnumTraits does not.
    co_await m_store.setString(key("printer_type"), enumName(type));
}

QCoro::Task<> PrinterStorage::savePaperSize(qint64 index)
{
    co_await m_store.setInteger(key("printer_paper_size"), index);
}

QCoro::Task<> PrinterStorage::savePrintDensity(qint64 level)
{
    co_await m_store.setInteger(key("printer_density"), level);
}

// The text is taken by value so that the coroutine owns it while suspended; a reference could
// outlive the caller's string.
QCoro::Task<> PrinterStorage::saveUsbPrinterName(QString name)
{
    co_await m_store.setString(key("printer_usb_name"), name);
}

QCoro::Task<> PrinterStorage::clearUsbPrinterName()
{
    co_await m_store.remove(key("printer_usb_name"));
}

// These are three separate writes, so a failure part way leaves the earlier ones stored. The
// connected flag comes last and is set only once name and address are written.
QCoro::Task<> PrinterStorage::savePrinter(QString name, QString address)
{
    co_await m_store.setString(key("printer_name"), name);
    co_await m_store.setString(key("printer_address"), address);
    co_await m_store.setBoolean(key("printer_is_connected"), true);
}

// The system printer has its own keys, so saving it leaves the printer kept by savePrinter
// untouched.
QCoro::Task<> PrinterStorage::saveSystemPrinter(QString name, QString url)
{
    co_await m_store.setString(key("printer_system_name"), name);
    co_await m_store.setString(key("printer_system_url"), url);
}

// Once the name is gone getSavedPrinter answers none, even if a later step fails. The USB and
// system printer entries stay.
QCoro::Task<> PrinterStorage::clearSavedPrinter()
{
    co_await m_store.remove(key("printer_name"));
    co_await m_store.remove(key("printer_address"));
    co_await m_store.setBoolean(key("printer_is_connected"), false);
}
