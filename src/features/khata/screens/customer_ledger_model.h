#pragma once
#include "core/providers/record_list_model.h"
#include "features/khata/providers/customers_provider.h"
#include "features/khata/screens/ledger_rows.h"
#include "features/permissions/widgets/rights_page_model.h"

#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <optional>

class SnackBarHost;

// One credit customer's ledger, as its page ("/customer/:id") and the ledger's side panel show
// it: the customer, its entries newest first, the rights on "/khata" and what the two surfaces
// do with them: the sheets (each right read again when asked), the delete, the reminder over
// WhatsApp, the call and the payment link. The status is the customer's: loading, failed,
// empty (not found) or ready.
class CustomerLedgerModel : public RightsPageModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString customerId READ customerId WRITE setCustomerId NOTIFY customerChanged)
    Q_PROPERTY(QVariant customer READ customerValue NOTIFY customerChanged)
    Q_PROPERTY(QString name READ name NOTIFY customerChanged)
    Q_PROPERTY(QString initials READ initials NOTIFY customerChanged)
    Q_PROPERTY(QString letter READ letter NOTIFY customerChanged)
    Q_PROPERTY(int avatarIndex READ avatarIndex NOTIFY customerChanged)
    Q_PROPERTY(QString phoneText READ phoneText NOTIFY customerChanged)
    Q_PROPERTY(QString phoneShortText READ phoneShortText NOTIFY customerChanged)
    Q_PROPERTY(QString address READ address NOTIFY customerChanged)
    Q_PROPERTY(bool owes READ owes NOTIFY customerChanged)
    Q_PROPERTY(QString dueText READ dueText NOTIFY customerChanged)
    Q_PROPERTY(QString deleteQuestion READ deleteQuestion NOTIFY customerChanged)
    Q_PROPERTY(RecordListModel* entries READ entries CONSTANT)
    Q_PROPERTY(RecordListModel* firstEntries READ firstEntries CONSTANT)
    Q_PROPERTY(EntriesState entriesState READ entriesState NOTIFY entriesChanged)
    Q_PROPERTY(QString moreText READ moreText NOTIFY entriesChanged)
    Q_PROPERTY(bool canLoadMore READ canLoadMore NOTIFY entriesChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY runningActionsChanged)
    // Where the panel's messages go: its page's snack bar; none on the customer's own page.
    Q_PROPERTY(SnackBarHost* messenger READ messenger WRITE setMessenger NOTIFY messengerChanged)
public:
    enum class EntriesState { Loading, Failed, Ready };
    Q_ENUM(EntriesState)

    static inline const QString route = QStringLiteral("/khata");
    // The wide page lays out at most this many entries.
    static constexpr qsizetype firstShown = 50;
    // Entries are read in pages of this many as the lists scroll.
    static constexpr int pageSize = 100;
    static inline const QString deleted = QStringLiteral("Customer deleted successfully");
    static inline const QString noWhatsApp = QStringLiteral("Could not open WhatsApp");
    static inline const QString creatingLink = QStringLiteral("Creating payment link...");
    static inline const QString linkFailed = QStringLiteral("Failed to create payment link");
    static inline const QString deleteAction = QStringLiteral("deleteCustomer");
    static inline const QString linkAction = QStringLiteral("paymentLink");

    explicit CustomerLedgerModel(QObject* parent = nullptr);
    CustomerLedgerModel(const ServiceSet& services, const QString& customerId, QObject* parent = nullptr);
    ~CustomerLedgerModel() override;

    SnackBarHost* messenger() const { return m_messenger; }
    void setMessenger(SnackBarHost* messenger);
    QString customerId() const { return m_customerId; }
    void setCustomerId(const QString& id);
    std::optional<CustomerModel> shown() const;
    QVariant customerValue() const;

    QString name() const;
    QString initials() const;
    // The first character of the name in upper case; empty without a name.
    QString letter() const;
    int avatarIndex() const;
    QString phoneText() const;
    QString phoneShortText() const;
    QString address() const;
    bool owes() const;
    // LedgerTexts::balanceText of the balance.
    QString dueText() const;
    QString deleteQuestion() const;

    RecordListModel* entries() { return &m_entries; }
    RecordListModel* firstEntries() { return &m_firstEntries; }
    const QList<EntryRow>& entryRows() const { return m_entries.records(); }
    EntriesState entriesState() const;
    // "3 more transactions not shown" beyond the first 50, every entry counted; empty otherwise.
    QString moreText() const;
    // The last page read was full: more entries may lie beyond it.
    bool canLoadMore() const;
    // Reads the next page of entries as well.
    Q_INVOKABLE void loadMore();
    bool busy() const { return !runningActions().isEmpty(); }

    // Each asks for its sheet or dialog when its right holds now, and says the denial otherwise.
    Q_INVOKABLE void giveCredit();
    Q_INVOKABLE void receivePayment();
    Q_INVOKABLE void edit();
    Q_INVOKABLE void askDelete();
    // Removes the customer and its entries; deletedCustomer() follows success.
    Q_INVOKABLE void deleteCustomer();

    // The reminder as the page sends it: through the WhatsApp program where one opens its
    // links, else through the click-to-chat page; "Could not open WhatsApp" when neither opens.
    Q_INVOKABLE void sendReminder();
    // The panel's chat: the click-to-chat page, with the reminder only while something is owed.
    Q_INVOKABLE void openWhatsApp();
    // The dialler with the stored phone; the panel puts "+91" in front.
    Q_INVOKABLE void call(bool withCountryCode);
    // A link to pay the balance, sent over WhatsApp, else through the share sheet.
    Q_INVOKABLE void sendPaymentLink();
    // The reminder's text now.
    QString reminderText() const;

signals:
    void customerChanged();
    void messengerChanged();
    void entriesChanged();
    // "credit", "payment", "edit" or "delete".
    void sheetRequested(const QString& kind);
    void deletedCustomer();

private:
    void attach(const ServiceSet* services) override;
    void watchCustomer();
    void followCustomer();
    void watchEntries();
    void followEntries();
    void request(PermissionAction action, const QString& kind);
    void openChat(QList<QUrl> addresses);
    void shareLink(const QString& link, const CustomerModel& customer, const QString& shop);
    QString shopName() const;

    QString m_customerId;
    SnackBarHost* m_shellSnackBar = nullptr;
    QPointer<SnackBarHost> m_messenger;
    ProviderHandle<CustomerProvider> m_customer;
    ProviderHandle<CustomerTransactionsProvider> m_transactions;
    ProviderHandle<CustomerEntryCountProvider> m_count;
    int m_limit = pageSize;
    RecordList<EntryRow> m_entries;
    RecordList<EntryRow> m_firstEntries;
};
