/*
 * Joins the customer list, its sort order, the unsent marks and the ledger's figures into one
 * page. attach() subscribes to the four providers; from then on a change in the sorted list or in
 * the unsent marks rebuilds the rows, while a change in the order or the figures only notifies the
 * bound properties. The search is applied here, on top of the provider's list, so the report and
 * customerOf() still work from the whole list. Before attach() has run the provider handles are
 * empty, which the getters answer with empty texts or 0.
 */
#include "features/khata/screens/khata_web_screen_model.h"

#include "core/modules/service_set.h"
#include "core/platform/clipboard.h"
#include "core/platform/share_sheet.h"
#include "core/platform/share_text.h"
#include "core/providers/provider_scope.h"
#include "core/utils/clock.h"
#include "core/utils/formatters.h"
#include "features/khata/screens/ledger_texts.h"
#include "features/khata/services/khata_service.h"

KhataWebScreenModel::KhataWebScreenModel(QObject* parent) : RightsPageModel(route, parent) {}

KhataWebScreenModel::KhataWebScreenModel(const ServiceSet& services, QObject* parent) : KhataWebScreenModel(parent)
{
    attachTo(&services);
}

KhataWebScreenModel::~KhataWebScreenModel() = default;

void KhataWebScreenModel::attach(const ServiceSet* services)
{
    if (!services)
        return;
    followRights(*services);
    ProviderScope& scope = services->get<ProviderScope>();
    m_sorted = scope.watch<SortedCustomersProvider>();
    m_sort = scope.watch<CustomerSortProvider>();
    m_stats = scope.watch<KhataStatsProvider>();
    m_unsent = scope.watch<CustomersSyncStatusProvider>();
    // Both sources feed the same rows, so either one rebuilds them. A change of the sort provider
    // only moves the drop-down; the rows follow when the sorted list itself changes.
    connect(m_sorted.get(), &ProviderBase::changed, this, &KhataWebScreenModel::showCustomers);
    connect(m_unsent.get(), &ProviderBase::changed, this, &KhataWebScreenModel::showCustomers);
    connect(m_sort.get(), &ProviderBase::changed, this, &KhataWebScreenModel::sortChanged);
    connect(m_stats.get(), &ProviderBase::changed, this, &KhataWebScreenModel::statsChanged);
    // The providers may already hold values, for which no change would be signalled, so everything
    // is shown once by hand.
    showCustomers();
    emit statsChanged();
    emit sortChanged();
    // Entries a till left behind when it stopped halfway through a deletion go when the ledger
    // opens; without the delete right, or offline, they wait for the next time.
    run(services->get<const KhataService>().finishDeletions(), [] {}, [](const auto&) {});
}

void KhataWebScreenModel::showCustomers()
{
    // While the list cannot be shown, the rows of the last good list are left untouched and only
    // the status tells the difference.
    if (!showProviderState(*m_sorted, listFailed))
        return;
    // The unsent map counts once it is there; while it loads or fails nobody is marked.
    const QMap<QString, bool> unsent =
        m_unsent->hasValue() && !m_unsent->hasError() ? m_unsent->value() : QMap<QString, bool>();
    const Clock& clock = services()->get<Clock>();
    QList<CustomerRow> shown;
    for (const CustomerModel& customer : m_sorted->value()) {
        // An empty search keeps everyone. The search is already in lower case, so only the name
        // has to be lowered: "sha" finds "Asha", and "987" finds any phone holding those digits in
        // a row.
        if (!m_search.isEmpty() && !customer.name.toLower().contains(m_search) && !customer.phone.contains(m_search))
            continue;
        // A customer the map doesn't list reads as false, that is, not marked.
        shown.append(CustomerRow::of(customer, unsent.value(customer.id), clock));
    }
    m_rows.setRecords(shown);
    setStatus(shown.isEmpty() ? Status::Empty : Status::Ready);
}

void KhataWebScreenModel::setSearch(const QString& text)
{
    // Lowered before the comparison, so going from "asha" to "ASHA" neither signals nor rebuilds.
    const QString lower = text.toLower();
    if (lower == m_search)
        return;
    m_search = lower;
    emit searchChanged();
    // A search set before the services are attached is only stored; the first showCustomers()
    // applies it.
    if (m_sorted)
        showCustomers();
}

int KhataWebScreenModel::sortIndex() const
{
    return m_sort ? int(m_sort->value()) : 0;
}

void KhataWebScreenModel::setSortIndex(int index)
{
    // oldestDue serves as the upper bound, so an option added after it needs a new bound here and
    // a new entry in both lists of sortLabels(). No signal is emitted here: it comes through the
    // provider's own change.
    if (!m_sort || index < 0 || index > int(CustomerSortOption::oldestDue) || index == sortIndex())
        return;
    m_sort->choose(CustomerSortOption(index));
}

void KhataWebScreenModel::setSelectedId(const QString& id)
{
    if (id == m_selectedId)
        return;
    // The id is not checked against the list, and a search that hides the row leaves the selection
    // as it is.
    m_selectedId = id;
    emit selectedChanged();
}

// An entry's position is cast to a CustomerSortOption by setSortIndex(), so both lists must keep
// the same order and length.
QStringList KhataWebScreenModel::sortLabels(bool compact)
{
    if (compact)
        return {QStringLiteral("Highest Debt"), QStringLiteral("Recent"), QStringLiteral("A-Z"),
                QStringLiteral("Oldest Due")};
    return {QStringLiteral("Highest Debt First"), QStringLiteral("Recently Active"), QStringLiteral("Alphabetical A-Z"),
            QStringLiteral("Oldest Due First")};
}

bool KhataWebScreenModel::statsShown() const
{
    // A reload hides the old figures too. During it both statsShown() and statsFailed() are false,
    // and the texts are empty.
    return m_stats && m_stats->hasValue() && !m_stats->hasError() && !m_stats->isLoading();
}

bool KhataWebScreenModel::statsFailed() const
{
    return m_stats && m_stats->hasError() && !m_stats->isLoading();
}

QString KhataWebScreenModel::outstandingText() const
{
    if (statsFailed())
        return listFailed;
    return statsShown() ? Formatters::currency(m_stats->value().totalOutstanding) : QString();
}

QString KhataWebScreenModel::withDueText() const
{
    // Unlike the other three texts this one stays empty on failure instead of repeating the error.
    return statsShown() ? QString::number(m_stats->value().customersWithDue) + QStringLiteral(" customers with due")
                        : QString();
}

QString KhataWebScreenModel::collectedText() const
{
    if (statsFailed())
        return listFailed;
    return statsShown() ? Formatters::currency(m_stats->value().collectedToday) : QString();
}

QString KhataWebScreenModel::customerCountText() const
{
    if (statsFailed())
        return listFailed;
    return statsShown() ? QString::number(m_stats->value().totalCustomers) : QString();
}

QVariant KhataWebScreenModel::customerOf(const QString& id) const
{
    // Searched in the provider's full list, not in the shown rows, so a selected customer is still
    // found when the search filters it out.
    if (!m_sorted || !m_sorted->hasValue())
        return {};
    for (const CustomerModel& customer : m_sorted->value())
        if (customer.id == id)
            return QVariant::fromValue(customer);
    return {};
}

void KhataWebScreenModel::addCustomer()
{
    if (allowed(PermissionAction::create))
        emit addSheetRequested();
}

QString KhataWebScreenModel::reportText() const
{
    // An empty text is the sign for "not ready" that downloadReport() relies on. The search plays
    // no part: the report is made from the whole sorted list.
    if (!m_sorted || !m_sorted->hasValue() || m_sorted->hasError() || !statsShown())
        return {};
    return LedgerTexts::report(m_sorted->value(), m_stats->value(), services()->get<Clock>().nowDateTime());
}

void KhataWebScreenModel::downloadReport()
{
    const QString text = reportText();
    if (text.isEmpty())
        return;
    run(shareTextOrCopy(services()->find<ShareSheet>(), services()->find<Clipboard>(), text),
        [this](TextShareOutcome outcome) {
            // Only the clipboard needs a word, as nothing else would show that the text was
            // copied; other outcomes pass silently.
            if (outcome == TextShareOutcome::copied)
                say(copiedToClipboardText);
        },
        [this](const QString& error) { say(error, SnackBarTone::error); });
}
