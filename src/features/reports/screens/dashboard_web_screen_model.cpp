/*
 * Feeds the web dashboard: the chosen period, the sales cards, a seven-day chart, the best dishes,
 * the wastage figures and the links a user may open. attach() takes the shared providers from the
 * ProviderScope and ties their changes to this model's signals; the getters then compute their
 * result from the providers' current values at each call instead of keeping copies. Before
 * attach() the provider pointers are null, so the getters test them and fall back to neutral
 * values. Sharing and the PDF export start from the same sales summary, but only once it has
 * settled.
 */
#include "features/reports/screens/dashboard_web_screen_model.h"

#include "core/modules/service_set.h"
#include "core/platform/clipboard.h"
#include "core/platform/print_dialog.h"
#include "core/platform/share_sheet.h"
#include "core/platform/share_text.h"
#include "core/providers/provider_scope.h"
#include "core/services/printing/pdf_font_service.h"
#include "core/utils/clock.h"
#include "core/utils/formatters.h"
#include "features/auth/providers/auth_providers.h"

#include <QBuffer>
#include <QHash>
#include <QLocale>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The route is both the link's target and the key under which the right to view it is looked up.
struct QuickEntry
{
    const char* label;
    const char* icon;
    const char* route;
};

struct QuickGroup
{
    const char* title;
    const char* icon;
    QList<QuickEntry> entries;
};

// Built once and shared by attach(), which watches a right for each entry, and quickAccess(),
// which filters by those rights. An entry added here therefore gets its permission check without
// further code. The order here is the order in which the page receives the groups.
const QList<QuickGroup>& quickGroups()
{
    static const QList<QuickGroup> groups{
        {"Reports", "bar_chart",
         {{"Menu Performance", "restaurant_menu", "/reports/menu-performance"},
          {"Weekly Report", "date_range", "/reports/weekly"},
          {"P&L Report", "account_balance", "/reports/pnl"},
          {"Peak Hours", "schedule", "/reports/peak-hours"},
          {"Item Sales", "receipt_long", "/reports/item-sales"},
          {"Comparative", "compare_arrows", "/reports/comparative"},
          {"Feedback Report", "star", "/reports/feedback"},
          {"GST Report", "description", "/gst-export"}}},
        {"Inventory", "inventory_2",
         {{"Ingredients", "egg", "/ingredients"},
          {"Vendors", "local_shipping", "/vendors"},
          {"Wastage", "cleaning_services", "/wastage"}}},
        {"Menu", "restaurant_menu",
         {{"Combos", "lunch_dining", "/combos"}, {"Daily Specials", "auto_awesome", "/daily-specials"}}},
        {"Hospitality", "restaurant",
         {{"Offers & Loyalty", "loyalty", "/offers"},
          {"Reservation & Events", "celebration", "/events"},
          {"QR Feedback", "feedback", "/feedback-dashboard"}}},
    };
    return groups;
}

// A total of 0 or less gives "0%" rather than a division by zero. Each share is rounded on its
// own, so shares need not add up to 100: three equal parts of 300 each read "33%".
QString percentOf(double part, double total)
{
    return QString::number(total > 0 ? std::llround(part / total * 100.0) : 0) + QLatin1Char('%');
}

// "₹300 (100%)".
QString tenderText(double part, double total)
{
    return Formatters::currency(part) + QStringLiteral(" (") + percentOf(part, total) + QLatin1Char(')');
}

// The key, icon and colour are read as Latin-1, so they must stay plain ASCII, while title and
// value may hold any text such as "₹". An empty percent marks a card that is not a share of the
// sales.
QVariantMap card(const char* key, const QString& title, const QString& value, const QString& percent, const char* icon,
                 const char* colour)
{
    return {{"key", QString::fromLatin1(key)},
            {"title", title},
            {"value", value},
            {"percent", percent},
            {"icon", QString::fromLatin1(icon)},
            {"colour", QString::fromLatin1(colour)}};
}

// Not there yet: no provider, or one still on its first value; a failed one is not pending.
bool pending(const ProviderBase* provider)
{
    // A reload counts as well: a provider that holds an older value is pending while it loads
    // again.
    return !provider || (!provider->hasError() && (!provider->hasValue() || provider->isLoading()));
}

// A value to show: there, and neither failed nor loading again.
bool settledValue(const ProviderBase* provider)
{
    return provider && provider->hasValue() && !provider->hasError() && !provider->isLoading();
}

// A wastage group: by the trimmed id, else by the trimmed name in lower case.
struct IngredientLoss
{
    // Trimmed, and taken from the latest entry added to the group, so a group joined by id shows
    // the last spelling met.
    QString name;
    double cost = 0;
    int entries = 0;
};

}  // namespace

DashboardWebScreenModel::DashboardWebScreenModel(QObject* parent)
    : RightsPageModel(QStringLiteral("/dashboard"), parent)
{
}

DashboardWebScreenModel::DashboardWebScreenModel(const ServiceSet& services, QObject* parent)
    : DashboardWebScreenModel(parent)
{
    attachTo(&services);
}

// Connects first and announces last. Each provider is stored before its signal is connected, and
// the page is set Ready only when all of them are in place, so a getter called in response finds
// what it needs.
void DashboardWebScreenModel::attach(const ServiceSet* services)
{
    if (!services) {
        setStatus(Status::Failed, QStringLiteral("The dashboard is not available."));
        return;
    }
    followRights(*services);
    // The three period states are held as plain pointers into the scope, which must outlive this
    // model's use of them. What comes from watch() is held by handle instead.
    ProviderScope& scope = services->get<ProviderScope>();
    m_clock = &services->get<Clock>();
    m_period = &scope.kept<SelectedPeriodProvider>();
    m_offset = &scope.kept<PeriodOffsetProvider>();
    m_custom = &scope.kept<CustomDateRangeProvider>();
    // The period, its offset and the custom range together decide the dates shown, so a change to
    // any of them is announced by the same signal.
    for (ProviderBase* state : std::initializer_list<ProviderBase*>{m_period, m_offset, m_custom})
        connect(state, &ProviderBase::changed, this, &DashboardWebScreenModel::periodChanged);
    m_summary = scope.watch<SalesSummaryProvider>();
    connect(m_summary.get(), &ProviderBase::changed, this, &DashboardWebScreenModel::summaryChanged);
    m_week = scope.watch<DashboardBillsProvider>();
    connect(m_week.get(), &ProviderBase::changed, this, &DashboardWebScreenModel::chartChanged);
    m_dishes = scope.watch<TopProductsProvider>();
    connect(m_dishes.get(), &ProviderBase::changed, this, &DashboardWebScreenModel::dishesChanged);
    for (const QuickGroup& group : quickGroups())
        for (const QuickEntry& entry : group.entries) {
            const QString route = QString::fromLatin1(entry.route);
            // The handle is kept beside its route so that quickAccess() can look the right up by
            // route. The list also keeps the watched right held for as long as the model needs it.
            m_entryRights.append({route, scope.watch<RoutePermissionProvider>(route)});
            connect(m_entryRights.last().second.get(), &ProviderBase::changed, this,
                    &DashboardWebScreenModel::quickAccessChanged);
        }
    // Watched apart from the "/wastage" link above, because this right also decides whether the
    // wastage section gets its data at all.
    m_wastageRights = scope.watch<RoutePermissionProvider>(QStringLiteral("/wastage"));
    connect(m_wastageRights.get(), &ProviderBase::changed, this, &DashboardWebScreenModel::followWastage);
    // Called once directly, since the connection reports only later changes and the right may
    // already be known.
    followWastage();
    setStatus(Status::Ready);
    // What the page bound before it attached reads again.
    emit periodChanged();
    emit summaryChanged();
    emit quickAccessChanged();
    emit chartChanged();
    emit dishesChanged();
}

// The wastage is read only by those who may view it.
void DashboardWebScreenModel::followWastage()
{
    const bool allowed = m_wastageRights && m_wastageRights->value().canView;
    // The right can change more than once, so the provider is watched only if it is not held yet;
    // otherwise each change would connect again. Losing the right drops the handle, and the
    // figures fall back to empty. The signal goes out in either case because showsWastage()
    // depends on the right too.
    if (allowed && !m_wastage) {
        m_wastage = services()->get<ProviderScope>().watch<DashboardWastageProvider>();
        connect(m_wastage.get(), &ProviderBase::changed, this, &DashboardWebScreenModel::wastageChanged);
    } else if (!allowed && m_wastage) {
        m_wastage = {};
    }
    emit wastageChanged();
}

int DashboardWebScreenModel::period() const
{
    return m_period ? int(m_period->value()) : int(ReportPeriod::today);
}

int DashboardWebScreenModel::offset() const
{
    return m_offset ? m_offset->value() : 0;
}

bool DashboardWebScreenModel::hasCustomRange() const
{
    return m_custom && m_custom->value().has_value();
}

DateRange DashboardWebScreenModel::range() const
{
    // This guard covers m_custom as well: attach() sets the clock and the three period states
    // together, so a clock means that m_custom can be read.
    if (!m_clock)
        return {};
    return DashboardData::getEffectiveDateRange(ReportPeriod(period()), offset(), m_custom->value(), *m_clock);
}

QString DashboardWebScreenModel::periodLabelOf(int period)
{
    // A number outside the named periods also ends up as "Custom".
    switch (ReportPeriod(period)) {
    case ReportPeriod::today:
        return QStringLiteral("Today");
    case ReportPeriod::week:
        return QStringLiteral("This Week");
    case ReportPeriod::month:
        return QStringLiteral("This Month");
    case ReportPeriod::custom:
        break;
    }
    return QStringLiteral("Custom");
}

QString DashboardWebScreenModel::dateRangeLabelOf(const DateRange& range)
{
    const QLocale english(QLocale::English);
    const QDate first = range.start.date();
    const QDate last = range.end.date();
    // A single day reads "16 Dec 2026". Within one year the year is left out, as in "09 Dec - 16
    // Dec"; across years both ends carry it, as in "28 Dec 2026 - 03 Jan 2027". The month names
    // are English whatever the system's language.
    if (first == last)
        return english.toString(first, QStringLiteral("dd MMM yyyy"));
    const QString pattern = first.year() == last.year() ? QStringLiteral("dd MMM") : QStringLiteral("dd MMM yyyy");
    return english.toString(first, pattern) + QStringLiteral(" - ") + english.toString(last, pattern);
}

QString DashboardWebScreenModel::dateRangeLabel() const
{
    return m_clock ? dateRangeLabelOf(range()) : QString();
}

void DashboardWebScreenModel::selectPeriod(int period)
{
    // The number comes in as a plain int, so it is checked before the cast. The upper bound relies
    // on custom being the highest value of ReportPeriod.
    if (!m_period || period < 0 || period > int(ReportPeriod::custom))
        return;
    m_period->select(ReportPeriod(period));
    // The offset counts steps of the selected period, so it starts again at 0; otherwise two days
    // back would turn into two months back on switching from today to month.
    m_offset->set(0);
}

void DashboardWebScreenModel::previousPeriod()
{
    if (m_offset)
        m_offset->set(m_offset->value() - 1);
}

void DashboardWebScreenModel::nextPeriod()
{
    // Stops at 0, the current period, so the user cannot step into the future. Going back has no
    // such limit here.
    if (m_offset && m_offset->value() < 0)
        m_offset->set(m_offset->value() + 1);
}

// Stores the range only. The selected period stays as it is, so showing the range also takes
// selectPeriod() with custom. An invalid date at either end leaves the stored range untouched.
void DashboardWebScreenModel::setCustomRange(const QDateTime& first, const QDateTime& last)
{
    if (m_custom && first.isValid() && last.isValid())
        m_custom->set(DateRange::custom(first, last));
}

bool DashboardWebScreenModel::summaryLoading() const
{
    return pending(m_summary.get());
}

QString DashboardWebScreenModel::summaryError() const
{
    // The page gets a fixed sentence; the provider's own error text appears only in the message
    // from exportPdf().
    return m_summary && m_summary->hasError() ? QStringLiteral("Error loading summary data") : QString();
}

QVariantList DashboardWebScreenModel::summaryCards() const
{
    // Loading is not tested here, so earlier figures stay on the cards while the summary is
    // fetched again. Sharing and printing are stricter and wait for settledValue().
    if (!m_summary || !m_summary->hasValue() || m_summary->hasError())
        return {};
    const SalesSummary& s = m_summary->value();
    // Can be negative: sales of 1000 with expenses of 1200 give -200, shown in red with the
    // falling icon. Exactly 0 counts as rising.
    const double profit = s.totalSales - s.expenses;
    return {card("totalSales", QStringLiteral("Total Sales"), Formatters::currency(s.totalSales), {}, "payments", "#3B82F6"),
            card("billing", QStringLiteral("Billing"), QString::number(s.billCount), {}, "receipt", "#F97316"),
            card("cash", QStringLiteral("Cash"), Formatters::currency(s.cash), percentOf(s.cash, s.totalSales), "payments",
                 "#22C55E"),
            card("upi", QStringLiteral("UPI"), Formatters::currency(s.upi), percentOf(s.upi, s.totalSales), "qr_code",
                 "#6366F1"),
            card("udhar", QStringLiteral("Credit"), Formatters::currency(s.credit), percentOf(s.credit, s.totalSales),
                 "pending_actions", "#EF4444"),
            card("expenses", QStringLiteral("Expenses"), Formatters::currency(s.expenses), {}, "shopping_bag", "#EF4444"),
            card("profit", QStringLiteral("Profit"), Formatters::currency(profit), {},
                 profit >= 0 ? "trending_up" : "trending_down", profit >= 0 ? "#22C55E" : "#EF4444")};
}

QVariantList DashboardWebScreenModel::quickAccess() const
{
    // The rights are gathered by route first, so each entry needs one lookup. A route without a
    // right yields false and its link stays hidden.
    QHash<QString, bool> allowed;
    for (const auto& [route, rights] : m_entryRights)
        allowed.insert(route, rights && rights->value().canView);
    QVariantList groups;
    for (const QuickGroup& group : quickGroups()) {
        QVariantList entries;
        for (const QuickEntry& entry : group.entries)
            if (allowed.value(QString::fromLatin1(entry.route)))
                entries.append(QVariantMap{{"label", QString::fromLatin1(entry.label)},
                                           {"icon", QString::fromLatin1(entry.icon)},
                                           {"route", QString::fromLatin1(entry.route)}});
        // A group whose entries are all hidden is left out, so no heading stands without links.
        if (!entries.isEmpty())
            groups.append(QVariantMap{{"title", QString::fromLatin1(group.title)},
                                      {"icon", QString::fromLatin1(group.icon)},
                                      {"entries", entries}});
    }
    return groups;
}

bool DashboardWebScreenModel::chartLoading() const
{
    return pending(m_week.get());
}

namespace {

// The last seven days' totals, the oldest first; a bill of another day is not counted.
std::array<double, 7> weekTotals(const QList<BillModel>& bills, const QDate& today)
{
    std::array<double, 7> totals{};
    for (const BillModel& bill : bills) {
        // Whole calendar days are compared, not hours: a bill of today has back 0 and goes to slot
        // 6, one from six days ago goes to slot 0. A later date gives a negative number and is
        // skipped, which also keeps the index within the array.
        const qint64 back = bill.createdAt.toDateTime().date().daysTo(today);
        if (back >= 0 && back < 7)
            totals[6 - back] += bill.total;
    }
    return totals;
}

double scaleOf(const std::array<double, 7>& totals)
{
    // Leaves a fifth of headroom above the highest day: a top of 500 gives a scale of 600, so that
    // bar reaches 0.83. Without sales the scale is 100, so chartDays() never divides by zero.
    const double highest = *std::max_element(totals.begin(), totals.end());
    return highest > 0 ? highest * 1.2 : 100.0;
}

}  // namespace

double DashboardWebScreenModel::chartScale() const
{
    if (!m_week || !m_clock || !m_week->hasValue() || m_week->hasError())
        return 100.0;
    return scaleOf(weekTotals(m_week->value(), m_clock->nowDateTime().date()));
}

QVariantList DashboardWebScreenModel::chartDays() const
{
    QVariantList days;
    if (!m_week || !m_clock || !m_week->hasValue() || m_week->hasError())
        return days;
    // The date is read once and used for both the totals and the weekday names, so the two cannot
    // disagree if midnight passes in between.
    const QDate today = m_clock->nowDateTime().date();
    const std::array<double, 7> totals = weekTotals(m_week->value(), today);
    const double scale = scaleOf(totals);
    const QLocale english(QLocale::English);
    for (int i = 0; i < 7; ++i) {
        // The first row is six days ago and the last, at i = 6, is today, matching the slots of
        // weekTotals().
        const QDate day = today.addDays(i - 6);
        days.append(QVariantMap{{"weekday", english.toString(day, QStringLiteral("ddd"))},
                                {"total", totals[i]},
                                {"ratio", totals[i] / scale},
                                {"stub", totals[i] <= 0}});
    }
    return days;
}

bool DashboardWebScreenModel::dishesLoading() const
{
    return pending(m_dishes.get());
}

bool DashboardWebScreenModel::dishesFailed() const
{
    return m_dishes && m_dishes->hasError();
}

QVariantList DashboardWebScreenModel::dishes() const
{
    QVariantList rows;
    if (!m_dishes || !m_dishes->hasValue() || m_dishes->hasError())
        return rows;
    int rank = 0;
    for (const ProductSale& sale : m_dishes->value()) {
        // Keeps the first five in the order the provider gives them; nothing is sorted here. The
        // rank is raised as each row is built, so rows count from 1.
        if (rank == 5)
            break;
        rows.append(QVariantMap{{"rank", ++rank},
                                {"name", sale.name},
                                {"quantity", sale.quantity},
                                {"revenueText", Formatters::currency(sale.revenue)}});
    }
    return rows;
}

bool DashboardWebScreenModel::showsWastage() const
{
    return m_wastageRights && m_wastageRights->value().canView;
}

bool DashboardWebScreenModel::wastageLoading() const
{
    // Also true while no wastage provider is held, as for a user without the right, so it means
    // something only together with showsWastage().
    return pending(m_wastage.get());
}

QString DashboardWebScreenModel::wastageError() const
{
    return m_wastage && m_wastage->hasError() ? m_wastage->errorText() : QString();
}

int DashboardWebScreenModel::wastageCount() const
{
    return m_wastage && m_wastage->hasValue() ? int(m_wastage->value().size()) : 0;
}

QString DashboardWebScreenModel::wastageTotalText() const
{
    double total = 0;
    if (m_wastage && m_wastage->hasValue())
        for (const WastageModel& entry : m_wastage->value())
            total += entry.estimatedCost;
    return Formatters::currency(total);
}

QVariantList DashboardWebScreenModel::wastageReasons() const
{
    double byReason[5] = {};
    // The reason is used as an array index, so it is clamped to 0–4 to keep an unexpected value
    // from writing outside the five slots.
    if (m_wastage && m_wastage->hasValue())
        for (const WastageModel& entry : m_wastage->value())
            byReason[std::clamp(int(entry.reason), 0, 4)] += entry.estimatedCost;
    const double highest = *std::max_element(std::begin(byReason), std::end(byReason));
    QVariantList rows;
    // All five reasons get a row, even at no cost. The ratio is taken against the costliest
    // reason, not the sum: costs of 300 and 150 give 1.0 and 0.5.
    for (int i = 0; i < 5; ++i)
        rows.append(QVariantMap{{"label", QString::fromLatin1(EnumTraits<WastageReason>::labels[i])},
                                {"valueText", Formatters::currency(byReason[i])},
                                {"ratio", highest > 0 ? std::clamp(byReason[i] / highest, 0.0, 1.0) : 0.0}});
    return rows;
}

QVariantList DashboardWebScreenModel::wastageIngredients() const
{
    QList<IngredientLoss> groups;
    // Maps a group's key to its position in the list rather than to a pointer, because appending
    // can move the list's elements.
    QHash<QString, qsizetype> at;
    if (m_wastage && m_wastage->hasValue()) {
        for (const WastageModel& entry : m_wastage->value()) {
            const QString id = entry.ingredientId.trimmed();
            const QString name = entry.ingredientName.trimmed();
            // An entry with an id never joins one without.
            const QString key = id.isEmpty() ? QStringLiteral("name:") + name.toLower() : QStringLiteral("id:") + id;
            auto found = at.constFind(key);
            if (found == at.cend()) {
                found = at.insert(key, groups.size());
                groups.append(IngredientLoss());
            }
            // Taken after the append, since a reference from before it could be left dangling.
            IngredientLoss& group = groups[*found];
            group.name = name;
            group.cost += entry.estimatedCost;
            ++group.entries;
        }
    }
    // The costliest group comes first, and equal costs are ordered by name without regard to case,
    // so the five rows chosen below do not depend on the order of the entries unless both cost and
    // name tie.
    std::stable_sort(groups.begin(), groups.end(), [](const IngredientLoss& a, const IngredientLoss& b) {
        if (a.cost != b.cost)
            return a.cost > b.cost;
        return a.name.toLower() < b.name.toLower();
    });
    QVariantList rows;
    for (qsizetype i = 0; i < std::min<qsizetype>(5, groups.size()); ++i) {
        const IngredientLoss& group = groups.at(i);
        rows.append(QVariantMap{
            {"rank", int(i + 1)},
            {"name", group.name.isEmpty() ? QStringLiteral("Unnamed ingredient") : group.name},
            {"entriesText", QStringLiteral("%1 wastage %2").arg(group.entries).arg(group.entries == 1 ? "entry" : "entries")},
            {"costText", Formatters::currency(group.cost)}});
    }
    return rows;
}

QString DashboardWebScreenModel::shopName() const
{
    if (!services())
        return QStringLiteral("Quelmo Direvoridav");
    // The user is asked for at each call, so the name follows a change of user. Until one is
    // there, or if the shop's name is empty, the fixed name is used.
    const ProviderHandle<CurrentUserProvider> user = services()->get<ProviderScope>().watch<CurrentUserProvider>();
    if (user->hasValue() && user->value() && !user->value()->shopName.isEmpty())
        return user->value()->shopName;
    return QStringLiteral("Quelmo Direvoridav");
}

QString DashboardWebScreenModel::shareText() const
{
    // Empty until the summary has settled, so figures about to be replaced are not sent out;
    // share() takes the empty text as a sign to do nothing.
    if (!settledValue(m_summary.get()))
        return {};
    const SalesSummary& s = m_summary->value();
    // The asterisks and underscores are chat markup for bold and italic, so they must stay in
    // pairs around the text.
    const QStringList lines{
        QStringLiteral("📊 *") + periodLabel() + QStringLiteral(" Reports*"),
        QString(),
        QStringLiteral("💰 *Total Sales:* ") + Formatters::currency(s.totalSales),
        QStringLiteral("📝 *Billing:* ") + QString::number(s.billCount),
        QStringLiteral("📈 *Avg:* ") + Formatters::currency(s.averageBill),
        QString(),
        QStringLiteral("💵 Cash: ") + tenderText(s.cash, s.totalSales),
        QStringLiteral("📱 UPI: ") + tenderText(s.upi, s.totalSales),
        QStringLiteral("📕 Credit: ") + tenderText(s.credit, s.totalSales),
        QString(),
        QStringLiteral("_Generated by ") + shopName() + QStringLiteral("_")};
    return lines.join(QLatin1Char('\n')).trimmed();
}

void DashboardWebScreenModel::share()
{
    const QString text = shareText();
    if (text.isEmpty() || !services())
        return;
    run(shareTextOrCopy(services()->find<ShareSheet>(), services()->find<Clipboard>(), text),
        [this](TextShareOutcome outcome) {
            // Only a copy is announced, because the user would otherwise not notice it. The other
            // outcomes pass without a message.
            if (outcome == TextShareOutcome::copied)
                say(copiedToClipboardText);
        },
        [this](const QString& error) { say(error, SnackBarTone::error); });
}

// Draws the summary onto one A4 page and returns the PDF's bytes, or nothing while the summary is
// not settled. y is the running position from the top, moved on by each block. No second page is
// ever started, so added rows have to fit above the footer.
QByteArray DashboardWebScreenModel::reportPdf() const
{
    if (!settledValue(m_summary.get()))
        return {};
    const SalesSummary& s = m_summary->value();
    const PdfTheme theme = PdfFontService::loadTheme();
    QByteArray bytes;
    // The buffer writes into bytes, and the writer and painter below write through the buffer, so
    // they are declared in this order and destroyed in reverse.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 20, 20, 20),
                                     QPageLayout::Millimeter));
    // At 72 dots per inch one painter unit is one point, so the sizes and gaps below are points.
    // It has to be set before the width and height are read, as both are given in these units.
    writer.setResolution(72);
    writer.setTitle(QStringLiteral("Sales Report - ") + periodLabel());
    QPainter painter(&writer);
    const qreal width = writer.width();
    const qreal height = writer.height();
    qreal y = 0;
    // Draws at y without moving it and returns the line's height, leaving the caller to advance.
    // That is what lets row() put two texts on one line.
    const auto text = [&](const QString& line, qreal size, bool bold, const QColor& colour, Qt::Alignment align = Qt::AlignLeft) {
        painter.setFont(theme.font(size, bold, line));
        painter.setPen(colour);
        const qreal lineHeight = QFontMetricsF(painter.font()).height();
        painter.drawText(QRectF(0, y, width, lineHeight), align | Qt::AlignVCenter, line);
        return lineHeight;
    };
    const auto rule = [&] {
        painter.setPen(QColor(0xBD, 0xBD, 0xBD));
        painter.drawLine(QPointF(0, y), QPointF(width, y));
    };
    // The label goes left and the value right at the same y, and only then does y move on by the
    // label's height, with 4 points of space above and below.
    const auto row = [&](const QString& label, const QString& value) {
        y += 4;
        const qreal used = text(label, 12, false, Qt::black);
        text(value, 12, true, Qt::black, Qt::AlignRight);
        y += used + 4;
    };
    y += text(QStringLiteral("Sales Report - ") + periodLabel(), 24, true, Qt::black) + 8;
    y += text(dateRangeLabel(), 14, false, QColor(0x61, 0x61, 0x61));
    rule();
    y += 16;
    y += text(QStringLiteral("Summary"), 18, true, Qt::black) + 8;
    row(QStringLiteral("Total Sales"), Formatters::currency(s.totalSales));
    row(QStringLiteral("Total Bills"), QString::number(s.billCount));
    row(QStringLiteral("Average Bill"), Formatters::currency(s.averageBill));
    y += 16;
    y += text(QStringLiteral("Payment Breakdown"), 18, true, Qt::black) + 8;
    row(QStringLiteral("Cash"), tenderText(s.cash, s.totalSales));
    row(QStringLiteral("UPI"), tenderText(s.upi, s.totalSales));
    row(QStringLiteral("Udhar"), tenderText(s.credit, s.totalSales));
    // The footer sits on the bottom margin.
    const QString footer = QStringLiteral("Generated by ") + shopName();
    // The font is set before measuring because the footer's height decides where it starts. On a
    // page 700 high with a line of 12, the rule lies at 684 and the text runs from 688 to 700.
    painter.setFont(theme.font(10, false, footer));
    y = height - QFontMetricsF(painter.font()).height() - 4;
    rule();
    y += 4;
    text(footer, 10, false, QColor(0x75, 0x75, 0x75));
    // Ending the painter completes the document in the buffer. It must happen before the return,
    // or the bytes could be handed over without the PDF's closing part.
    painter.end();
    return bytes;
}

void DashboardWebScreenModel::exportPdf()
{
    // reportPdf() makes the same test and would return no bytes, so the user is told why instead:
    // either the summary failed, or it is still loading.
    if (!settledValue(m_summary.get())) {
        if (m_summary && m_summary->hasError())
            say(QStringLiteral("Failed to generate report: ") + m_summary->errorText());
        else
            say(QStringLiteral("Report data is still loading..."));
        return;
    }
    // Looked up before the PDF is drawn, so a device without a print dialog gets its message
    // without that work.
    PrintDialog* dialog = services() ? services()->find<PrintDialog>() : nullptr;
    if (!dialog) {
        say(QStringLiteral("Printing is not available on this device."), SnackBarTone::error);
        return;
    }
    // A failed preview is said on the page rather than lost.
    run(dialog->layoutPdf(reportPdf(), QStringLiteral("Sales_Report_") + periodLabel()), [] {},
        [this](const QString& error) { say(QStringLiteral("Failed to generate report: ") + error, SnackBarTone::error); });
}
