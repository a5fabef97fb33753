#pragma once
#include "core/platform/system_printing.h"
#include "core/services/printing/esc_pos_builder.h"
#include "core/services/printing/pdf_font_service.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDir>
#include <QImage>
#include <QPageSize>

#include <chrono>
#include <memory>
#include <optional>

struct BillModel;
class Clock;
class PrinterStorage;
class QNetworkAccessManager;

// PDF receipts on a paper roll 57 or 80 mm wide, as long as their content, and their direct
// print on a system printer without a dialog.
class ReceiptService
{
public:
    static constexpr qreal marginMillimetres = 5;
    static constexpr qreal printHeightMillimetres = 300;
    // A printer that does not take the job within this counts as a failed print.
    static constexpr std::chrono::milliseconds printLimit{30000};
    // A logo that does not arrive within this leaves the receipt without one.
    static constexpr std::chrono::milliseconds logoFetchLimit{10000};

    // `assetsRoot` is the folder holding the app's "assets/" folder on disk (beside the
    // library); assets built into the app are looked up first.
    ReceiptService(SystemPrinting& printing, PrinterStorage& storage, Clock& clock,
                   QDir assetsRoot);
    ~ReceiptService();

    // 57 mm for stored paper size 0, else 80 mm.
    static qreal pageWidthMillimetres(qint64 paperSize);

    // A receipt ready for the system printers: its document, the roll it was laid out for and
    // the job it prints as. Made once, it prints as many copies as asked.
    struct PrintableReceipt
    {
        QByteArray pdf;
        QPageSize media;
        QString jobName;
    };

    QCoro::Task<QByteArray> generateReceipt(BillModel bill, ReceiptShopDetails shop,
                                            qint64 paperSize, QString shopLogoPath);
    // The receipt on the stored roll; throws when it cannot be made.
    QCoro::Task<PrintableReceipt> printableReceipt(BillModel bill, ReceiptShopDetails shop,
                                                   QString shopLogoPath);
    // True when the printing service took the whole job; throws when the printer does not
    // answer in time.
    QCoro::Task<bool> directPrintReceipt(PrintableReceipt receipt, SystemPrinter printer);

    // Only the app's own assets ("assets/...") and web addresses (its storage's download
    // links); any other path, or a logo that cannot be read, gives none.
    QCoro::Task<std::optional<QImage>> loadLogoImage(QString path);

    // The one-page document, laid out at once.
    static QByteArray renderReceipt(const BillModel& bill, const ReceiptShopDetails& shop,
                                    qint64 paperSize, const std::optional<QImage>& logo,
                                    const PdfTheme& theme);

private:
    QByteArray readAsset(const QString& path) const;
    QCoro::Task<QByteArray> fetch(QUrl url);

    SystemPrinting& m_printing;
    PrinterStorage& m_storage;
    Clock& m_clock;
    QDir m_assetsRoot;
    std::unique_ptr<QNetworkAccessManager> m_network;
};
