/*
 * Drives the reports hub: it loads six query results for the period into one overview and turns
 * them into texts and rows for the page, a list of tabs and a PDF. Attaching the services finds
 * the GST page and starts a load; query then stores the finished overview or passes the error on.
 * The figures shown are read from that stored overview and are empty until there is one. The PDF
 * export picks its tab by index from the same list the page gets.
 */
#include "features/reports/screens/advanced_reports_screen_model.h"

#include "core/design/responsive_helper.h"
#include "core/modules/screen_catalog.h"
#include "core/platform/documents_folder.h"
#include "core/platform/share_sheet.h"
#include "core/utils/clock.h"
#include "core/utils/error_text.h"
#include "core/modules/service_set.h"
#include "core/providers/provider_scope.h"
#include "core/utils/formatters.h"
#include "features/reports/screens/hour_bands.h"

#include <QDir>
#include <QFile>
#include <numeric>

namespace {

// The six queries start at once and run side by side; the overview waits for all of them.
QCoro::Task<ReportsOverview> overviewOf(const AdvancedReportsService& reports, QDateTime start, QDateTime end)
{
    // QCoro tasks are eager: each call runs to its first suspension before it returns, so all six
    // are under way before the first co_await. Awaiting each call on the spot would run them one
    // after another.
    auto daily = reports.dailyRevenue(start, end);
    auto products = reports.topProducts(start, end);
    auto methods = reports.revenueByPaymentMethod(start, end);
    auto types = reports.orderTypeDistribution(start, end);
    auto hours = reports.hourlyOrderCounts(start, end);
    auto waiters = reports.waiterPerformance(start, end);
    ReportsOverview overview;
    // An error in one of the queries is thrown again at its co_await and ends the whole task, so a
    // partly filled overview is never returned.
    overview.dailyRevenue = co_await std::move(daily);
    overview.topProducts = co_await std::move(products);
    overview.paymentMethods = co_await std::move(methods);
    overview.orderTypes = co_await std::move(types);
    overview.hourlyOrders = co_await std::move(hours);
    overview.waiters = co_await std::move(waiters);
    co_return overview;
}

QVariantMap row(const QString& label, const QString& value)
{
    return {{"label", label}, {"value", value}};
}

QString dayAndMonth(const QDate& day)
{
    // Day first and without padding or year: 5 March gives "5/3".
    return QStringLiteral("%1/%2").arg(day.day()).arg(day.month());
}

}  // namespace

AdvancedReportsScreenModel::AdvancedReportsScreenModel(QObject* parent) : ReportPageModel(7, parent)
{
}

AdvancedReportsScreenModel::AdvancedReportsScreenModel(const ServiceSet& services, QObject* parent)
    : AdvancedReportsScreenModel(parent)
{
    attachTo(&services);
}

void AdvancedReportsScreenModel::attach(const ServiceSet* services)
{
    ReportPageModel::attach(services);
    if (!services)
        return;
    // The GST export is billing's screen: the hub finds it, and the right it follows, in the
    // catalogue rather than importing it.
    for (const ScreenDescriptor& screen : ScreenCatalog::all()) {
        // A screen without a path is passed over, since its first path is the key to the right. If
        // no GST screen is found, m_gstPage stays as it was and tabs leaves the entry out.
        if (screen.screen != QLatin1String("GstExportScreen") || screen.paths().isEmpty())
            continue;
        m_gstPage = screen.componentUrl();
        m_gstRights = services->get<ProviderScope>().watch<RoutePermissionProvider>(screen.paths().first());
        // The right can change while the hub is open, so each change announces the tabs again and
        // the GST tab can come or go.
        connect(m_gstRights.get(), &ProviderBase::changed, this, &AdvancedReportsScreenModel::tabsChanged);
    }
    emit tabsChanged();
    // The hub, unlike the report pages, loads when it opens.
    load();
}

void AdvancedReportsScreenModel::query()
{
    // The queries start while the arguments are evaluated, before `run` itself is entered. The
    // overview is replaced only on success, so after a failed reload the getters still give the
    // earlier figures.
    run(
        overviewOf(reports(), periodStart(), periodEnd()),
        [this](ReportsOverview overview) {
            m_overview = std::move(overview);
            finish(true);
        },
        [this](const QString& error) { finish(false, error); });
}

QString AdvancedReportsScreenModel::periodText() const
{
    // A period from 1 March 00:00 to 8 March 00:00 reads "1/3 - 7/3"; an end at 7 March 18:30
    // keeps its own day.
    const QDateTime start = periodStart();
    const QDateTime end = periodEnd();
    if (!start.isValid())
        return {};
    // The period ends before the midnight after its last day.
    const QDate last = end.time() == QTime(0, 0) ? end.date().addDays(-1) : end.date();
    return dayAndMonth(start.date()) + QStringLiteral(" - ") + dayAndMonth(last);
}

QString AdvancedReportsScreenModel::totalRevenueText() const
{
    if (!m_overview)
        return {};
    // The total comes from the daily rows and not from a query of its own. The start value has to
    // be 0.0: accumulate takes its running type from it, and a plain 0 would cut the paise off
    // after each day.
    const double total = std::accumulate(m_overview->dailyRevenue.begin(), m_overview->dailyRevenue.end(), 0.0,
                                         [](double sum, const ReportAmount& day) { return sum + day.amount; });
    return Formatters::wholeRupees(total);
}

QString AdvancedReportsScreenModel::orderCountText() const
{
    if (!m_overview)
        return {};
    // Adds up the counts by order type, so an order is counted only as far as the query gives its
    // type a row.
    qint64 orders = 0;
    for (const ReportCount& type : m_overview->orderTypes)
        orders += type.count;
    return QString::number(orders);
}

QString AdvancedReportsScreenModel::topSellerText() const
{
    if (!m_overview)
        return {};
    // The first product is taken as the best seller, which relies on the order the query returns.
    // A first product without a name shows a dash, as an empty list does.
    if (m_overview->topProducts.isEmpty() || m_overview->topProducts.first().name.isEmpty())
        return QStringLiteral("-");
    return m_overview->topProducts.first().name;
}

QVariantList AdvancedReportsScreenModel::dailyRevenue() const
{
    QVariantList rows;
    if (m_overview)
        for (const ReportAmount& day : m_overview->dailyRevenue)
            rows.append(row(day.key, Formatters::wholeRupees(day.amount)));
    return rows;
}

QVariantList AdvancedReportsScreenModel::topProducts() const
{
    QVariantList rows;
    if (!m_overview)
        return rows;
    // The rank is the place in the list, starting at 1, so two products that sold equally still
    // get different ranks.
    int rank = 0;
    for (const ProductSales& product : m_overview->topProducts)
        rows.append(QVariantMap{{"rank", ++rank},
                                {"name", product.name},
                                {"line", QStringLiteral("Qty: %1").arg(product.quantity)},
                                {"value", Formatters::wholeRupees(product.revenue)}});
    return rows;
}

QVariantList AdvancedReportsScreenModel::paymentMethods() const
{
    // The key is put in upper case for the page only: "cash" shows as "CASH" here and stays "cash"
    // in the PDF.
    QVariantList rows;
    if (m_overview)
        for (const ReportAmount& method : m_overview->paymentMethods)
            rows.append(row(method.key.toUpper(), Formatters::wholeRupees(method.amount)));
    return rows;
}

QStringList AdvancedReportsScreenModel::orderTypes() const
{
    QStringList chips;
    if (m_overview)
        for (const ReportCount& type : m_overview->orderTypes)
            chips.append(type.key + QStringLiteral(": ") + QString::number(type.count));
    return chips;
}

AdvancedReportsScreenModel::TabForm AdvancedReportsScreenModel::tabFormAt(qreal width)
{
    if (ResponsiveHelper::isDesktop(width))
        return TabForm::toolbar;
    // Reached only for widths that are not desktop: 600 gives chips and 599 gives tiles.
    return width >= 600 ? TabForm::chips : TabForm::tiles;
}

QString AdvancedReportsScreenModel::hourLabel(int hour)
{
    // Hours 0 and 12 both leave a remainder of 0 and are shown as 12. So 0 gives "12AM", 9 "9AM",
    // 12 "12PM" and 15 "3PM"; the hour is expected to lie between 0 and 23.
    const int onClock = hour % 12 == 0 ? 12 : hour % 12;
    return QString::number(onClock) + (hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

QVariantList AdvancedReportsScreenModel::hourlyOrders() const
{
    QVariantList rows;
    if (!m_overview)
        return rows;
    // Sorts a copy, so the overview keeps the query's order. Hours the query did not return are
    // not filled in, so neighbouring rows need not be neighbouring hours.
    QList<HourCount> hours = m_overview->hourlyOrders;
    std::sort(hours.begin(), hours.end(), [](const HourCount& a, const HourCount& b) { return a.hour < b.hour; });
    // Each ratio is the hour's share of the busiest one: counts of 4, 10 and 5 give 0.4, 1 and
    // 0.5. If all counts are 0 the ratios are 0, which avoids dividing by zero.
    qint64 busiest = 0;
    for (const HourCount& hour : hours)
        busiest = std::max(busiest, hour.count);
    for (const HourCount& hour : hours)
        rows.append(QVariantMap{{"label", hourLabel(hour.hour)},
                                {"count", hour.count},
                                {"ratio", busiest < 1 ? 0.0 : double(hour.count) / double(busiest)}});
    return rows;
}

QStringList AdvancedReportsScreenModel::hourlyLabels() const
{
    // The labels here and the counts in hourlyBandSets are both taken from hourlyOrders, so they
    // agree in order and number.
    QStringList labels;
    for (const QVariant& hour : hourlyOrders())
        labels.append(hour.toMap().value("label").toString());
    return labels;
}

QVariantList AdvancedReportsScreenModel::hourlyBandSets() const
{
    QList<qint64> counts;
    for (const QVariant& hour : hourlyOrders())
        counts.append(hour.toMap().value("count").toLongLong());
    return hourBandSets(counts);
}

QVariantList AdvancedReportsScreenModel::waiters() const
{
    QVariantList rows;
    if (m_overview)
        for (const WaiterSales& waiter : m_overview->waiters)
            rows.append(QVariantMap{{"name", waiter.name},
                                    {"line", QStringLiteral("%1 bills").arg(waiter.billCount)},
                                    {"value", Formatters::wholeRupees(waiter.totalRevenue)}});
    return rows;
}

QVariantList AdvancedReportsScreenModel::tabs() const
{
    // exportPdf and pdfBlocks compare the key with "overview", so that key cannot be renamed here
    // alone. The label goes into the PDF's title and file name.
    const auto tab = [](const char* key, const char* label, const char* icon, const QString& page) {
        return QVariantMap{{"key", QString::fromLatin1(key)},
                           {"label", QString::fromLatin1(label)},
                           {"icon", QString::fromLatin1(icon)},
                           {"page", page}};
    };
    // The report pages sit beside the hub's own file.
    const auto here = [](const char* file) { return QString::fromLatin1(file); };
    // exportPdf takes an index into this list, so the page has to keep this order.
    QVariantList tabs{tab("overview", "Overview", "dashboard", QString()),
                      tab("menuPerformance", "Menu Performance", "restaurant_menu", here("MenuPerformanceScreen.qml")),
                      tab("weeklyReport", "Weekly Report", "date_range", here("WeeklyReportScreen.qml")),
                      tab("pnlReport", "P&L Report", "account_balance", here("PnlReportScreen.qml")),
                      tab("peakHours", "Peak Hours", "schedule", here("PeakHoursScreen.qml")),
                      tab("itemSales", "Item Sales", "receipt_long", here("ItemSalesScreen.qml")),
                      tab("comparative", "Comparative", "compare_arrows", here("ComparativeScreen.qml")),
                      tab("feedbackReport", "Feedback Report", "star", here("FeedbackReportScreen.qml"))};
    // The GST tab comes last, so its coming or going leaves the indexes of the eight tabs before
    // it unchanged. The rights pointer is tested before it is read, as it is set only when the
    // catalogue holds the screen.
    if (!m_gstPage.isEmpty() && m_gstRights && m_gstRights->value().canView)
        tabs.append(tab("gstExport", "GST Report", "description", m_gstPage));
    return tabs;
}

QString AdvancedReportsScreenModel::pdfPeriodLine() const
{
    const auto day = [](const QDate& date) {
        return QStringLiteral("%1/%2/%3").arg(date.day()).arg(date.month()).arg(date.year());
    };
    // Follows the same midnight rule as periodText but prints the year as well, as in "Date Range:
    // 1/3/2025 - 7/3/2025".
    const QDate last = periodEnd().time() == QTime(0, 0) ? periodEnd().date().addDays(-1) : periodEnd().date();
    return QStringLiteral("Date Range: ") + day(periodStart().date()) + QStringLiteral(" - ") + day(last);
}

QList<ReportPdfBlock> AdvancedReportsScreenModel::pdfBlocks(const QString& key, const QString& label) const
{
    // Only the overview's figures are held by this model, so another tab gets a single block with
    // its label and a note, and no table.
    if (key != QLatin1String("overview"))
        return {{QStringLiteral("Report: ") + label, {}, {},
                 QStringLiteral("For detailed sub-report data, use the CSV export option.")}};
    QList<ReportPdfBlock> blocks;
    if (!m_overview)
        return blocks;
    // The PDF shows two decimals where the page shows whole rupees: 1234.5 prints as "1234.50".
    const auto money = [](double amount) { return QString::number(amount, 'f', 2); };
    // A section whose list is empty is left out, so no table head stands without rows. Order types
    // and waiters are part of the overview but get no section here.
    if (!m_overview->dailyRevenue.isEmpty()) {
        ReportPdfBlock block{QStringLiteral("Daily Revenue"), {QStringLiteral("Date"), QStringLiteral("Revenue (₹)")}, {}, {}};
        for (const ReportAmount& day : m_overview->dailyRevenue)
            block.rows.append({day.key, money(day.amount)});
        blocks.append(block);
    }
    if (!m_overview->topProducts.isEmpty()) {
        ReportPdfBlock block{QStringLiteral("Top Products"),
                             {QStringLiteral("#"), QStringLiteral("Name"), QStringLiteral("Qty"), QStringLiteral("Revenue (₹)")},
                             {},
                             {}};
        int rank = 0;
        for (const ProductSales& product : m_overview->topProducts)
            block.rows.append({QString::number(++rank), product.name, QString::number(product.quantity), money(product.revenue)});
        blocks.append(block);
    }
    if (!m_overview->paymentMethods.isEmpty()) {
        ReportPdfBlock block{QStringLiteral("Payment Methods"), {QStringLiteral("Method"), QStringLiteral("Amount (₹)")}, {}, {}};
        for (const ReportAmount& method : m_overview->paymentMethods)
            block.rows.append({method.key, money(method.amount)});
        blocks.append(block);
    }
    if (!m_overview->hourlyOrders.isEmpty()) {
        ReportPdfBlock block{QStringLiteral("Hourly Orders"), {QStringLiteral("Hour"), QStringLiteral("Orders")}, {}, {}};
        QList<HourCount> hours = m_overview->hourlyOrders;
        std::sort(hours.begin(), hours.end(), [](const HourCount& a, const HourCount& b) { return a.hour < b.hour; });
        // The PDF names hours on the 24-hour clock: 15 prints as "15:00" where the page shows
        // "3PM".
        for (const HourCount& hour : hours)
            block.rows.append({QString::number(hour.hour) + QStringLiteral(":00"), QString::number(hour.count)});
        blocks.append(block);
    }
    return blocks;
}

void AdvancedReportsScreenModel::exportPdf(int tab)
{
    const QVariantList all = tabs();
    // The tabs were just built anew, so an index from a longer, earlier list can be out of range;
    // the call then does nothing, as it does without services.
    if (tab < 0 || tab >= all.size() || !services())
        return;
    const QString key = all.at(tab).toMap().value("key").toString();
    const QString label = all.at(tab).toMap().value("label").toString();
    // Only the overview needs loaded data; the other tabs print a fixed note and can be exported
    // before a load has finished.
    if (key == QLatin1String("overview") && !m_overview) {
        say(QStringLiteral("No data loaded. Please load reports first."));
        return;
    }
    QString path;
    QByteArray pdf;
    // "Menu Performance" becomes "menu_performance_", then the time in milliseconds and ".pdf", so
    // later exports of the same tab get names of their own. The label is copied first because
    // replace changes the string it is called on.
    const QString name = QString(label).replace(QLatin1Char(' '), QLatin1Char('_')).toLower() + QLatin1Char('_')
                         + QString::number(services()->get<Clock>().now().millisecondsSinceEpoch()) + QStringLiteral(".pdf");
    // One try covers everything from building the PDF to flushing the file, so each failure ends
    // in the same kind of message and nothing is shared. `path` and `pdf` are declared outside it
    // because the sharing step needs them.
    try {
        pdf = reportPdf(QStringLiteral("Quelmo Direvoridav - ") + label + QStringLiteral(" Report"), pdfPeriodLine(),
                        pdfBlocks(key, label));
        const DocumentsFolder* documents = services()->find<DocumentsFolder>();
        if (!documents)
            throw std::runtime_error("No documents folder on this device");
        const QString folder = QDir(documents->path()).filePath(exportFolder);
        // mkpath also makes missing parent folders and succeeds when the folder is already there,
        // so repeated exports pass.
        if (!QDir().mkpath(folder))
            throw std::runtime_error(("Cannot make " + folder).toStdString());
        path = QDir(folder).filePath(name);
        QFile file(path);
        // A short write counts as a failure. The flush is checked as well, because QFile buffers
        // its output and an error on closing would otherwise go unnoticed.
        if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size() || !file.flush())
            throw std::runtime_error(("Cannot write " + path).toStdString());
    } catch (...) {
        say(QStringLiteral("PDF export failed: ") + ::errorText(std::current_exception()));
        return;
    }
    ShareSheet* sheet = services()->find<ShareSheet>();
    // Without a share sheet the saved file is the result, so the user is told where it lies.
    if (!sheet || !sheet->hasSheet()) {
        say(QStringLiteral("Saved to ") + path);
        return;
    }
    // The file stands whatever the sheet does: a refused share says where it went.
    run(
        QStringLiteral("exportPdf"),
        [sheet, pdf, name, label] {
            // The bytes and names are captured by copy, so the task does not depend on this call's
            // locals. The sheet is held as a plain pointer and has to live until the share has
            // started.
            return sheet->shareFiles({SharedFile{pdf, QStringLiteral("application/pdf"), name}}, label + QStringLiteral(" Report"));
        },
        [] {}, [this, path](const QString&) { say(QStringLiteral("Saved to ") + path); });
}
