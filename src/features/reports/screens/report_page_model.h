#pragma once
#include "features/permissions/widgets/rights_page_model.h"

#include <QDateTime>
#include <QtQml/qqmlregistration.h>

class AdvancedReportsService;
class Clock;

// What the report pages share: a load only on the page's button (or a picked range), and a
// failed load as the page's error with its earlier result kept. A ranged page's period ends now
// and starts a set number of days back; the others work out their own period at each load.
// They follow the rights on "/reports".
class ReportPageModel : public RightsPageModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the base of the report pages' view-models")
    Q_PROPERTY(QDateTime periodStart READ periodStart NOTIFY periodChanged)
    Q_PROPERTY(QDateTime periodEnd READ periodEnd NOTIFY periodChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY resultChanged)
public:
    // `days` back from now for a ranged page; 0 for a page of its own fixed period.
    ReportPageModel(int days, QObject* parent);

    QDateTime periodStart() const { return m_start; }
    QDateTime periodEnd() const { return m_end; }
    bool loading() const { return m_loading; }
    bool loaded() const { return m_loaded; }

    Q_INVOKABLE void load();
    // A picked range: from its first day's midnight to the midnight after its last day; loads.
    Q_INVOKABLE void setRange(const QDateTime& first, const QDateTime& last);

signals:
    void periodChanged();
    void loadingChanged();
    void resultChanged();

protected:
    void attach(const ServiceSet* services) override;
    // Starts the page's queries through `run`, ending with `finish`; a ranged page's over
    // [periodStart, periodEnd).
    virtual void query() = 0;
    const AdvancedReportsService& reports() const { return *m_reports; }
    QDateTime now() const;
    // Back to the page's button: what was loaded no longer stands.
    void clearResult();
    // 00:00 of the Monday of the week `at` falls in.
    static QDateTime weekStartOf(const QDateTime& at);
    // Takes a query's end: the result was stored (`ok`) or the error is the page's.
    void finish(bool ok, const QString& error = {});

private:
    void setLoading(bool loading);

    int m_days;
    const AdvancedReportsService* m_reports = nullptr;
    const Clock* m_clock = nullptr;
    QDateTime m_start;
    QDateTime m_end;
    bool m_loading = false;
    bool m_loaded = false;
};
