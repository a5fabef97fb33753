#pragma once
#include "core/providers/provider.h"
#include "core/providers/record_list_model.h"
#include "core/widgets/screen_model.h"
#include "core/widgets/snack_bar_host.h"
#include "features/permissions/providers/route_permission_provider.h"
#include "features/tables/providers/table_providers.h"
#include "domain/permissions/permission_action.h"

#include <QColor>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class TableService;

// How the tables grid lays out in a width: the gaps, the width it takes (wider than the page
// when the columns need more, then it scrolls sideways) and the cards' height.
struct TableGridLayout
{
    bool compact = false;
    qreal gap = 16;
    qreal spacing = 12;
    qreal width = 0;
    qreal cellWidth = 0;
    qreal cardHeight = 148;
    bool scrolls = false;
    bool dense = false;

    static TableGridLayout of(qreal available, int columns, qreal textScale);
    QVariantMap toMap() const;
};

// "/tables": the store's tables as a grid of cards for one floor or all, the count of tables
// in each status over every floor, the density, floor, add, edit and delete controls, and what
// a card's tap and long press start. The floor choice outlives the page; a floor that no
// longer has tables falls back to all floors. Status changes and server assignments are not
// waited for: the grid follows the live tables.
class TablesScreenModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RecordListModel* tables READ tables CONSTANT)
    Q_PROPERTY(bool resolved READ resolved NOTIFY rightsChanged)
    Q_PROPERTY(bool canView READ canView NOTIFY rightsChanged)
    Q_PROPERTY(bool canCreate READ canCreate NOTIFY rightsChanged)
    Q_PROPERTY(bool canUpdate READ canUpdate NOTIFY rightsChanged)
    Q_PROPERTY(bool canDelete READ canDelete NOTIFY rightsChanged)
    Q_PROPERTY(QString deniedText READ deniedText CONSTANT)
    Q_PROPERTY(QVariantList statusChips READ statusChips NOTIFY summaryChanged)
    Q_PROPERTY(bool showsFloorSelector READ showsFloorSelector NOTIFY floorsChanged)
    Q_PROPERTY(QStringList floorLabels READ floorLabels NOTIFY floorsChanged)
    Q_PROPERTY(int floorIndex READ floorIndex NOTIFY floorsChanged)
    Q_PROPERTY(bool showsActionsMenu READ showsActionsMenu NOTIFY changed)
    Q_PROPERTY(QVariantList actionEntries READ actionEntries NOTIFY rightsChanged)
    Q_PROPERTY(int phoneColumns READ phoneColumns NOTIFY densityChanged)
    Q_PROPERTY(int wideColumns READ wideColumns NOTIFY densityChanged)
    Q_PROPERTY(SnackBarHost* snackBar READ snackBar CONSTANT)
public:
    explicit TablesScreenModel(QObject* parent = nullptr);
    explicit TablesScreenModel(const ServiceSet& services, QObject* parent = nullptr);
    ~TablesScreenModel() override;

    RecordListModel* tables() { return &m_tables; }
    const QList<TableModel>& shownTables() const { return m_tables.records(); }
    bool resolved() const;
    bool canView() const;
    bool canCreate() const;
    bool canUpdate() const;
    bool canDelete() const;
    QString deniedText() const;

    // {"name", "label", "count", "color"} for available, occupied, reserved, billing: all floors.
    QVariantList statusChips() const;
    qint64 countOf(TableStatus status) const;

    // At least two floors have tables.
    bool showsFloorSelector() const;
    // "All Floors", then "Ground Floor" for 0 and "Floor " and the number for any other.
    QStringList floorLabels() const;
    static QString floorLabel(qint64 floor);
    // The chosen entry of floorLabels: 0 for all floors.
    int floorIndex() const;
    Q_INVOKABLE void chooseFloor(int index);

    // There are tables shown and the user may edit or delete.
    bool showsActionsMenu() const;
    // {"key", "text", "icon"}: "Edit table" with update, "Delete table" with delete.
    QVariantList actionEntries() const;

    int phoneColumns() const { return m_phoneColumns; }
    int wideColumns() const { return m_wideColumns; }
    // The count the density button shows and advances in a page of this width.
    Q_INVOKABLE int columnsFor(qreal width) const;
    Q_INVOKABLE QString densityTip(qreal width) const;
    Q_INVOKABLE void cycleDensity(qreal width);
    static int nextColumns(int columns, bool phone);
    // The controls follow the status chips when the shell already heads the page or the page is
    // desktop wide; otherwise they are the actions of the page's own app bar.
    Q_INVOKABLE static bool controlsInStatusBar(qreal width, bool shellHeader = false);
    Q_INVOKABLE static QVariantMap gridLayout(qreal width, int columns, qreal textScale);

    Q_INVOKABLE static QColor statusColor(const QString& statusName);
    Q_INVOKABLE static QString statusLabel(const QString& statusName);

    // The add form opens with the create right, else the denial shows.
    Q_INVOKABLE void requestAdd();
    // The chooser of "Edit table" or "Delete table" over the tables shown: {"id", "name",
    // "detail", "enabled", "danger"}; only available tables may be deleted.
    Q_INVOKABLE QVariantList chooserRows(const QString& action) const;
    // A row picked: the edit form, or the delete confirmation, each under its right read afresh.
    Q_INVOKABLE void chooseTable(const QString& action, const QString& tableId);
    Q_INVOKABLE void deleteTable(const QString& tableId);

    // A card's tap: order taking for an available table, its order for another with one, else
    // the dialog of a table without an order.
    Q_INVOKABLE void tapTable(const QString& tableId);
    // The long-press sheet: {"key", "text", "icon"}; none without the update right.
    Q_INVOKABLE QVariantList sheetEntries(const QString& tableId) const;
    // "reserve", "free" or "assign".
    Q_INVOKABLE void sheetAction(const QString& tableId, const QString& key);
    // The no-order dialog's two ways on.
    Q_INVOKABLE void markAvailable(const QString& tableId);
    Q_INVOKABLE void startOrder(const QString& tableId);
    Q_INVOKABLE void assignServer(const QString& tableId, const QString& serverId, const QString& serverName);
    Q_INVOKABLE QVariant tableOf(const QString& tableId) const;

    // "/orders/new?tableId=…&tableName=…", the name encoded as a URI component.
    static QString newOrderPath(const TableModel& table);
    static QString orderPath(const TableModel& table);
    // "This table is marked as reserved but has no linked order." and so on.
    static QString noOrderText(const TableModel& table);

    SnackBarHost* snackBar() { return &m_snackBar; }

signals:
    void rightsChanged();
    void summaryChanged();
    void floorsChanged();
    void densityChanged();
    void changed();
    void pushRequested(const QString& location);
    void addDialogRequested();
    void editDialogRequested(const QVariant& table);
    void deleteConfirmationRequested(const QString& tableId, const QString& question);
    void noOrderDialogRequested(const QString& tableId, const QString& title, const QString& text);
    void serverDialogRequested(const QVariant& table);

private:
    void attach(const ServiceSet* services) override;
    void showList();
    void checkFloor();
    const TableModel* find(const QString& tableId) const;
    // The current right, or its denial in the snack bar.
    bool allowed(PermissionAction action);

    TableService* m_service = nullptr;
    ProviderHandle<RoutePermissionProvider> m_rights;
    ProviderHandle<TablesStreamProvider> m_all;
    ProviderHandle<AvailableFloorsProvider> m_floors;
    ProviderHandle<SelectedFloorProvider> m_floor;
    ProviderHandle<FilteredTablesProvider> m_list;
    ProviderHandle<TableStatusSummaryProvider> m_summary;
    RecordList<TableModel> m_tables;
    SnackBarHost m_snackBar;
    int m_phoneColumns = 2;
    int m_wideColumns = 4;
};
