#pragma once
#include "core/services/printing/printer_state.h"
#include "core/services/snack_bar_messenger.h"
#include "domain/records/bill_model.h"
#include "models/user_model.h"

#include <QObject>
#include <QPointer>
#include "core/widgets/screen_model.h"
#include <QtQml/qqmlregistration.h>
#include <optional>

class ServiceSet;

// The dialog after a completed sale: the bill's number and total, and printing, sharing and a
// new bill. Every action first closes the dialog; what follows runs on the page's snack-bar
// host, never on the dialog or the sheet that opened it.
class BillCompleteDialogModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(SnackBarMessenger* messenger READ messenger WRITE setMessenger NOTIFY messengerChanged)
    Q_PROPERTY(bool isOpen READ isOpen NOTIFY changed)
    Q_PROPERTY(Variant variant READ variant NOTIFY changed)
    Q_PROPERTY(bool offersSmsAndPdf READ offersSmsAndPdf NOTIFY changed)
    Q_PROPERTY(QString billNumberText READ billNumberText NOTIFY changed)
    Q_PROPERTY(QString totalText READ totalText NOTIFY changed)
public:
    // The desktop cart panel's dialog, or the payment sheet's, which adds SMS and PDF.
    enum Variant { Desktop, Sheet };
    Q_ENUM(Variant)

    static inline const QString noGuestPhone = QStringLiteral("No guest phone available");
    static inline const QString noPhoneNumber = QStringLiteral("No phone number");

    explicit BillCompleteDialogModel(QObject* parent = nullptr);
    explicit BillCompleteDialogModel(const ServiceSet& services, QObject* parent = nullptr);

    SnackBarMessenger* messenger() const { return m_messenger; }
    void setMessenger(SnackBarMessenger* messenger);

    bool isOpen() const { return m_bill.has_value(); }
    Variant variant() const { return m_variant; }
    bool offersSmsAndPdf() const { return m_variant == Sheet; }
    // "Bill No: #12" and "₹420".
    QString billNumberText() const;
    QString totalText() const;

    // Shows the sale's bill; `guestPhone` is the phone of the guest chosen for the sale, empty
    // without one. The sheet's dialog takes the printer settings and the store profile now.
    Q_INVOKABLE void open(const BillModel& bill, const QString& guestPhone, Variant variant);

    Q_INVOKABLE void print();
    Q_INVOKABLE void shareWhatsApp();
    Q_INVOKABLE void shareSms();
    Q_INVOKABLE void downloadPdf();
    Q_INVOKABLE void newBill();

signals:
    void changed();
    void messengerChanged();

private:
    void attach(const ServiceSet* services) override;
    // Closes the dialog and hands back the bill it showed.
    std::optional<BillModel> close();
    void noPhone();
    // Closes the dialog, then shares to the guest's phone, or says there is none.
    void shareToGuest(void (*share)(const ServiceSet&, const BillModel&, const QString&, QPointer<SnackBarMessenger>,
                                    const QString& shopName));
    // The store's shop name the bill's PDF carries: the profile's, read when the dialog opened
    // for the payment sheet.
    QString shopName() const;
    std::optional<PrinterState> printerState() const;
    std::optional<UserModel> profile() const;

    const ServiceSet* m_services = nullptr;
    QPointer<SnackBarMessenger> m_messenger;
    std::optional<BillModel> m_bill;
    QString m_guestPhone;
    Variant m_variant = Desktop;
    std::optional<PrinterState> m_capturedPrinter;
    std::optional<UserModel> m_capturedProfile;
};
