#pragma once
#include "core/data/paginated_bills_provider.h"
#include "core/providers/record_list_model.h"
#include "features/billing/models/bill_history_pages.h"
#include "features/billing/models/bill_history_rows.h"
#include "features/billing/providers/bill_history_providers.h"
#include "features/billing/providers/bills_filter_provider.h"
#include "features/billing/services/bill_csv_service.h"
#include "features/permissions/widgets/rights_page_model.h"

#include <QDateTime>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// "/bills": the store's bills and expenses in one list of ten records a page, with its search,
// days, payment and record-type filters. Without a filter (and outside a demo) it pages through
// the store's bills 50 at a time and counts them with one aggregate query; with one it narrows
// the complete lists. Rows carry the sync dot of a record the cloud has not acknowledged.
class BillsHistoryScreenModel : public RightsPageModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RecordListModel* records READ records CONSTANT)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY shownChanged)
    Q_PROPERTY(QString emptyIcon READ emptyIcon NOTIFY shownChanged)
    Q_PROPERTY(bool paged READ paged NOTIFY shownChanged)
    Q_PROPERTY(int page READ page NOTIFY shownChanged)
    Q_PROPERTY(int totalPages READ totalPages NOTIFY shownChanged)
    Q_PROPERTY(QVariantList pageButtons READ pageButtons NOTIFY shownChanged)
    Q_PROPERTY(QString footerText READ footerText NOTIFY shownChanged)
    Q_PROPERTY(QString phoneFooterText READ phoneFooterText NOTIFY shownChanged)
    Q_PROPERTY(QString csvImportedText READ csvImportedText NOTIFY shownChanged)
    Q_PROPERTY(bool canPrevious READ canPrevious NOTIFY shownChanged)
    Q_PROPERTY(bool canNext READ canNext NOTIFY shownChanged)
    Q_PROPERTY(QString searchQuery READ searchQuery NOTIFY shownChanged)
    Q_PROPERTY(bool hasDateRange READ hasDateRange NOTIFY shownChanged)
    Q_PROPERTY(QString dateRangeText READ dateRangeText NOTIFY shownChanged)
    Q_PROPERTY(QString dateChipText READ dateChipText NOTIFY shownChanged)
    Q_PROPERTY(QDateTime rangeStart READ rangeStart NOTIFY shownChanged)
    Q_PROPERTY(QDateTime rangeEnd READ rangeEnd NOTIFY shownChanged)
    Q_PROPERTY(int recordTypeIndex READ recordTypeIndex NOTIFY shownChanged)
    Q_PROPERTY(QString recordTypeLabel READ recordTypeLabel NOTIFY shownChanged)
    Q_PROPERTY(bool canImport READ canImport NOTIFY rightsChanged)
    Q_PROPERTY(bool canAddExpense READ canCreate NOTIFY rightsChanged)
    Q_PROPERTY(bool importing READ importing NOTIFY importChanged)
    Q_PROPERTY(bool uploading READ uploading NOTIFY importChanged)
    Q_PROPERTY(double importFraction READ importFraction NOTIFY importChanged)
    Q_PROPERTY(QString importProgressText READ importProgressText NOTIFY importChanged)
    Q_PROPERTY(QString importPercentText READ importPercentText NOTIFY importChanged)
    Q_PROPERTY(QString headerDate READ headerDate CONSTANT)
    Q_PROPERTY(QString headerTime READ headerTime CONSTANT)
public:
    static inline const QString ownRoute = QStringLiteral("/bills");
    static inline const QString printReportAction = QStringLiteral("printReport");

    explicit BillsHistoryScreenModel(QObject* parent = nullptr);
    explicit BillsHistoryScreenModel(const ServiceSet& services, QObject* parent = nullptr);
    ~BillsHistoryScreenModel() override;

    RecordListModel* records() { return &m_rows; }
    const QList<HistoryRecordRow>& shownRecords() const { return m_rows.records(); }
    QString emptyText() const;
    QString emptyIcon() const;
    bool paged() const { return m_paged; }
    int page() const { return m_pages.page; }
    int totalPages() const { return m_pages.totalPages(); }
    const BillHistoryPages& pages() const { return m_pages; }
    QVariantList pageButtons() const;
    QString footerText() const { return m_pages.footer(); }
    QString phoneFooterText() const { return m_pages.phoneFooter(); }
    // "CSV imported: " and the count of imported bills, once that count is known.
    QString csvImportedText() const;
    bool canPrevious() const { return m_pages.page > 1; }
    bool canNext() const { return m_pages.page < m_pages.totalPages(); }
    QString searchQuery() const { return filter().searchQuery; }
    bool hasDateRange() const { return filter().dateRange.has_value(); }
    // "Date Range" and the phone chip's "Date", or the chosen days as "Mar 03 - Mar 05".
    QString dateRangeText() const;
    QString dateChipText() const;
    QDateTime rangeStart() const;
    QDateTime rangeEnd() const;
    int recordTypeIndex() const { return int(filter().recordType); }
    // "All", "Bills" or "Expenses".
    QString recordTypeLabel() const;
    // The create right on "/billing", which an import needs.
    bool canImport() const;
    QString headerDate() const { return m_headerDate; }
    QString headerTime() const { return m_headerTime; }

    // Filter changes; each takes the list back to its first page.
    Q_INVOKABLE void setSearchQuery(const QString& text);
    Q_INVOKABLE void pickDateRange(const QDateTime& first, const QDateTime& last);
    Q_INVOKABLE void clearDateRange();
    Q_INVOKABLE void setRecordType(int index);
    // The page controls: a page past what is loaded asks the store for the next 50 bills.
    Q_INVOKABLE void goToPage(int page);
    Q_INVOKABLE void previousPage() { goToPage(m_pages.page - 1); }
    Q_INVOKABLE void nextPage() { goToPage(m_pages.page + 1); }

    // "Import CSV": picks a file, parses it and imports its sales, with the progress shown
    // while the bills go out and one message at the end; the counts are read again after.
    Q_INVOKABLE void importCsv();
    bool importing() const { return m_importing; }
    // The parsed bills are going out: the progress dialog shows.
    bool uploading() const { return m_importing && m_importTotal > 0; }
    double importFraction() const { return m_importTotal > 0 ? double(m_importDone) / double(m_importTotal) : 0; }
    // "2000 of 4500 bills imported", "44% complete"
    QString importProgressText() const;
    QString importPercentText() const;
    // The closing message: the bills imported, the rows skipped, then the failure of the
    // upload when there is one and the first three row errors, joined with ". ".
    static QString importResultText(qsizetype imported, int skipped, const QStringList& rowErrors,
                                    const QString& failure = {});

    // The bill of a row on the page, for its details, share popup and print.
    Q_INVOKABLE QVariant bill(const QString& id) const;
    Q_INVOKABLE QVariant details(const QString& id) const;
    // "Print": the bill's receipt with the device's printer settings, not waited for.
    Q_INVOKABLE void printBill(const QString& id);
    // "Print Report": every record the filters list (while paged, the bills loaded so far),
    // not only this page's, as a PDF list in the print dialog.
    Q_INVOKABLE void printReport();
    QList<HistoryRecordRow> reportRows() const;
    // What a list of `count` records holds: "Bills | Mar 03 - Mar 05 | Search \"tea\" | 12 records".
    QString reportSubtitle(qsizetype count) const;

signals:
    void shownChanged();
    void importChanged();

private:
    void attach(const ServiceSet* services) override;
    const BillsFilter& filter() const;
    // Follows the loader and the count while paged, the filtered list otherwise.
    void followSources();
    void show();
    const BillModel* findBill(const QString& id) const;
    void startImport(const BillCsvImportResult& parsed);
    void importEnded(qsizetype imported, const BillCsvImportResult& parsed, const QString& failure);

    ProviderHandle<BillsFilterProvider> m_filter;
    ProviderHandle<PaginatedBillsProvider> m_pagedBills;
    ProviderHandle<BillsCountProvider> m_billsCount;
    ProviderHandle<FilteredBillsProvider> m_filteredBills;
    ProviderHandle<FilteredExpensesProvider> m_expenses;
    ProviderHandle<BillsSyncStatusProvider> m_billsPending;
    ProviderHandle<ExpensesSyncStatusProvider> m_expensesPending;
    ProviderHandle<ImportedCsvBillsCountProvider> m_importedCount;
    ProviderHandle<RoutePermissionProvider> m_billingRights;
    bool m_paged = false;
    BillHistoryPages m_pages;
    // The bills of the current view, to hand a row's bill to its dialogs.
    QList<BillModel> m_bills;
    // The bills the list was made of, for the report.
    QList<BillModel> m_listedBills;
    RecordList<HistoryRecordRow> m_rows;
    bool m_importing = false;
    qsizetype m_importDone = 0;
    qsizetype m_importTotal = 0;
    QString m_headerDate;
    QString m_headerTime;
};
