#pragma once
#include "core/widgets/screen_model.h"
#include "core/widgets/snack_bar_host.h"
#include "domain/monitoring/error_groups.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class Clipboard;
class Clock;
class MonitoringService;

// "/super-admin/errors": the health card over the last 24 hours, the strip of the last 30 days,
// the filters and the grouped errors with their details, copy, resolve and the clean-up of logs
// older than 30 days. Each visit loads afresh; a failed read shows its section's error, never an
// all-clear. The list's status is the page's.
class ErrorsScreenModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(SnackBarHost* snackBar READ snackBar CONSTANT)
    Q_PROPERTY(ScreenModel::Status healthStatus READ healthStatus NOTIFY changed)
    Q_PROPERTY(QString healthError READ healthError NOTIFY changed)
    Q_PROPERTY(bool healthy READ healthy NOTIFY changed)
    Q_PROPERTY(QString healthLine READ healthLine NOTIFY changed)
    Q_PROPERTY(ScreenModel::Status trendStatus READ trendStatus NOTIFY changed)
    Q_PROPERTY(QString trendError READ trendError NOTIFY changed)
    Q_PROPERTY(QVariantList days READ days NOTIFY changed)
    Q_PROPERTY(QString shareText READ shareText NOTIFY changed)
    Q_PROPERTY(QString shareColour READ shareColour NOTIFY changed)
    Q_PROPERTY(QString platformFilter READ platformFilter NOTIFY changed)
    Q_PROPERTY(QString severityFilter READ severityFilter NOTIFY changed)
    Q_PROPERTY(bool hideResolved READ hideResolved NOTIFY changed)
    Q_PROPERTY(QString resolvedChipText READ resolvedChipText NOTIFY changed)
    Q_PROPERTY(QVariantList groups READ groups NOTIFY changed)
    Q_PROPERTY(QString emptyHint READ emptyHint NOTIFY changed)
public:
    explicit ErrorsScreenModel(QObject* parent = nullptr);
    explicit ErrorsScreenModel(const ServiceSet& services, QObject* parent = nullptr);

    Status healthStatus() const { return m_healthStatus; }
    QString healthError() const { return m_healthError; }
    bool healthy() const;
    // "Uptime: 24h · Errors (24h): 7", a "?" for a figure not there.
    QString healthLine() const;
    Status trendStatus() const { return m_trendStatus; }
    QString trendError() const { return m_trendError; }
    // Oldest first, each "colour" and "tip".
    QVariantList days() const;
    QString shareText() const;
    QString shareColour() const;
    QString platformFilter() const { return m_platform; }
    QString severityFilter() const { return m_severity; }
    bool hideResolved() const { return m_hideResolved; }
    QString resolvedChipText() const;
    // The groups the filters let through, each ready to draw (see groupView).
    QVariantList groups() const;
    QString emptyHint() const;
    QList<GroupedError> shownGroups() const;

    // One group as its card shows it.
    static QVariantMap groupView(const GroupedError& group, const QDateTime& now);

    Q_INVOKABLE void refresh();
    // "" for All, else "android", "web", "windows".
    Q_INVOKABLE void choosePlatform(const QString& platform);
    // Tapping the chosen one again clears it.
    Q_INVOKABLE void chooseSeverity(const QString& severity);
    Q_INVOKABLE void toggleResolved();
    // By the card's index among the shown groups.
    Q_INVOKABLE void copy(int index);
    Q_INVOKABLE void resolve(int index);
    Q_INVOKABLE void cleanUp();

    SnackBarHost* snackBar() { return &m_snackBar; }

signals:
    void changed();

protected:
    void attach(const ServiceSet* services) override;

private:
    void loadGroups();
    void loadDays();

    SnackBarHost m_snackBar;
    const MonitoringService* m_service = nullptr;
    const Clock* m_clock = nullptr;
    Clipboard* m_clipboard = nullptr;
    QList<GroupedError> m_groups;
    QVariantMap m_health;
    Status m_healthStatus = Status::Loading;
    QString m_healthError;
    QList<DailyErrorCount> m_days;
    Status m_trendStatus = Status::Loading;
    QString m_trendError;
    QString m_platform;
    QString m_severity;
    bool m_hideResolved = true;
};
