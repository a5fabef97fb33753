#pragma once
#include "core/services/snack_bar_messenger.h"
#include "domain/records/bill_model.h"
#include "features/billing/models/bill_history_rows.h"

#include <QByteArray>
#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QUrl>

class PrintDialog;
class ShareSheet;
class Clipboard;
class UrlLauncher;

// Hands a saved bill to the guest: as a text message, as a one-page A5 invoice PDF through the
// system share sheet, or through the system print dialog. The operations never throw: a failure
// is a red snack bar on the page that asked, while that page is still shown.
class BillShareService
{
public:
    // The platform's link opener, share sheet and print dialog; a missing one fails the
    // operations that need it.
    struct Platform
    {
        UrlLauncher* urls = nullptr;
        ShareSheet* shareSheet = nullptr;
        PrintDialog* printDialog = nullptr;
        // Where a text goes on a system without a share sheet.
        Clipboard* clipboard = nullptr;
    };

    static inline const QString reportTitle = QStringLiteral("Bills & Expenses Report");

    // The invoice's shop line when the store has no shop name.
    static inline const QString shopLine = QStringLiteral("My Restaurant");

    explicit BillShareService(Platform platform) : m_platform(platform) {}

    // The bill as a chat message, every line ending in a line feed.
    static QString generateBillText(const BillModel& bill);
    // The store's shop name (the profile's), or the fixed line when it is blank.
    static QString shopLineFor(const QString& shopName);
    // The invoice under the store's shop name; throws when its fonts cannot be loaded or the
    // document cannot be written.
    static QByteArray generateBillPdf(const BillModel& bill, const QString& shopName = {});
    // The history's records as an A4 list under the shop line, the title, what the list holds
    // and when it was printed; throws as the invoice does.
    static QByteArray generateHistoryReportPdf(const QList<HistoryRecordRow>& rows, const QString& subtitle,
                                               const QString& printedAt, const QString& shopName = {});
    // "Invoice_7.pdf" and "Invoice #INV-7 - ₹420", as the PDF travels.
    static QString pdfFileName(const BillModel& bill);
    static QString pdfShareText(const BillModel& bill);
    // "sms:" + the phone + "?body=" + the bill's text encoded.
    static QUrl smsUrl(const BillModel& bill, const QString& phone);

    // The PDF with its one-line text through the share sheet; the user picks WhatsApp there.
    QCoro::Task<> shareViaWhatsApp(BillModel bill, QPointer<SnackBarMessenger> messenger, QString shopName = {});
    // The same file and text, for the other programs of the share sheet.
    QCoro::Task<> shareGeneral(BillModel bill, QPointer<SnackBarMessenger> messenger, QString shopName = {});
    // The bill's text in the messaging program, or in the share sheet where none opens "sms:".
    QCoro::Task<> shareViaSms(BillModel bill, QString phone, QPointer<SnackBarMessenger> messenger);
    // The PDF in the print dialog under "Invoice_" + the bill number; writes nothing itself.
    QCoro::Task<> downloadPdf(BillModel bill, QPointer<SnackBarMessenger> messenger, QString shopName = {});

    // "Print Report": the list in the print dialog as "Bills_Report"; a failure is a red snack bar.
    QCoro::Task<> printHistoryReport(QList<HistoryRecordRow> rows, QString subtitle, QString printedAt,
                                     QPointer<SnackBarMessenger> messenger, QString shopName = {});

private:
    QCoro::Task<> sharePdf(BillModel bill, QPointer<SnackBarMessenger> messenger, QString shopName);

    Platform m_platform;
};
