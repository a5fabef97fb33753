#pragma once
#include "core/providers/provider.h"
#include "features/permissions/providers/route_permission_provider.h"
#include "features/permissions/widgets/rights_page_model.h"
#include "features/reports/providers/dashboard_providers.h"

#include <QDateTime>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// "/dashboard": one period of the store's sales (today at first, kept while the app runs): the
// summary with its tender split, expenses and profit, Quick Access to what the user may view,
// the last seven days' sales, the most sold dishes and, for those who may view "/wastage", the
// period's wastage. Its header shares the summary as text and lays it out as a PDF.
class DashboardWebScreenModel : public RightsPageModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int period READ period NOTIFY periodChanged)
    Q_PROPERTY(int offset READ offset NOTIFY periodChanged)
    Q_PROPERTY(bool showsArrows READ showsArrows NOTIFY periodChanged)
    Q_PROPERTY(QString periodLabel READ periodLabel NOTIFY periodChanged)
    Q_PROPERTY(QString dateRangeLabel READ dateRangeLabel NOTIFY periodChanged)
    Q_PROPERTY(QDateTime rangeStart READ rangeStart NOTIFY periodChanged)
    Q_PROPERTY(QDateTime rangeEnd READ rangeEnd NOTIFY periodChanged)
    Q_PROPERTY(bool hasCustomRange READ hasCustomRange NOTIFY periodChanged)
    Q_PROPERTY(bool summaryLoading READ summaryLoading NOTIFY summaryChanged)
    Q_PROPERTY(QString summaryError READ summaryError NOTIFY summaryChanged)
    // The seven figures {key, title, value, percent, icon, colour}: total sales, billing, cash,
    // UPI, credit, expenses, profit.
    Q_PROPERTY(QVariantList summaryCards READ summaryCards NOTIFY summaryChanged)
    // {title, icon, entries: [{label, icon, route}]}, only what the user may view.
    Q_PROPERTY(QVariantList quickAccess READ quickAccess NOTIFY quickAccessChanged)
    Q_PROPERTY(bool chartLoading READ chartLoading NOTIFY chartChanged)
    // Seven days, the oldest first {weekday "Mon", total, ratio of the scale, stub}.
    Q_PROPERTY(QVariantList chartDays READ chartDays NOTIFY chartChanged)
    // The top of the chart's scale: 1.2 times the best day, 100 when none sold.
    Q_PROPERTY(double chartScale READ chartScale NOTIFY chartChanged)
    Q_PROPERTY(bool dishesLoading READ dishesLoading NOTIFY dishesChanged)
    Q_PROPERTY(bool dishesFailed READ dishesFailed NOTIFY dishesChanged)
    // At most five {rank, name, quantity, revenueText}.
    Q_PROPERTY(QVariantList dishes READ dishes NOTIFY dishesChanged)
    Q_PROPERTY(bool showsWastage READ showsWastage NOTIFY wastageChanged)
    Q_PROPERTY(bool wastageLoading READ wastageLoading NOTIFY wastageChanged)
    Q_PROPERTY(QString wastageError READ wastageError NOTIFY wastageChanged)
    Q_PROPERTY(int wastageCount READ wastageCount NOTIFY wastageChanged)
    Q_PROPERTY(QString wastageTotalText READ wastageTotalText NOTIFY wastageChanged)
    // The five reasons in order {label, valueText, ratio}.
    Q_PROPERTY(QVariantList wastageReasons READ wastageReasons NOTIFY wastageChanged)
    // At most five {rank, name, entriesText, costText}, the costliest first.
    Q_PROPERTY(QVariantList wastageIngredients READ wastageIngredients NOTIFY wastageChanged)
public:
    explicit DashboardWebScreenModel(QObject* parent = nullptr);
    explicit DashboardWebScreenModel(const ServiceSet& services, QObject* parent = nullptr);

    int period() const;
    int offset() const;
    bool showsArrows() const { return period() != int(ReportPeriod::custom); }
    QString periodLabel() const { return periodLabelOf(period()); }
    QString dateRangeLabel() const;
    QDateTime rangeStart() const { return range().start; }
    QDateTime rangeEnd() const { return range().end; }
    bool hasCustomRange() const;
    DateRange range() const;

    bool summaryLoading() const;
    QString summaryError() const;
    QVariantList summaryCards() const;
    QVariantList quickAccess() const;
    bool chartLoading() const;
    QVariantList chartDays() const;
    double chartScale() const;
    bool dishesLoading() const;
    bool dishesFailed() const;
    QVariantList dishes() const;
    bool showsWastage() const;
    bool wastageLoading() const;
    QString wastageError() const;
    int wastageCount() const;
    QString wastageTotalText() const;
    QVariantList wastageReasons() const;
    QVariantList wastageIngredients() const;

    Q_INVOKABLE static QString periodLabelOf(int period);
    // A chip: its period from offset 0 (custom then opens the picker, in the view).
    Q_INVOKABLE void selectPeriod(int period);
    Q_INVOKABLE void previousPeriod();
    // Never past the current period.
    Q_INVOKABLE void nextPeriod();
    // The picked days, whole.
    Q_INVOKABLE void setCustomRange(const QDateTime& first, const QDateTime& last);

    // The summary as text, or nothing while there is none.
    QString shareText() const;
    Q_INVOKABLE void share();
    Q_INVOKABLE void exportPdf();
    // The one A4 page of the report, or empty while there is no summary.
    QByteArray reportPdf() const;

    static QString dateRangeLabelOf(const DateRange& range);

signals:
    void periodChanged();
    void summaryChanged();
    void quickAccessChanged();
    void chartChanged();
    void dishesChanged();
    void wastageChanged();

protected:
    void attach(const ServiceSet* services) override;

private:
    void followWastage();
    QString shopName() const;

    SelectedPeriodProvider* m_period = nullptr;
    PeriodOffsetProvider* m_offset = nullptr;
    CustomDateRangeProvider* m_custom = nullptr;
    const Clock* m_clock = nullptr;
    ProviderHandle<SalesSummaryProvider> m_summary;
    ProviderHandle<DashboardBillsProvider> m_week;
    ProviderHandle<TopProductsProvider> m_dishes;
    ProviderHandle<RoutePermissionProvider> m_wastageRights;
    ProviderHandle<DashboardWastageProvider> m_wastage;
    QList<std::pair<QString, ProviderHandle<RoutePermissionProvider>>> m_entryRights;
};
