#pragma once
#include "core/providers/provider.h"
#include "core/providers/record_list_model.h"
#include "core/widgets/screen_model.h"
#include "core/widgets/snack_bar_host.h"
#include "features/orders/providers/order_providers.h"

#include <QColor>
#include <QtQml/qqmlregistration.h>
#include <memory>

class ClockTimer;
class Clock;
class OrderService;

// "/kitchen": every order still to cook as a card, oldest first, with its age, its rush and VIP
// marks and its lines. A tap moves a line from pending to preparing to ready, "All Ready" the
// whole order; neither is waited for, and a refused or failed one shows in the snack bar. The
// page redraws every 30 seconds on the app's clock so ages and overdue colours stay current.
class KitchenDisplayScreenModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RecordListModel* orders READ orders CONSTANT)
    Q_PROPERTY(QString countText READ countText NOTIFY countChanged)
    Q_PROPERTY(int redraws READ redraws NOTIFY redrawn)
    Q_PROPERTY(SnackBarHost* snackBar READ snackBar CONSTANT)
public:
    static constexpr std::chrono::milliseconds redrawInterval{30000};
    // Fifteen minutes or more.
    static constexpr qint64 overdueMinutes = 15;

    explicit KitchenDisplayScreenModel(QObject* parent = nullptr);
    explicit KitchenDisplayScreenModel(const ServiceSet& services, QObject* parent = nullptr);
    ~KitchenDisplayScreenModel() override;

    RecordListModel* orders() { return &m_orders; }
    const QList<OrderModel>& shownOrders() const { return m_orders.records(); }
    // "3 orders" once the list is there; empty while it loads or after a failure.
    QString countText() const;
    // Goes up on every redraw; bindings that read it are computed again.
    int redraws() const { return m_redraws; }
    SnackBarHost* snackBar() { return &m_snackBar; }

    // Whole minutes since the order was placed, truncated.
    qint64 minutesOf(const OrderModel& order) const;
    Q_INVOKABLE bool isOverdue(const QVariant& order) const;
    // "14m" below an hour, "1h 15m" from an hour on.
    Q_INVOKABLE QString ageText(const QVariant& order) const;
    Q_INVOKABLE QColor headerColor(const QVariant& order) const;
    Q_INVOKABLE QColor borderColor(const QVariant& order) const;
    Q_INVOKABLE qreal borderWidth(const QVariant& order) const;
    Q_INVOKABLE QColor ageColor(const QVariant& order) const;
    // The title: the table's name, else "#" and the number.
    Q_INVOKABLE static QString titleOf(const QVariant& order);
    // The order's notes without the blanks around them; empty when nothing is left.
    Q_INVOKABLE static QString notesOf(const QVariant& order);
    // A line's colour by its status; "" for the theme's normal and muted text.
    Q_INVOKABLE static QString lineColor(const QString& lineStatus);

    // Columns by the width the content has: one below 480, two below 700, three below 1100.
    Q_INVOKABLE static int columnsFor(qreal width);
    // The grid tiles' width over height; the single column takes the cards' own height.
    Q_INVOKABLE static qreal tileAspectFor(qreal width);

    // Pending to preparing, preparing to ready; a ready or served line stays.
    Q_INVOKABLE void advanceLine(const QString& orderId, int index);
    Q_INVOKABLE void markAllReady(const QString& orderId);

signals:
    void redrawn();
    void countChanged();

private:
    void attach(const ServiceSet* services) override;
    void showList();
    void start(QCoro::Task<> write);
    void showCount();

    Clock* m_clock = nullptr;
    OrderService* m_service = nullptr;
    ProviderHandle<KitchenOrdersProvider> m_list;
    QString m_countText;
    RecordList<OrderModel> m_orders;
    std::unique_ptr<ClockTimer> m_redraw;
    int m_redraws = 0;
    SnackBarHost m_snackBar;
};
