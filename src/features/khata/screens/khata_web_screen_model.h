#pragma once
#include "core/providers/record_list_model.h"
#include "features/khata/providers/customers_provider.h"
#include "features/khata/providers/khata_stats.h"
#include "features/khata/screens/ledger_rows.h"
#include "features/permissions/widgets/rights_page_model.h"

#include <QStringList>
#include <QtQml/qqmlregistration.h>

// "/khata": the store's credit customers with what they owe, in the chosen order and filtered
// by the search, the three figures above them and the report. The status is the list's:
// loading, failed ("Error loading data"), empty (nobody, or nobody found) or ready. The
// selection is the wide page's: the panel beside the list shows it.
class KhataWebScreenModel : public RightsPageModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RecordListModel* customers READ customers CONSTANT)
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)
    Q_PROPERTY(int sortIndex READ sortIndex WRITE setSortIndex NOTIFY sortChanged)
    Q_PROPERTY(QString selectedId READ selectedId WRITE setSelectedId NOTIFY selectedChanged)
    Q_PROPERTY(bool statsShown READ statsShown NOTIFY statsChanged)
    Q_PROPERTY(bool statsFailed READ statsFailed NOTIFY statsChanged)
    Q_PROPERTY(QString outstandingText READ outstandingText NOTIFY statsChanged)
    Q_PROPERTY(QString withDueText READ withDueText NOTIFY statsChanged)
    Q_PROPERTY(QString collectedText READ collectedText NOTIFY statsChanged)
    Q_PROPERTY(QString customerCountText READ customerCountText NOTIFY statsChanged)
public:
    static inline const QString route = QStringLiteral("/khata");
    static inline const QString listFailed = QStringLiteral("Error loading data");

    explicit KhataWebScreenModel(QObject* parent = nullptr);
    explicit KhataWebScreenModel(const ServiceSet& services, QObject* parent = nullptr);
    ~KhataWebScreenModel() override;

    RecordListModel* customers() { return &m_rows; }
    const QList<CustomerRow>& shownRows() const { return m_rows.records(); }
    QString search() const { return m_search; }
    // Kept in lower case.
    void setSearch(const QString& text);
    int sortIndex() const;
    void setSortIndex(int index);
    QString selectedId() const { return m_selectedId; }
    void setSelectedId(const QString& id);

    bool statsShown() const;
    // The customer list or the day's payments could not be read: each card's figure is then
    // the list's error text, never a zero.
    bool statsFailed() const;
    QString outstandingText() const;
    QString withDueText() const;
    QString collectedText() const;
    QString customerCountText() const;

    // The drop-down's entries, in the order of the options.
    Q_INVOKABLE static QStringList sortLabels(bool compact);
    // The customer of a row as a CustomerModel, for the sheets; undefined when it is not listed.
    Q_INVOKABLE QVariant customerOf(const QString& id) const;
    // The add sheet is asked for when the create right holds; the denial is said otherwise.
    Q_INVOKABLE void addCustomer();
    // The report through the share sheet (or the clipboard); nothing before the list and the
    // figures are there.
    Q_INVOKABLE void downloadReport();
    // The report's text now; empty while the list or the figures are missing.
    QString reportText() const;

signals:
    void searchChanged();
    void sortChanged();
    void selectedChanged();
    void statsChanged();
    void addSheetRequested();

private:
    void attach(const ServiceSet* services) override;
    void showCustomers();

    RecordList<CustomerRow> m_rows;
    ProviderHandle<SortedCustomersProvider> m_sorted;
    ProviderHandle<CustomerSortProvider> m_sort;
    ProviderHandle<KhataStatsProvider> m_stats;
    ProviderHandle<CustomersSyncStatusProvider> m_unsent;
    QString m_search;
    QString m_selectedId;
};
