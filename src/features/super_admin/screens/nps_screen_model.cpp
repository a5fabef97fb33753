/*
 * Turns the survey answers held by a provider into summary cards, score columns and a list of
 * answers. The provider's change signal runs show(), which sets the page status and emits changed;
 * the getters then work out their values afresh, as no figures are stored here. Until a provider
 * is attached, the scores and the answer rows are empty.
 */
#include "features/super_admin/screens/nps_screen_model.h"

#include "core/modules/service_set.h"
#include "core/providers/provider_scope.h"
#include "features/super_admin/models/monitoring_formats.h"
#include "features/super_admin/providers/monitoring_providers.h"

#include <algorithm>

namespace F = MonitoringFormats;

NpsScreenModel::NpsScreenModel(QObject* parent) : ScreenModel(parent) {}

NpsScreenModel::NpsScreenModel(const ServiceSet& services, QObject* parent) : NpsScreenModel(parent)
{
    attachTo(&services);
}

NpsScreenModel::~NpsScreenModel() = default;

void NpsScreenModel::attach(const ServiceSet* services)
{
    if (!services)
        return;
    m_results = services->get<ProviderScope>().watch<NpsResultsProvider>();
    connect(m_results.get(), &ProviderBase::changed, this, &NpsScreenModel::show);
    // Answers that are already loaded would send no signal, so the first state is shown by hand.
    show();
}

// Uses m_results without a test, so it may run only once attach() has set it.
void NpsScreenModel::show()
{
    // Loading is tested first, so it wins over answers still held from an earlier read. Empty is
    // told from Ready only when showProviderState() reports a value to show.
    if (m_results->isLoading())
        setStatus(Status::Loading);
    else if (showProviderState(*m_results, QStringLiteral("Error loading NPS data: ") + m_results->errorText()))
        setStatus(m_results->value().isEmpty() ? Status::Empty : Status::Ready);
    emit changed();
}

void NpsScreenModel::refresh()
{
    if (m_results)
        m_results->refresh();
}

// Gives one number per answer, so the size of the list is also the response count. An answer
// without a readable score counts as 0.
QList<qint64> NpsScreenModel::scores() const
{
    QList<qint64> all;
    if (m_results) {
        for (const QVariantMap& answer : m_results->value())
            all.append(answer.value(QStringLiteral("score")).toLongLong());
    }
    return all;
}

QVariantList NpsScreenModel::summary() const
{
    const QList<qint64> all = scores();
    // All three cards draw on this one list, so they agree with each other. The score is shown
    // without decimals and the average with one: 33.3 reads "33" and 8.46 reads "8.5".
    const F::NpsSummary figures = F::npsSummary(all);
    return {QVariantMap{{"label", "NPS Score"}, {"value", QString::number(figures.score, 'f', 0)},
                        {"caption", F::npsCaption(figures.score)}, {"colour", F::npsColour(figures.score)}, {"icon", "star"}},
            QVariantMap{{"label", "Avg Score"}, {"value", QString::number(figures.average, 'f', 1)},
                        {"caption", "out of 10"}, {"colour", F::blue}, {"icon", "bar_chart"}},
            QVariantMap{{"label", "Responses"}, {"value", QString::number(all.size())},
                        {"caption", "total submitted"}, {"colour", F::purple}, {"icon", "people"}}};
}

QVariantList NpsScreenModel::bars() const
{
    const QList<qint64> all = scores();
    const QList<int> heights = F::npsBars(all);
    QVariantList columns;
    for (int score = 0; score <= 10; ++score) {
        // Scores outside the scale go to the nearest end, 12 to column 10 and -1 to column 0, so
        // the column counts add up to the number of answers. The heights list has to reach index
        // 10.
        const auto count = std::count_if(all.begin(), all.end(), [&](qint64 s) { return std::clamp<qint64>(s, 0, 10) == score; });
        columns.append(QVariantMap{{"score", score}, {"count", qint64(count)}, {"height", heights.at(score)},
                                   {"colour", F::scoreColour(score)}});
    }
    return columns;
}

QVariantList NpsScreenModel::responses() const
{
    if (!m_results)
        return {};
    // A copy, so the provider's own order is left alone.
    QList<QVariantMap> sorted = m_results->value();
    std::stable_sort(sorted.begin(), sorted.end(), [](const QVariantMap& a, const QVariantMap& b) {
        const QDateTime first = a.value(QStringLiteral("completedAt")).toDateTime();
        const QDateTime second = b.value(QStringLiteral("completedAt")).toDateTime();
        // Settling validity before comparing dates keeps the ordering consistent, which the sort
        // requires. Undated answers go last and count as equal, so the stable sort leaves them in
        // the order they came.
        if (first.isValid() != second.isValid())
            return first.isValid();
        return first.isValid() && first > second;
    });
    QVariantList rows;
    for (const QVariantMap& answer : sorted) {
        const qint64 score = answer.value(QStringLiteral("score")).toLongLong();
        rows.append(QVariantMap{{"score", score},
                                {"colour", F::scoreColour(score)},
                                {"userId", F::shortUserId(answer.value(QStringLiteral("userId")).toString())},
                                {"date", F::answerDate(answer.value(QStringLiteral("completedAt")).toDateTime())},
                                {"band", F::scoreBand(score)}});
    }
    return rows;
}

QString NpsScreenModel::responsesTitle() const
{
    return QStringLiteral("All Responses (%1)").arg(m_results ? m_results->value().size() : 0);
}
