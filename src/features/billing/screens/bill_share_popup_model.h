#pragma once
#include "core/widgets/screen_model.h"
#include "domain/records/bill_model.h"

#include <QPointer>
#include <QStringList>
#include <optional>

// The bill history's share popup for one bill: the guest's phone read once from the customer
// on the bill, then WhatsApp and SMS when there is one, "Download PDF" and "More..." always.
// While a PDF or the share sheet is being made every option is off; each closes the popup
// once its operation returns, which reports its own failure on the history's snack bar.
class BillSharePopupModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(SnackBarMessenger* messenger READ messenger WRITE setMessenger NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(bool loadingPhone READ loadingPhone NOTIFY changed)
    Q_PROPERTY(bool hasPhone READ hasPhone NOTIFY changed)
    Q_PROPERTY(QString phone READ phone NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QStringList options READ options NOTIFY changed)
public:
    explicit BillSharePopupModel(QObject* parent = nullptr);
    BillSharePopupModel(const ServiceSet& services, QObject* parent = nullptr);

    SnackBarMessenger* messenger() const { return m_messenger; }
    void setMessenger(SnackBarMessenger* messenger);
    // "Share Bill #INV-7"
    QString title() const;
    bool loadingPhone() const { return m_loadingPhone; }
    bool hasPhone() const { return m_phone && !m_phone->isEmpty(); }
    QString phone() const { return m_phone.value_or(QString()); }
    bool busy() const { return m_busy; }
    // The options offered, in order: "WhatsApp" and "SMS" with a phone, then "Download PDF"
    // and "More...".
    QStringList options() const;

    // Opens on a bill (a BillModel value) and reads its guest's phone.
    Q_INVOKABLE void open(const QVariant& bill);
    Q_INVOKABLE void shareWhatsApp();
    Q_INVOKABLE void shareSms();
    Q_INVOKABLE void downloadPdf();
    Q_INVOKABLE void shareMore();

signals:
    void changed();
    // The popup closes: its operation returned.
    void finished();

private:
    void attach(const ServiceSet* services) override;
    QString shopName() const;
    // Runs a share operation with the options off meanwhile, then closes.
    void runBusy(QCoro::Task<> operation);

    const ServiceSet* m_services = nullptr;
    QPointer<SnackBarMessenger> m_messenger;
    std::optional<BillModel> m_bill;
    std::optional<QString> m_phone;
    bool m_loadingPhone = false;
    bool m_busy = false;
};
