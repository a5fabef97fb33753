#pragma once
#include "core/providers/provider.h"
#include "core/providers/record_list_model.h"
#include "core/widgets/screen_model.h"
#include "core/widgets/snack_bar_host.h"
#include "features/orders/providers/order_providers.h"
#include "features/orders/screens/order_line_row.h"
#include "features/permissions/providers/route_permission_provider.h"

#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

class OrderService;
class TableService;

// "/orders/:id": one order, live, with its head, its lines and their kitchen states, and its
// total. The menu and the buttons follow the rights and the order's status; line changes, "Mark
// Served", the cancel and the missing order's table actions are not waited for, and a refused
// or failed one shows in a snack bar (the page's own, or the shell's once the page has closed).
// The status is Empty while the order does not exist.
class OrderDetailScreenModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString orderId READ orderId WRITE setOrderId NOTIFY argumentsChanged)
    Q_PROPERTY(QString tableId READ tableId WRITE setTableId NOTIFY argumentsChanged)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QVariantList headRows READ headRows NOTIFY changed)
    Q_PROPERTY(RecordListModel* lines READ lines CONSTANT)
    Q_PROPERTY(bool editable READ editable NOTIFY changed)
    Q_PROPERTY(QString totalText READ totalText NOTIFY changed)
    Q_PROPERTY(bool showsMenu READ showsMenu NOTIFY changed)
    Q_PROPERTY(QVariantList menuEntries READ menuEntries NOTIFY changed)
    Q_PROPERTY(bool showsMarkServed READ showsMarkServed NOTIFY changed)
    Q_PROPERTY(bool showsGenerateBill READ showsGenerateBill NOTIFY changed)
    Q_PROPERTY(bool showsTableActions READ showsTableActions NOTIFY changed)
    Q_PROPERTY(QString cancelQuestion READ cancelQuestion NOTIFY changed)
    Q_PROPERTY(QVariantList lineStates READ lineStates CONSTANT)
    Q_PROPERTY(SnackBarHost* snackBar READ snackBar CONSTANT)
public:
    explicit OrderDetailScreenModel(QObject* parent = nullptr);
    OrderDetailScreenModel(const ServiceSet& services, QObject* parent = nullptr);
    ~OrderDetailScreenModel() override;

    QString orderId() const { return m_orderId; }
    void setOrderId(const QString& id);
    QString tableId() const { return m_tableId; }
    void setTableId(const QString& id);

    const std::optional<OrderModel>& order() const { return m_order; }
    // "Order #12" once the order is there, else "Order".
    QString title() const;
    // The head card: {"label", "value"} for Table, Type, Status, Waiter (with one), Placed and
    // Notes (when not empty).
    QVariantList headRows() const;
    RecordListModel* lines() { return &m_lines; }
    const QList<OrderLineRow>& shownLines() const { return m_lines.records(); }
    // Neither billed nor cancelled.
    bool editable() const;
    QString totalText() const;

    bool mayAmend() const;
    bool mayCancel() const;
    bool mayBill() const;
    bool showsMenu() const;
    // {"key", "text", "danger"}: "Add Items", "Generate Bill", "Cancel Order", each under its right.
    QVariantList menuEntries() const;
    QStringList menuKeys() const;
    bool showsMarkServed() const;
    bool showsGenerateBill() const;
    // The order is gone and the page was opened for a table.
    bool showsTableActions() const;
    QString cancelQuestion() const;
    // The four line states in order, as {"name", "label"}.
    static QVariantList lineStates();
    SnackBarHost* snackBar() { return &m_snackBar; }

    // The hour and minute of the local time, each of two digits (09:05).
    static QString formatTime(const QDateTime& time);

    // "add_items", "generate_bill" or "cancel", each under its right read afresh; anything
    // else does nothing.
    Q_INVOKABLE void handleAction(const QString& action);
    Q_INVOKABLE void setLineStatus(int index, const QString& statusName);
    Q_INVOKABLE void markServed();
    // The confirmation's "Cancel Order": the order is cancelled and the page closes.
    Q_INVOKABLE void cancelOrder();
    // The missing order's actions: the table set available, then order taking for it in place
    // of this page, or back.
    Q_INVOKABLE void startNewOrderForTable();
    Q_INVOKABLE void markTableAvailable();

signals:
    void argumentsChanged();
    void changed();
    // A page to put above this one.
    void pushRequested(const QString& location);
    // A page to show in place of this one.
    void replaceRequested(const QString& location);
    void cancelConfirmationRequested();
    // The page closes (back, else to the orders list).
    void closeRequested();

private:
    void attach(const ServiceSet* services) override;
    void watchOrder();
    void showOrder();
    void showRefusal(QCoro::Task<> write);
    void showRefusalOnShell(QCoro::Task<> write);
    void freeTable();

    QString m_orderId;
    QString m_tableId;
    std::optional<OrderModel> m_order;

    const ServiceSet* m_services = nullptr;
    OrderService* m_orders = nullptr;
    TableService* m_tables = nullptr;
    QPointer<SnackBarHost> m_shellSnackBar;
    ProviderHandle<RoutePermissionProvider> m_orderRights;
    ProviderHandle<RoutePermissionProvider> m_billingRights;
    ProviderHandle<OrderDetailProvider> m_live;
    RecordList<OrderLineRow> m_lines;
    SnackBarHost m_snackBar;
};
