#pragma once
#include "core/providers/provider.h"
#include "core/providers/record_list_model.h"
#include "core/widgets/screen_model.h"
#include "features/orders/providers/order_providers.h"
#include "features/permissions/providers/route_permission_provider.h"

#include <QColor>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class Clock;

// "/orders": the store's open orders, newest first, narrowed to one order type when one is
// chosen (the choice stays for the run). Each card opens the order; the add button opens order
// taking with the create right of "/orders".
class OrdersScreenModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RecordListModel* orders READ orders CONSTANT)
    Q_PROPERTY(bool resolved READ resolved NOTIFY rightsChanged)
    Q_PROPERTY(bool canView READ canView NOTIFY rightsChanged)
    Q_PROPERTY(bool canCreate READ canCreate NOTIFY rightsChanged)
    Q_PROPERTY(QString deniedText READ deniedText CONSTANT)
    Q_PROPERTY(QString filter READ filter NOTIFY filterChanged)
    Q_PROPERTY(QVariantList filterEntries READ filterEntries CONSTANT)
public:
    explicit OrdersScreenModel(QObject* parent = nullptr);
    explicit OrdersScreenModel(const ServiceSet& services, QObject* parent = nullptr);
    ~OrdersScreenModel() override;

    RecordListModel* orders() { return &m_orders; }
    const QList<OrderModel>& shownOrders() const { return m_orders.records(); }
    bool resolved() const;
    bool canView() const;
    bool canCreate() const;
    QString deniedText() const;

    // The chosen type's name; empty for all.
    QString filter() const;
    // "All Orders" (name empty), then each type as its emoji, a blank and its label.
    static QVariantList filterEntries();
    Q_INVOKABLE void setFilter(const QString& typeName);

    // The table's name, else the type's label.
    Q_INVOKABLE static QString placeOf(const QVariant& order);
    // "2× Dal, 3× Naan".
    Q_INVOKABLE static QString linesOf(const QVariant& order);
    // The sum of the quantities and " items".
    Q_INVOKABLE static QString itemsOf(const QVariant& order);
    Q_INVOKABLE static QString totalOf(const QVariant& order);
    Q_INVOKABLE static QString statusLabelOf(const QVariant& order);
    Q_INVOKABLE static QColor statusColorOf(const QVariant& order);
    // "59m ago", "2h 15m ago": computed when asked, no timer moves it.
    Q_INVOKABLE QString ageOf(const QVariant& order) const;
    // Where a card leads.
    Q_INVOKABLE static QString pathOf(const QString& orderId);

signals:
    void rightsChanged();
    void filterChanged();

private:
    void attach(const ServiceSet* services) override;
    void showList();

    Clock* m_clock = nullptr;
    ProviderHandle<RoutePermissionProvider> m_rights;
    ProviderHandle<OrderTypeFilterProvider> m_filter;
    ProviderHandle<FilteredActiveOrdersProvider> m_list;
    RecordList<OrderModel> m_orders;
};
