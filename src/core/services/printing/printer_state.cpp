/*
 * Makes printer states as new values: copyWith lays given changes over an existing state, and load
 * fills one from the storage. Neither writes anything back.
 */
#include "core/services/printing/printer_state.h"

PrinterState PrinterState::copyWith(const Changes& changes) const
{
    PrinterState next = *this;
    // Only an absent change keeps the old value; a given false or 0 replaces it.
    next.isConnected = changes.isConnected.value_or(isConnected);
    next.isScanning = changes.isScanning.value_or(isScanning);
    next.paperSizeIndex = changes.paperSizeIndex.value_or(paperSizeIndex);
    next.printDensity = changes.printDensity.value_or(printDensity);
    // An absent address or name means unchanged, so copyWith can replace these two but not clear
    // them.
    if (changes.printerAddress)
        next.printerAddress = changes.printerAddress;
    if (changes.printerName)
        next.printerName = changes.printerName;
    next.printerType = changes.printerType.value_or(printerType);
    return next;
}

PrinterState PrinterState::load(const PrinterStorage& storage)
{
    PrinterState state;
    // Connected here means that a printer is saved; no device is contacted. Without one, these
    // three fields keep their defaults, while the settings below are read in either case.
    if (const std::optional<PrinterDevice> saved = storage.getSavedPrinter()) {
        state.isConnected = true;
        state.printerName = saved->name;
        state.printerAddress = saved->address;
    }
    state.paperSizeIndex = storage.getSavedPaperSizeIndex();
    state.fontSize = storage.getSavedFontSizeValue();
    state.customWidth = storage.getSavedCustomWidth();
    state.printerType = storage.getPrinterType();
    state.autoPrint = storage.getAutoPrint();
    state.receiptFooter = storage.getReceiptFooter();
    state.openCashDrawer = storage.getOpenCashDrawer();
    state.printCopies = storage.getPrintCopies();
    state.showQrOnReceipt = storage.getShowQrOnReceipt();
    state.showGstBreakdown = storage.getShowGstBreakdown();
    state.receiptLanguage = storage.getReceiptLanguage();
    state.showLogoOnThermal = storage.getShowLogoOnThermal();
    state.cutMode = storage.getCutMode();
    state.showCopyLabel = storage.getShowCopyLabel();
    state.showHsnOnReceipt = storage.getShowHsnOnReceipt();
    state.printDensity = storage.getPrintDensity();
    return state;
}
