#pragma once
#include "core/platform/system_printing.h"
#include "core/services/printing/esc_pos_builder.h"
#include "core/services/printing/printer_state.h"
#include "core/services/snack_bar_messenger.h"
#include "domain/records/bill_model.h"
#include "models/user_model.h"

#include <QCoroTask>
#include <QPointer>

#include <functional>
#include <optional>

class AppDatabase;
class PrinterStorage;
class ReceiptService;
class SunmiPrinterService;
class UsbPrinterService;

// Prints a bill's receipt on the printer kind of the settings, in as many copies as they ask
// (one to three), and tells the page in a snack bar when a copy did not print. Nothing but a
// running demo makes it fail: the sale it prints for stays saved whatever happens here.
class PrintHelper
{
public:
    static inline const QString webSerialMessage = QStringLiteral(
        "USB printing requires Chrome on Windows. Use Settings → Hardware to connect.");
    static inline const QString selectPrinterMessage =
        QStringLiteral("Print failed. Select your printer in Settings → Hardware.");
    static inline const QString noPrinterMessage =
        QStringLiteral("Print failed: No printer selected. Go to Settings → Hardware.");
    static inline const QString reconnectMessage =
        QStringLiteral("Print failed. Reconnect your printer in Settings → Hardware.");
    static inline const QString retryLabel = QStringLiteral("Retry");

    PrintHelper(AppDatabase& database, PrinterStorage& storage, SystemPrinting& printing,
                UsbPrinterService& usb, ReceiptService& receipts, SunmiPrinterService& sunmi)
        : m_database(database), m_storage(storage), m_printing(printing), m_usb(usb),
          m_receipts(receipts), m_sunmi(sunmi) {}

    // The copies printed for a stored count: 0 or less prints one, more than three three.
    static int copiesFor(qint64 printCopies);
    // The receipt lines a store profile gives; without one they are all absent. An empty
    // footer is absent too.
    static ReceiptShopDetails shopDetails(const std::optional<UserModel>& profile,
                                          const QString& receiptFooter);

    // Completes when every copy was tried. Throws the demo refusal during a demo and prints
    // nothing; every other problem is a message on `messenger`, with "Retry" running
    // `onRetry` when one is given.
    QCoro::Task<> printReceipt(BillModel bill, PrinterState printerState,
                               QPointer<SnackBarMessenger> messenger,
                               std::optional<UserModel> profile,
                               std::function<void()> onRetry = {});

private:
    struct DirectPrint;

    QCoro::Task<> printSingleCopy(BillModel bill, std::function<void()> onRetry,
                                  PrinterState printerState,
                                  QPointer<SnackBarMessenger> messenger,
                                  std::optional<UserModel> profile, DirectPrint& direct);
    QCoro::Task<bool> tryDirectPdfPrint(BillModel bill, ReceiptShopDetails shop,
                                        std::optional<QString> shopLogoPath, QString queue,
                                        DirectPrint& direct);
    QCoro::Task<std::optional<SystemPrinter>> systemPrinter(QString queue);
    QCoro::Task<std::optional<SystemPrinter>> findPrinter(QString name);

    AppDatabase& m_database;
    PrinterStorage& m_storage;
    SystemPrinting& m_printing;
    UsbPrinterService& m_usb;
    ReceiptService& m_receipts;
    SunmiPrinterService& m_sunmi;
};
