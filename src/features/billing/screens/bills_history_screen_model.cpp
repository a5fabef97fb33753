/*
 * Lists bills and expenses as one paged history under the shared filter, and prints, reports and
 * imports from it. A filter change first runs followSources, which picks the bills' source, then
 * show, which merges the records, cuts out the current page and sets the status; a change in any
 * watched source runs show alone. User actions only change the filter and let that path redraw the
 * list. Single-bill lookups see the bills of the current page, the report all records listed so
 * far. An import runs from importCsv through startImport to importEnded, with m_importing barring
 * a second one.
 */
#include "features/billing/screens/bills_history_screen_model.h"

#include "core/data/app_database.h"
#include "core/modules/service_set.h"
#include "core/providers/provider_scope.h"
#include "core/utils/clock.h"
#include "features/auth/providers/active_store_profile_provider.h"
#include "features/billing/services/bill_share_service.h"
#include "features/billing/services/billing_service.h"
#include "features/billing/services/till_receipts.h"
#include "features/settings/providers/printer_provider.h"

#include <QLocale>
#include <QPointer>
#include <cmath>
#include <algorithm>

namespace {

// A fixed locale keeps month names and AM/PM in English whatever the system's language.
const QLocale historyEnglish(QLocale::English, QLocale::UnitedStates);
// A second route besides the page's own: its create right decides whether bills may be imported.
const QString billingRoute = QStringLiteral("/billing");

// 5 March gives "Mar 05"; the year is left out.
QString dayText(const QDateTime& day)
{
    return historyEnglish.toString(day.date(), QStringLiteral("MMM dd"));
}

// One record of the merged list: a bill or an expense, by its place in its own list.
struct MergedRecord
{
    // Exactly one of the two pointers is set; createdAt() relies on it. They point into the lists
    // given to mergedRecords and own nothing, so those lists must outlive the records and stay
    // unchanged meanwhile.
    const BillModel* bill = nullptr;
    const ExpenseModel* expense = nullptr;
    Timestamp createdAt() const { return bill ? bill->createdAt : expense->createdAt; }
};

// The records of the kind shown, newest first when both kinds are.
QList<MergedRecord> mergedRecords(const QList<BillModel>& bills, const QList<ExpenseModel>& expenses, RecordType type)
{
    QList<MergedRecord> merged;
    if (type != RecordType::expenses) {
        for (const BillModel& b : bills)
            merged.append({&b, nullptr});
    }
    if (type != RecordType::bills) {
        for (const ExpenseModel& e : expenses)
            merged.append({nullptr, &e});
    }
    // A single kind keeps the order of its source. With both, the comparison is turned round to
    // put the newest first, and the stable sort leaves a bill before an expense of the same time,
    // because bills were appended first.
    if (type == RecordType::all)
        std::stable_sort(merged.begin(), merged.end(),
                         [](const MergedRecord& a, const MergedRecord& b) { return b.createdAt() < a.createdAt(); });
    return merged;
}

}  // namespace

BillsHistoryScreenModel::BillsHistoryScreenModel(QObject* parent) : RightsPageModel(ownRoute, parent) {}

BillsHistoryScreenModel::BillsHistoryScreenModel(const ServiceSet& services, QObject* parent)
    : BillsHistoryScreenModel(parent)
{
    attachTo(&services);
}

BillsHistoryScreenModel::~BillsHistoryScreenModel() = default;

void BillsHistoryScreenModel::attach(const ServiceSet* services)
{
    if (!services) {
        setStatus(Status::Failed, QStringLiteral("No app services"));
        return;
    }
    followRights(*services);
    // The header's date and time are taken once, on attaching, and do not advance while the page
    // is open.
    const QDateTime now = services->get<Clock>().now().toDateTime().toLocalTime();
    m_headerDate = historyEnglish.toString(now, QStringLiteral("MMM dd, yyyy"));
    m_headerTime = historyEnglish.toString(now, QStringLiteral("hh:mm AP"));
    ProviderScope& scope = services->get<ProviderScope>();
    m_filter = scope.watch<BillsFilterProvider>();
    m_expenses = scope.watch<FilteredExpensesProvider>();
    m_billsPending = scope.watch<BillsSyncStatusProvider>();
    m_expensesPending = scope.watch<ExpensesSyncStatusProvider>();
    m_importedCount = scope.watch<ImportedCsvBillsCountProvider>();
    m_billingRights = scope.watch<RoutePermissionProvider>(billingRoute);
    // canImport depends on this second set of rights, so its changes are announced like those of
    // the page's own; the emit below covers the value already there.
    connect(m_billingRights.get(), &ProviderBase::changed, this, &RightsPageModel::rightsChanged);
    emit rightsChanged();
    // The order matters: show reads the handle that belongs to m_paged, and followSources is what
    // sets both.
    connect(m_filter.get(), &ProviderBase::changed, this, [this] {
        followSources();
        show();
    });
    for (ProviderBase* source : std::initializer_list<ProviderBase*>{m_expenses.get(), m_billsPending.get(),
                                                                    m_expensesPending.get(), m_importedCount.get()})
        connect(source, &ProviderBase::changed, this, &BillsHistoryScreenModel::show);
    followSources();
    show();
}

const BillsFilter& BillsHistoryScreenModel::filter() const
{
    // Stands in before attach; being static, it can be returned by reference.
    static const BillsFilter none;
    return m_filter ? m_filter->value() : none;
}

void BillsHistoryScreenModel::followSources()
{
    const BillsFilter& current = filter();
    const bool demo = services()->get<AppDatabase>().isDemo();
    // Only the unfiltered history is paged from the store; a search, a date range, a payment
    // method or demo data uses the filtered list. The record type plays no part, so switching
    // between bills and expenses keeps the pages loaded.
    m_paged = !demo && current.searchQuery.isEmpty() && !current.dateRange && !current.paymentMethod;
    ProviderScope& scope = services()->get<ProviderScope>();
    // Sources are swapped only when the mode really changes. A mere page or record type change
    // finds its handle set and passes both branches, so nothing is watched or connected twice and
    // the loaded pages stay.
    if (m_paged && !m_pagedBills) {
        m_filteredBills = {};
        m_pagedBills = scope.watch<PaginatedBillsProvider>();
        m_billsCount = scope.watch<BillsCountProvider>();
        connect(m_pagedBills.get(), &ProviderBase::changed, this, &BillsHistoryScreenModel::show);
        connect(m_billsCount.get(), &ProviderBase::changed, this, &BillsHistoryScreenModel::show);
    } else if (!m_paged && !m_filteredBills) {
        // Leaving paged mode drops the loaded pages: coming back starts from the first.
        m_pagedBills = {};
        m_billsCount = {};
        m_filteredBills = scope.watch<FilteredBillsProvider>();
        connect(m_filteredBills.get(), &ProviderBase::changed, this, &BillsHistoryScreenModel::show);
    }
}

// Rebuilds the rows, page numbers and status from the current values of all sources, keeping
// nothing from the last pass. Loading comes before failure, failure before the list, and each of
// these outcomes ends with shownChanged().
void BillsHistoryScreenModel::show()
{
    if (!m_filter)
        return;
    const BillsFilter& current = filter();
    // The bills' source: loading, its error, or its list.
    bool billsLoading = false;
    QString billsError;
    QList<BillModel> bills;
    std::optional<qint64> billCount;
    if (m_paged) {
        const PaginatedState<BillModel>& state = m_pagedBills->value();
        billsLoading = state.isLoading;
        if (state.error)
            billsError = *state.error;
        bills = state.items;
        // A count that is loading or failed is left unset; the total then falls back to the number
        // of records at hand.
        if (m_billsCount->hasValue() && !m_billsCount->isLoading() && !m_billsCount->hasError())
            billCount = m_billsCount->value();
    } else {
        // A reload that still has its old value does not count as loading, so the list stays on
        // screen while it is refreshed.
        billsLoading = m_filteredBills->isLoading() && !m_filteredBills->hasValue();
        if (m_filteredBills->hasError())
            billsError = m_filteredBills->errorText();
        bills = m_filteredBills->value();
    }
    const bool expensesLoading = m_expenses->isLoading() && !m_expenses->hasValue();

    // Cleared before the early returns below, so that while loading or after a failure no bill can
    // be found by id.
    m_bills.clear();
    m_listedBills.clear();
    QList<HistoryRecordRow> rows;
    // Both sources are needed whatever record type is shown. The filter's page number is kept, so
    // the same page returns once loading ends.
    if (billsLoading || expensesLoading) {
        m_pages = {0, 0, current.page};
        m_rows.setRecords(rows);
        setStatus(Status::Loading);
        emit shownChanged();
        return;
    }
    // When both sources have failed, the bills' error is the one shown.
    const QString failure = !billsError.isEmpty() ? billsError : (m_expenses->hasError() ? m_expenses->errorText() : QString());
    if (!failure.isEmpty()) {
        m_pages = {0, 0, current.page};
        m_rows.setRecords(rows);
        setStatus(Status::Failed, QStringLiteral("Error: ") + failure);
        emit shownChanged();
        return;
    }

    const QList<ExpenseModel>& expenses = m_expenses->value();
    // The merged records point into this member, so it must not change until the loop below is
    // done. It also keeps the whole list for reportRows, while m_bills holds only the current
    // page.
    m_listedBills = bills;
    const QList<MergedRecord> merged = mergedRecords(m_listedBills, expenses, current.recordType);

    // The total follows the records listed: the store's bill count stands for the bills while
    // paged, the expenses count as listed.
    qint64 total = merged.size();
    // With 20 bills loaded out of 57 in the store and 4 expenses, "All" merges 24 records but
    // counts 57 + 4 = 61, so pages not yet loaded are counted too. Expenses alone keep the merged
    // size.
    if (m_paged && billCount) {
        if (current.recordType == RecordType::bills)
            total = *billCount;
        else if (current.recordType == RecordType::all)
            total = *billCount + expenses.size();
    }
    m_pages = {merged.size(), total, current.page};

    const QMap<QString, bool>& pendingBills = m_billsPending->value();
    const QMap<QString, bool>& pendingExpenses = m_expensesPending->value();
    // The indexes run over the merged list, so the page's end must stay within the loaded records
    // and not follow the larger total.
    for (qsizetype i = m_pages.firstIndex(); i < m_pages.endIndex(); ++i) {
        const MergedRecord& record = merged.at(i);
        if (record.bill) {
            m_bills.append(*record.bill);
            // Being in the map is what marks a record as pending; the bool stored with it is not
            // read.
            rows.append(HistoryRecordRow::of(*record.bill, pendingBills.contains(record.bill->id)));
        } else {
            rows.append(HistoryRecordRow::of(*record.expense, pendingExpenses.contains(record.expense->id)));
        }
    }
    m_rows.setRecords(rows);
    // Judged by all merged records, not by this page's rows: a page without rows is still Ready
    // when other records exist.
    setStatus(merged.isEmpty() ? Status::Empty : Status::Ready);
    emit shownChanged();
}

QString BillsHistoryScreenModel::emptyText() const
{
    switch (filter().recordType) {
    case RecordType::bills:
        return QStringLiteral("No bills found");
    case RecordType::expenses:
        return QStringLiteral("No expenses found");
    case RecordType::all:
        break;
    }
    return QStringLiteral("No records found");
}

QString BillsHistoryScreenModel::emptyIcon() const
{
    switch (filter().recordType) {
    case RecordType::bills:
        return QStringLiteral("receipt");
    case RecordType::expenses:
        return QStringLiteral("money_off");
    case RecordType::all:
        break;
    }
    return QStringLiteral("inbox");
}

QVariantList BillsHistoryScreenModel::pageButtons() const
{
    QVariantList buttons;
    for (const int n : m_pages.window())
        buttons.append(n);
    return buttons;
}

QString BillsHistoryScreenModel::csvImportedText() const
{
    // Gives no text rather than an old number while the count is being refreshed, as happens after
    // an import.
    if (!m_importedCount || !m_importedCount->hasValue() || m_importedCount->isLoading() || m_importedCount->hasError())
        return {};
    return QStringLiteral("CSV imported: ") + QString::number(m_importedCount->value());
}

QString BillsHistoryScreenModel::dateRangeText() const
{
    const std::optional<DateRange>& range = filter().dateRange;
    return range ? dayText(range->start) + QStringLiteral(" - ") + dayText(range->end) : QStringLiteral("Date Range");
}

QString BillsHistoryScreenModel::dateChipText() const
{
    return filter().dateRange ? dateRangeText() : QStringLiteral("Date");
}

// An invalid QDateTime stands for no range, here and in rangeEnd.
QDateTime BillsHistoryScreenModel::rangeStart() const
{
    return filter().dateRange ? filter().dateRange->start : QDateTime();
}

QDateTime BillsHistoryScreenModel::rangeEnd() const
{
    return filter().dateRange ? filter().dateRange->end : QDateTime();
}

QString BillsHistoryScreenModel::recordTypeLabel() const
{
    switch (filter().recordType) {
    case RecordType::bills:
        return QStringLiteral("Bills");
    case RecordType::expenses:
        return QStringLiteral("Expenses");
    case RecordType::all:
        break;
    }
    return QStringLiteral("All");
}

bool BillsHistoryScreenModel::canImport() const
{
    return m_billingRights && m_billingRights->value().canCreate;
}

void BillsHistoryScreenModel::setSearchQuery(const QString& text)
{
    // Setting the same text again stops here, so it causes no filter change and no rebuilding of
    // the list.
    if (!m_filter || text == filter().searchQuery)
        return;
    BillsFilter::Changes changes;
    changes.searchQuery = text;
    m_filter->change(changes);
}

void BillsHistoryScreenModel::pickDateRange(const QDateTime& first, const QDateTime& last)
{
    if (!m_filter || !first.isValid() || !last.isValid())
        return;
    BillsFilter::Changes changes;
    changes.dateRange = DateRange::custom(first, last);
    m_filter->change(changes);
}

void BillsHistoryScreenModel::clearDateRange()
{
    if (!m_filter)
        return;
    BillsFilter::Changes changes;
    changes.clearDateRange = true;
    m_filter->change(changes);
}

void BillsHistoryScreenModel::setRecordType(int index)
{
    // The bound takes expenses as the last RecordType; a type added after it would be refused
    // until the bound is moved.
    if (!m_filter || index < 0 || index > int(RecordType::expenses))
        return;
    BillsFilter::Changes changes;
    changes.recordType = RecordType(index);
    m_filter->change(changes);
}

void BillsHistoryScreenModel::goToPage(int wanted)
{
    if (!m_filter || wanted < 1)
        return;
    const int target = m_pages.target(wanted, m_paged);
    // A page beyond the loaded ones asks for more bills first. The filter takes the new page at
    // once, and show runs again when the paged source reports a change.
    if (m_paged && target > m_pages.loadedPages())
        m_pagedBills->loadMore();
    BillsFilter::Changes changes;
    changes.page = target;
    m_filter->change(changes);
}

// Searches only the bills of the page shown. The pointer leads into m_bills and ends with the next
// show, so use it at once and do not keep it; bill and details copy what they need into a
// QVariant.
const BillModel* BillsHistoryScreenModel::findBill(const QString& id) const
{
    for (const BillModel& b : m_bills) {
        if (b.id == id)
            return &b;
    }
    return nullptr;
}

QVariant BillsHistoryScreenModel::bill(const QString& id) const
{
    const BillModel* found = findBill(id);
    return found ? QVariant::fromValue(*found) : QVariant();
}

QVariant BillsHistoryScreenModel::details(const QString& id) const
{
    const BillModel* found = findBill(id);
    return found ? QVariant::fromValue(BillDetails::of(*found)) : QVariant();
}

void BillsHistoryScreenModel::printBill(const QString& id)
{
    const BillModel* found = findBill(id);
    if (!found || !services())
        return;
    ProviderScope& scope = services()->get<ProviderScope>();
    const std::optional<UserModel> profile = scope.kept<ActiveStoreProfileProvider>().value();
    services()->get<const TillReceipts>().print(*found, scope.kept<PrinterProvider>().value(), snackBar(), profile,
                                               PrintHelperReceipts::Retry::once);
}

QString BillsHistoryScreenModel::reportSubtitle(qsizetype count) const
{
    // With bills from 1 to 7 March, the search "tea" and three rows the result is: Bills | Mar 01
    // - Mar 07 | Search "tea" | 3 records. Parts without a filter are left out.
    QStringList parts{recordTypeLabel() == QLatin1String("All") ? QStringLiteral("Bills and expenses") : recordTypeLabel()};
    if (hasDateRange())
        parts << dateRangeText();
    if (!searchQuery().trimmed().isEmpty())
        parts << QStringLiteral("Search \"") + searchQuery().trimmed() + QLatin1Char('"');
    parts << QString::number(count) + (count == 1 ? QStringLiteral(" record") : QStringLiteral(" records"));
    return parts.join(QStringLiteral(" | "));
}

// Merges again from the whole list kept by show, so the report is not limited to the current page;
// in paged mode it covers the bills loaded so far. The pending marks are read afresh.
QList<HistoryRecordRow> BillsHistoryScreenModel::reportRows() const
{
    QList<HistoryRecordRow> rows;
    if (status() != Status::Ready || !m_expenses)
        return rows;
    const QMap<QString, bool>& pendingBills = m_billsPending->value();
    const QMap<QString, bool>& pendingExpenses = m_expensesPending->value();
    for (const MergedRecord& record : mergedRecords(m_listedBills, m_expenses->value(), filter().recordType))
        rows.append(record.bill ? HistoryRecordRow::of(*record.bill, pendingBills.contains(record.bill->id))
                                : HistoryRecordRow::of(*record.expense, pendingExpenses.contains(record.expense->id)));
    return rows;
}

void BillsHistoryScreenModel::printReport()
{
    if (!services())
        return;
    const QString printedAt = historyEnglish.toString(services()->get<Clock>().now().toDateTime(),
                                                      QStringLiteral("MMM dd, yyyy hh:mm AP"));
    const std::optional<UserModel> profile = services()->get<ProviderScope>().kept<ActiveStoreProfileProvider>().value();
    // Rows, subtitle and time are fixed before the run and captured by value, so the report shows
    // the list as it was when printing was asked for, even if the filter changes meanwhile.
    const QList<HistoryRecordRow> rows = reportRows();
    const QString subtitle = reportSubtitle(rows.size());
    const QString shop = profile ? profile->shopName : QString();
    // Nothing on the page waits for the outcome, hence the two empty handlers; the service is
    // given the snack bar instead.
    run(
        printReportAction,
        [this, rows, subtitle, printedAt, shop] {
            return services()->get<BillShareService>().printHistoryReport(rows, subtitle, printedAt, snackBar(), shop);
        },
        [] {}, [](const QString&) {});
}

QString BillsHistoryScreenModel::importProgressText() const
{
    return QString::number(m_importDone) + QStringLiteral(" of ") + QString::number(m_importTotal) +
           QStringLiteral(" bills imported");
}

QString BillsHistoryScreenModel::importPercentText() const
{
    // Cuts instead of rounding: a fraction of 0.667 shows 66%, and 100% appears only when the
    // fraction reaches 1.
    return QString::number(int(importFraction() * 100)) + QStringLiteral("% complete");
}

// Twelve imported, two skipped and one row error "Row 3" give "12 bills imported. 2 rows skipped.
// Row 3". Zero counts are left out. At most three row errors follow, one to a line, and a failure
// comes on top of these three.
QString BillsHistoryScreenModel::importResultText(qsizetype imported, int skipped, const QStringList& rowErrors,
                                                  const QString& failure)
{
    QStringList parts;
    if (imported > 0)
        parts << QString::number(imported) + QStringLiteral(" bills imported");
    if (skipped > 0)
        parts << QString::number(skipped) + QStringLiteral(" rows skipped");
    // A failed upload is never cut off by the row errors after it.
    QStringList errors = rowErrors.mid(0, 3);
    if (!failure.isEmpty())
        errors.prepend(QStringLiteral("Import failed: ") + failure);
    if (!errors.isEmpty())
        parts << errors.join(QLatin1Char('\n'));
    return parts.join(QStringLiteral(". "));
}

void BillsHistoryScreenModel::importCsv()
{
    if (!services() || m_importing)
        return;
    // Set before the file is read, so that a second press meanwhile is ignored. importChanged()
    // waits until there are rows to import or the attempt has ended.
    m_importing = true;
    m_importDone = 0;
    m_importTotal = 0;
    run(services()->get<const BillCsvService>().importBills(), [this](BillCsvImportResult parsed) {
        // No rows means either a cancelled choice, which has no errors, or a file in which nothing
        // could be used, whose errors are shown.
        if (parsed.rows.isEmpty()) {
            m_importing = false;
            emit importChanged();
            // Cancelled: nothing to say.
            if (!parsed.errors.isEmpty())
                importEnded(0, parsed, {});
            return;
        }
        startImport(parsed);
    }, [this](const QString& error) {
        // Reading failed before any bill was imported, so this skips importEnded and its
        // refreshing of the counts.
        m_importing = false;
        emit importChanged();
        say(QStringLiteral("Import failed: ") + error, SnackBarTone::warning);
    });
}

void BillsHistoryScreenModel::startImport(const BillCsvImportResult& parsed)
{
    m_importTotal = parsed.rows.size();
    emit importChanged();
    // The progress callback is handed to the service and may be called after the page is gone; the
    // QPointer then reads null and the call does nothing.
    const QPointer<BillsHistoryScreenModel> page(this);
    BillingService::ImportProgress progress = [page](qsizetype done, qsizetype) {
        if (!page)
            return;
        page->m_importDone = done;
        emit page->importChanged();
    };
    // parsed is captured by value because its skipped count and row errors are needed for the
    // closing message, long after this method has returned.
    run(services()->get<const BillingService>().importBills(parsed.rows, std::move(progress)),
        [this, parsed](qsizetype imported) { importEnded(imported, parsed, {}); },
        [this, parsed](const QString& error) { importEnded(0, parsed, error); });
}

void BillsHistoryScreenModel::importEnded(qsizetype imported, const BillCsvImportResult& parsed, const QString& failure)
{
    m_importing = false;
    emit importChanged();
    // Skipped rows alone still count as success; only a failure or a row error turns the message
    // into a warning.
    const bool warned = !failure.isEmpty() || !parsed.errors.isEmpty();
    say(importResultText(imported, parsed.skipped, parsed.errors, failure), warned ? SnackBarTone::warning : SnackBarTone::success);
    // m_billsCount exists only in paged mode, hence the test; m_importedCount is held from attach
    // on. Both are refreshed after a failed import as well.
    if (m_billsCount)
        m_billsCount->refresh();
    m_importedCount->refresh();
}
