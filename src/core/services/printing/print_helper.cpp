/*
 * Takes a receipt from the chosen printer kind to a device and turns failures into snack bar
 * messages. printReceipt runs the copies one after another through printSingleCopy, which sends
 * ESC/POS to the raw queue, uses the Sunmi service or prints a PDF on a system printer. The PDF
 * way runs through tryDirectPdfPrint and systemPrinter, and the copies share what it finds in one
 * DirectPrint. The requireLive checks are repeated after awaits because a demo can begin while a
 * coroutine is suspended.
 */
#include "core/services/printing/print_helper.h"

#include "core/data/app_database.h"
#include "core/services/printing/printer_storage.h"
#include "core/services/printing/receipt_service.h"
#include "core/services/printing/sunmi_printer_service.h"
#include "core/services/printing/usb_printer_service.h"
#include "core/utils/error_text.h"

#include <QDebug>

#include <algorithm>

namespace {
const QString receiptPrinting = QStringLiteral("Receipt printing");
const QString printerAccess = QStringLiteral("Printer access");

void show(const QPointer<SnackBarMessenger>& messenger, const QString& text,
          const std::function<void()>& onRetry = {})
{
    // The QPointer turns null when the messenger is destroyed, which can happen while a print is
    // awaited; the message is then dropped.
    if (!messenger)
        return;
    SnackBarMessage message;
    message.text = text;
    if (onRetry) {
        // A message the user can act on stays until it is used or dismissed.
        message.duration.reset();
        message.actionLabel = PrintHelper::retryLabel;
        message.action = onRetry;
    }
    messenger->showSnackBar(message);
}

// The result points into the given list, so it holds only as long as that list does, and callers
// copy the printer before returning it. An empty list gives null.
const SystemPrinter* defaultOrFirst(const QList<SystemPrinter>& printers)
{
    for (const SystemPrinter& printer : printers)
        if (printer.isDefault)
            return &printer;
    return printers.isEmpty() ? nullptr : &printers.first();
}
}

// What the copies of one receipt share on the system printers: the printer is looked up and
// the document made when the first copy needs them, and used again by the others.
struct PrintHelper::DirectPrint
{
    // Kept apart from the printer so that a search that found none is remembered too, and the next
    // copy does not search again.
    bool printerLooked = false;
    std::optional<SystemPrinter> printer;
    std::optional<ReceiptService::PrintableReceipt> receipt;
};

int PrintHelper::copiesFor(qint64 printCopies)
{
    // Clamped before the cast, so a huge stored count becomes 3 instead of being cut to some other
    // int.
    return int(std::clamp<qint64>(printCopies, 1, 3));
}

ReceiptShopDetails PrintHelper::shopDetails(const std::optional<UserModel>& profile,
                                            const QString& receiptFooter)
{
    ReceiptShopDetails shop;
    if (!receiptFooter.isEmpty())
        shop.receiptFooter = receiptFooter;
    if (profile) {
        shop.gstNumber = profile->gstNumber;
        shop.shopAddress = profile->address;
        shop.shopName = profile->shopName;
        shop.shopPhone = profile->phone;
    }
    return shop;
}

QCoro::Task<> PrintHelper::printReceipt(BillModel bill, PrinterState printerState,
                                        QPointer<SnackBarMessenger> messenger,
                                        std::optional<UserModel> profile,
                                        std::function<void()> onRetry)
{
    // This check stands outside the try of printSingleCopy, so its refusal reaches the caller; a
    // refusal during a copy is shown as a message instead.
    m_database.requireLive(receiptPrinting);
    const int copies = copiesFor(printerState.printCopies);
    // Lives in this coroutine's frame and is passed by reference, which holds because each copy is
    // awaited before the loop goes on. Running the copies side by side would break that sharing.
    DirectPrint direct;
    for (int copy = 0; copy < copies; ++copy)
        co_await printSingleCopy(bill, onRetry, printerState, messenger, profile, direct);
}

QCoro::Task<> PrintHelper::printSingleCopy(BillModel bill, std::function<void()> onRetry,
                                           PrinterState printerState,
                                           QPointer<SnackBarMessenger> messenger,
                                           std::optional<UserModel> profile, DirectPrint& direct)
{
    try {
        m_database.requireLive(receiptPrinting);
        const ReceiptShopDetails shop = shopDetails(profile, printerState.receiptFooter);
        const QString queue = m_storage.getUsbPrinterName();
        // Three outcomes: empty when no printer was tried, false when one was tried and failed,
        // true when it printed. The end of the try picks its message by them.
        std::optional<bool> result;

        switch (printerState.printerType) {
        case PrinterTypeOption::system: {
            // The raw queue goes first; the PDF way is taken only when there is no queue or it did
            // not take the receipt. This kind returns from its own case and never sets the result.
            if (!queue.isEmpty()) {
                const bool sent = co_await m_usb.printReceipt(bill, shop, queue,
                                                              m_storage.layoutSettings());
                m_database.requireLive(receiptPrinting);
                if (sent)
                    co_return;
            }
            std::optional<QString> logo;
            if (profile)
                logo = profile->shopLogoPath;
            const bool printedDirectly = co_await tryDirectPdfPrint(bill, shop, logo, queue, direct);
            if (printedDirectly)
                co_return;
            show(messenger, selectPrinterMessage, onRetry);
            co_return;
        }
        case PrinterTypeOption::usb:
            if (!queue.isEmpty()) {
                qDebug().noquote() << QStringLiteral("PrintHelper: USB — sending ESC/POS text receipt...");
                const bool sent = co_await m_usb.printReceipt(bill, shop, queue,
                                                              m_storage.layoutSettings());
                qDebug().noquote() << QStringLiteral("PrintHelper: USB — result: ")
                                          + (sent ? QStringLiteral("true") : QStringLiteral("false"));
                result = sent;
            }
            break;
        case PrinterTypeOption::sunmi: {
            // An unavailable Sunmi printer leaves the result empty, so the page hears that no
            // printer is selected rather than to reconnect one.
            const bool available = co_await m_sunmi.isAvailable();
            if (available) {
                m_database.requireLive(receiptPrinting);
                result = co_await m_sunmi.printReceipt(bill, shop, m_storage.layoutSettings());
            }
            break;
        }

        case PrinterTypeOption::bluetooth:
        case PrinterTypeOption::wifi:
        case PrinterTypeOption::webBluetooth:
            break;
        case PrinterTypeOption::webSerial:
            // Passed without onRetry, so this message has no Retry button.
            show(messenger, webSerialMessage);
            co_return;
        }

        m_database.requireLive(receiptPrinting);
        if (!result)
            show(messenger, noPrinterMessage, onRetry);
        else if (!*result)
            show(messenger, reconnectMessage, onRetry);
    } catch (...) {
        // Ends the error here, so printReceipt goes on to the next copy.
        show(messenger, QStringLiteral("Print failed: ") + errorText(std::current_exception()));
    }
}

QCoro::Task<bool> PrintHelper::tryDirectPdfPrint(BillModel bill, ReceiptShopDetails shop,
                                                 std::optional<QString> shopLogoPath,
                                                 QString queue, DirectPrint& direct)
{
    // Every failure becomes false, and the caller shows one message for all of them; the cause is
    // only logged.
    try {
        if (!direct.printerLooked) {
            direct.printer = co_await systemPrinter(queue);
            // Set after the await, so a search that throws leaves it false and the next copy
            // searches again.
            direct.printerLooked = true;
        }
        if (!direct.printer)
            co_return false;
        m_database.requireLive(receiptPrinting);
        // Stays in the shared state when printing fails, so a later copy need not make the
        // document again.
        if (!direct.receipt)
            direct.receipt = co_await m_receipts.printableReceipt(bill, shop,
                                                                  shopLogoPath.value_or(QString()));
        co_return co_await m_receipts.directPrintReceipt(*direct.receipt, *direct.printer);
    } catch (...) {
        qDebug().noquote() << QStringLiteral("PrintHelper: directPdfPrint failed: ")
                                  + errorText(std::current_exception());
        co_return false;
    }
}

// The saved system printer; else the one found for the raw queue, saved so the next receipt
// goes straight to it without a search; else the system's default or first printer.
QCoro::Task<std::optional<SystemPrinter>> PrintHelper::systemPrinter(QString queue)
{
    const QString savedName = m_storage.getSystemPrinterName();
    const QString savedUrl = m_storage.getSystemPrinterUrl();
    // Both parts are needed; a name without its URL leads to a new search.
    if (!savedName.isEmpty() && !savedUrl.isEmpty())
        co_return SystemPrinter{savedName, savedUrl};
    if (!queue.isEmpty()) {
        std::optional<SystemPrinter> printer = co_await findPrinter(queue);
        // A queue that takes no PDF (a raw thermal queue) is no printer for the PDF receipt,
        // and is not remembered as one.
        if (printer && !printer->acceptsPdf)
            co_return std::nullopt;
        if (printer) {
            // Checked before the write, so a demo begun during the search does not change the
            // saved printer.
            m_database.requireLive(printerAccess);
            co_await m_storage.saveSystemPrinter(printer->name, printer->url);
        }
        co_return printer;
    }
    // Without a queue the printer is chosen anew for each receipt and not saved. An error while
    // listing goes up to tryDirectPdfPrint.
    const QList<SystemPrinter> printers = co_await m_printing.printers();
    m_database.requireLive(printerAccess);
    // Only the chosen printer is asked about PDF: if the default one takes none, the others are
    // not tried.
    if (const SystemPrinter* chosen = defaultOrFirst(printers); chosen && chosen->acceptsPdf)
        co_return SystemPrinter(*chosen);
    co_return std::nullopt;
}

QCoro::Task<std::optional<SystemPrinter>> PrintHelper::findPrinter(QString name)
{
    try {
        const QList<SystemPrinter> printers = co_await m_printing.printers();
        m_database.requireLive(printerAccess);
        // The exact name gets a full pass before case is ignored: with "POS" listed ahead of
        // "pos", a search for "pos" still finds the second.
        for (const SystemPrinter& printer : printers)
            if (printer.name == name)
                co_return SystemPrinter(printer);
        for (const SystemPrinter& printer : printers)
            if (printer.name.toLower() == name.toLower())
                co_return SystemPrinter(printer);
        // With no match by name the default or first printer stands in, and systemPrinter saves it
        // if it takes PDF.
        if (const SystemPrinter* chosen = defaultOrFirst(printers))
            co_return SystemPrinter(*chosen);
        co_return std::nullopt;
    } catch (...) {
        qDebug().noquote() << QStringLiteral("PrintHelper: Failed to list printers: ")
                                  + errorText(std::current_exception());
        // A failed listing looks the same to systemPrinter as having no printers.
        co_return std::nullopt;
    }
}
