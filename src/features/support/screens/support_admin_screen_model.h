#pragma once
#include "core/providers/provider.h"
#include "core/providers/record_list_model.h"
#include "core/widgets/screen_model.h"
#include "features/support/providers/support_providers.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class Clock;

// "/super-admin/support": every store's tickets, most recently updated first, polled, with a
// status filter by stored name ("" for all; choosing the chosen chip keeps it). A filter that
// leaves nothing says so by the stored name ("No inProgress tickets").
class SupportAdminScreenModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RecordListModel* tickets READ tickets CONSTANT)
    Q_PROPERTY(QString filter READ filter NOTIFY filterChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY filterChanged)
    Q_PROPERTY(QVariantList filters READ filters CONSTANT)
public:
    explicit SupportAdminScreenModel(QObject* parent = nullptr);
    explicit SupportAdminScreenModel(const ServiceSet& services, QObject* parent = nullptr);
    ~SupportAdminScreenModel() override;

    RecordListModel* tickets() { return &m_shown; }
    const QList<SupportTicket>& shown() const { return m_shown.records(); }
    QString filter() const { return m_filter; }
    QString emptyText() const;
    // "value" and "label" of each chip, "All" first.
    static QVariantList filters();

    Q_INVOKABLE void choose(const QString& status);

signals:
    void filterChanged();

protected:
    void attach(const ServiceSet* services) override;

private:
    void showList();

    const Clock* m_clock = nullptr;
    ProviderHandle<AllAdminTicketsProvider> m_list;
    RecordList<SupportTicket> m_shown;
    QString m_filter;
};
