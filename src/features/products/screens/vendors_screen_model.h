#pragma once
#include "core/data/db/snapshot_stream.h"
#include "core/providers/record_list_model.h"
#include "features/products/providers/vendors_provider.h"
#include "features/products/screens/catalogue_page_model.h"
#include "models/vendor_model.h"

#include <QStringList>
#include <QtQml/qqmlregistration.h>

// One vendor as its card and its detail sheet show it.
struct VendorRow
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString initial MEMBER initial)
    Q_PROPERTY(QString subtitle MEMBER subtitle)
    Q_PROPERTY(QString amountText MEMBER amountText)
    Q_PROPERTY(int owing MEMBER owing)
    Q_PROPERTY(QString caption MEMBER caption)
    Q_PROPERTY(QString detailCaption MEMBER detailCaption)
    Q_PROPERTY(QString phone MEMBER phone)
    Q_PROPERTY(QString email MEMBER email)
    Q_PROPERTY(QString address MEMBER address)
    Q_PROPERTY(QString gstNumber MEMBER gstNumber)
    Q_PROPERTY(QStringList supplyItems MEMBER supplyItems)
    Q_PROPERTY(QString addedText MEMBER addedText)
public:
    QString id;
    QString name;
    QString initial;      // the name's first character in upper case, "?" for none
    QString subtitle;     // "98765 | Rice, Oil", "No phone | General"
    QString amountText;   // "₹600": the balance without its sign, whole rupees
    int owing = 0;        // 1: the store owes them, -1: they owe the store, 0: settled
    QString caption;      // under the list's amount: "you owe", "they owe" or nothing
    QString detailCaption;   // under the sheet's amount: the same, or "settled"
    QString phone;
    QString email;
    QString address;
    QString gstNumber;
    QStringList supplyItems;
    QString addedText;    // "Added 5/3/2025"

    static VendorRow of(const VendorModel& vendor);
    friend bool operator==(const VendorRow&, const VendorRow&) = default;
};

Q_DECLARE_METATYPE(VendorRow)

// One purchase or payment as the detail sheet's tabs show it.
struct SettlementRow
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(bool purchase MEMBER purchase)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString amountText MEMBER amountText)
    Q_PROPERTY(QString rupees MEMBER rupees)
    Q_PROPERTY(QString subtitle MEMBER subtitle)
public:
    QString id;
    bool purchase = false;
    QString title;        // "Purchase" or "Payment"
    QString amountText;   // "+₹1000" or "-₹400"
    QString rupees;       // "₹1000"
    QString subtitle;     // "5/3/2025 | INV-7"

    // An entry as the history stream hands it on.
    static SettlementRow of(const QVariantMap& entry);
    friend bool operator==(const SettlementRow&, const SettlementRow&) = default;
};

Q_DECLARE_METATYPE(SettlementRow)

// "/vendors": the vendors with their balances, the add sheet, and one vendor's detail sheet
// with its purchases and payments, its history and its contact details.
class VendorsScreenModel : public CataloguePageModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RecordListModel* vendors READ vendors CONSTANT)
    Q_PROPERTY(QString notice READ notice NOTIFY statusChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY runningActionsChanged)
    Q_PROPERTY(QString addError READ addError NOTIFY addChanged)
    Q_PROPERTY(QVariant selected READ selectedVariant NOTIFY selectedChanged)
    Q_PROPERTY(RecordListModel* history READ history CONSTANT)
    Q_PROPERTY(RecordListModel* purchases READ purchases CONSTANT)
    Q_PROPERTY(bool historyLoading READ historyLoading NOTIFY historyChanged)
    Q_PROPERTY(QString historyError READ historyError NOTIFY historyChanged)
    Q_PROPERTY(bool recording READ recording NOTIFY runningActionsChanged)
public:
    // The writes the page's buttons start, named as its ActionButtons name them.
    static inline const QString addAction = QStringLiteral("addVendor");
    static inline const QString recordAction = QStringLiteral("record");
    static inline const QString deleteAction = QStringLiteral("deleteVendor");

    explicit VendorsScreenModel(QObject* parent = nullptr);
    explicit VendorsScreenModel(const ServiceSet& services, QObject* parent = nullptr);
    ~VendorsScreenModel() override;

    RecordListModel* vendors() { return &m_rows; }
    const QList<VendorRow>& shownVendors() const { return m_rows.records(); }
    // "Error: " and the error, or "No vendors yet"; else empty.
    QString notice() const;

    // The add sheet's checks: the message under the field, or empty when it passes.
    Q_INVOKABLE static QString nameError(const QString& name);
    Q_INVOKABLE static QString emailError(const QString& email);
    Q_INVOKABLE bool mayAdd();
    bool saving() const { return isRunning(addAction); }
    QString addError() const { return m_addError; }
    // "Add Vendor", once the fields passed their checks: the chips, then the item still typed.
    // `vendorAdded` closes the sheet; a failure sets addError and keeps the sheet.
    Q_INVOKABLE void addVendor(const QString& name, const QString& phone, const QString& email,
                               const QString& address, const QStringList& supplyItems, const QString& typedItem);
    Q_INVOKABLE void clearAddError();

    // The detail sheet shows the vendor as listed when it opened, its history live.
    Q_INVOKABLE void openVendor(const QString& id);
    Q_INVOKABLE void closeVendor();
    QVariant selectedVariant() const { return m_selected ? QVariant::fromValue(*m_selected) : QVariant(); }
    const std::optional<VendorRow>& selected() const { return m_selected; }
    RecordListModel* history() { return &m_history; }
    RecordListModel* purchases() { return &m_purchases; }
    const QList<SettlementRow>& shownHistory() const { return m_history.records(); }
    const QList<SettlementRow>& shownPurchases() const { return m_purchases.records(); }
    bool historyLoading() const { return m_historyLoading; }
    QString historyError() const { return m_historyError; }

    Q_INVOKABLE bool mayRecord();
    Q_INVOKABLE static QString purchaseHint(const QString& name);
    Q_INVOKABLE static QString paymentHint(const QString& name);
    bool recording() const { return isRunning(recordAction); }
    // "Record" / "Pay": nothing for an amount that is no figure above 0, or while one runs;
    // `recorded` closes the dialog once the store has it. A failure shows in red.
    Q_INVOKABLE void recordPurchase(const QString& amountText, const QString& note);
    Q_INVOKABLE void recordPayment(const QString& amountText, const QString& note);

    Q_INVOKABLE static QString deleteQuestion(const QString& name);
    // Deletes the open vendor; `vendorDeleted` closes its sheet.
    Q_INVOKABLE void deleteSelected();

signals:
    void addChanged();
    void vendorAdded();
    void selectedChanged();
    void historyChanged();
    void recorded();
    void vendorDeleted();

private:
    void attach(const ServiceSet* services) override;
    void showVendors();
    void record(bool purchase, const QString& amountText, const QString& note);
    void showHistory(const QList<QVariantMap>& entries);

    ProviderHandle<VendorsProvider> m_list;
    RecordList<VendorRow> m_rows;
    QString m_addError;
    std::optional<VendorRow> m_selected;
    StreamSubscription m_historyStream;
    RecordList<SettlementRow> m_history;
    RecordList<SettlementRow> m_purchases;
    bool m_historyLoading = false;
    QString m_historyError;
};
