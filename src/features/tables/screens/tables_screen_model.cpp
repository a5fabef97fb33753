/*
 * Runs the tables page: the grid of tables, the floor filter, the status counts, the menus and the
 * writes they lead to. Attaching watches the rights, the table lists, the floors and the counts,
 * and their changes are passed on as this model's signals. User actions arrive with a table id,
 * are looked up again in the shown records and are checked against the rights before a write is
 * started or a dialog or route is requested by signal. The rows themselves are replaced only in
 * showList(), from the filtered list.
 */
#include "features/tables/screens/tables_screen_model.h"

#include "core/modules/service_set.h"
#include "core/async/unobserved.h"
#include "core/design/responsive_helper.h"
#include "core/routing/route_location.h"
#include "features/permissions/services/permission_center.h"
#include "features/tables/services/table_service.h"
#include "core/providers/provider_scope.h"

#include <algorithm>

namespace {
const QString tablesRoute = QStringLiteral("/tables");
// This order is the order of the status chips.
constexpr TableStatus tableStatuses[] = {TableStatus::available, TableStatus::occupied, TableStatus::reserved,
                                         TableStatus::billing};

QVariantMap tableMenuEntry(const QString& key, const QString& text, const QString& icon)
{
    return {{QStringLiteral("key"), key}, {QStringLiteral("text"), text}, {QStringLiteral("icon"), icon}};
}
}  // namespace

// Works out the sizes of the grid from the width at hand, the wished columns and the text scale.
// Below 600 the columns always share the width; from 600 on a cell keeps at least 96, and the grid
// grows wider than its space and scrolls when they do not fit.
TableGridLayout TableGridLayout::of(qreal available, int columns, qreal textScale)
{
    TableGridLayout layout;
    // A count of 0 or less is taken as one column, since the cell width is divided by it.
    const int n = std::max(columns, 1);
    layout.compact = available < 600;
    layout.gap = layout.compact ? 8 : 16;
    layout.spacing = layout.compact ? 8 : 12;
    layout.width = available;
    if (!layout.compact) {
        // Cells, two outer gaps and the spacing between: 8 columns need 768 + 32 + 84 = 884, so at
        // 700 the grid becomes 884 wide and scrolls.
        const qreal needed = n * 96 + 2 * layout.gap + (n - 1) * layout.spacing;
        if (available < needed) {
            layout.width = needed;
            layout.scrolls = true;
        }
    }
    // In a compact grid of 360 with 2 columns this is (360 - 16 - 8) / 2 = 168. The lower bound of
    // 0 covers a width too small even for the gaps, such as 0.
    layout.cellWidth = std::max<qreal>(0, (layout.width - 2 * layout.gap - (n - 1) * layout.spacing) / n);
    const qreal scaled = 148 * textScale;
    // A card is never lower than its scaled text needs. In the wide layout it also grows with its
    // cell: at text scale 1, a cell of 220 gives 200 and one of 110 stays at 148.
    layout.cardHeight = layout.compact ? scaled : std::max(scaled, layout.cellWidth / 1.1);
    layout.dense = layout.compact && n > 2;
    return layout;
}

QVariantMap TableGridLayout::toMap() const
{
    return {{QStringLiteral("compact"), compact},     {QStringLiteral("gap"), gap},
            {QStringLiteral("spacing"), spacing},     {QStringLiteral("width"), width},
            {QStringLiteral("cellWidth"), cellWidth}, {QStringLiteral("cardHeight"), cardHeight},
            {QStringLiteral("scrolls"), scrolls},     {QStringLiteral("dense"), dense}};
}

TablesScreenModel::TablesScreenModel(QObject* parent) : ScreenModel(parent)
{
    connect(this, &ScreenModel::message, &m_snackBar, &SnackBarHost::showMessage);
    // Whether the actions menu shows depends on there being rows, so a new row count has to
    // announce it too.
    connect(&m_tables, &RecordListModel::countChanged, this, &TablesScreenModel::changed);
}

TablesScreenModel::TablesScreenModel(const ServiceSet& services, QObject* parent) : TablesScreenModel(parent)
{
    attachTo(&services);
}

TablesScreenModel::~TablesScreenModel() = default;

void TablesScreenModel::attach(const ServiceSet* services)
{
    if (!services)
        return;
    m_service = services->find<TableService>();
    ProviderScope& providers = services->get<ProviderScope>();
    m_rights = providers.watch<RoutePermissionProvider>(tablesRoute);
    connect(m_rights.get(), &ProviderBase::changed, this, &TablesScreenModel::rightsChanged);
    // The same rights also decide the actions menu and its entries, so both signals are sent.
    connect(m_rights.get(), &ProviderBase::changed, this, &TablesScreenModel::changed);
    m_all = providers.watch<TablesStreamProvider>();
    // The check listens to the unfiltered list: the filtered one cannot tell which floors still
    // have tables.
    connect(m_all.get(), &ProviderBase::changed, this, &TablesScreenModel::checkFloor);
    m_floors = providers.watch<AvailableFloorsProvider>();
    connect(m_floors.get(), &ProviderBase::changed, this, &TablesScreenModel::floorsChanged);
    m_floor = providers.watch<SelectedFloorProvider>();
    connect(m_floor.get(), &ProviderBase::changed, this, &TablesScreenModel::floorsChanged);
    m_summary = providers.watch<TableStatusSummaryProvider>();
    connect(m_summary.get(), &ProviderBase::changed, this, &TablesScreenModel::summaryChanged);
    m_list = providers.watch<FilteredTablesProvider>();
    connect(m_list.get(), &ProviderBase::changed, this, &TablesScreenModel::showList);
    // The watches report later changes only, so the present state is applied by hand. This comes
    // last because checkFloor() needs both the full list and the chosen floor.
    checkFloor();
    showList();
    emit rightsChanged();
    emit summaryChanged();
    emit floorsChanged();
}

void TablesScreenModel::showList()
{
    // While loading or after a failure the earlier rows stay in the list model; the status tells
    // the page what to show.
    if (!showProviderState(*m_list, QStringLiteral("Error: ") + m_list->errorText()))
        return;
    if (m_list->isLoading()) {
        setStatus(Status::Loading);
        return;
    }
    m_tables.setRecords(m_list->value());
    setStatus(m_tables.records().isEmpty() ? Status::Empty : Status::Ready);
    emit changed();
}

// A chosen floor whose last table went leaves no selector to undo it: show all floors again.
void TablesScreenModel::checkFloor()
{
    // Only a settled list may undo the choice; otherwise a reload or a passing error could drop a
    // floor that still exists. The null checks matter because the signal is connected before the
    // chosen floor is watched.
    if (!m_all || !m_floor || !m_all->hasValue() || m_all->isLoading() || m_all->hasError())
        return;
    const std::optional<qint64> chosen = m_floor->value();
    // After the reset no floor is chosen, so a further call finds nothing to do.
    if (chosen && !AvailableFloorsProvider::floorsOf(m_all->value()).contains(*chosen))
        m_floor->select(std::nullopt);
}

bool TablesScreenModel::resolved() const
{
    // Until services are attached there are no rights, and this and the four checks below answer
    // false.
    return m_rights && m_rights->value().resolved;
}

bool TablesScreenModel::canView() const
{
    return m_rights && m_rights->value().canView;
}

bool TablesScreenModel::canCreate() const
{
    return m_rights && m_rights->value().canCreate;
}

bool TablesScreenModel::canUpdate() const
{
    return m_rights && m_rights->value().canUpdate;
}

bool TablesScreenModel::canDelete() const
{
    return m_rights && m_rights->value().canDelete;
}

QString TablesScreenModel::deniedText() const
{
    return PermissionCenter::deniedViewMessage(tablesRoute);
}

qint64 TablesScreenModel::countOf(TableStatus status) const
{
    // The summary is empty while the tables load or fail, and then each status counts as 0.
    return m_summary ? m_summary->value().value(status, 0) : 0;
}

QVariantList TablesScreenModel::statusChips() const
{
    QVariantList chips;
    for (TableStatus status : tableStatuses)
        chips.append(QVariantMap{{QStringLiteral("name"), enumName(status)},
                                 {QStringLiteral("label"), enumLabel(status)},
                                 {QStringLiteral("count"), countOf(status)},
                                 {QStringLiteral("color"), statusColor(enumName(status))}});
    return chips;
}

bool TablesScreenModel::showsFloorSelector() const
{
    // With fewer than two floors there is nothing to choose between.
    return m_floors && m_floors->value().size() >= 2;
}

QString TablesScreenModel::floorLabel(qint64 floor)
{
    return floor == 0 ? QStringLiteral("Ground Floor") : QStringLiteral("Floor ") + QString::number(floor);
}

QStringList TablesScreenModel::floorLabels() const
{
    QStringList labels{QStringLiteral("All Floors")};
    if (m_floors)
        for (qint64 floor : m_floors->value())
            labels.append(floorLabel(floor));
    return labels;
}

int TablesScreenModel::floorIndex() const
{
    // Index 0 stands for all floors, so a floor's index is its place in the list plus one: with
    // floors 0 and 2, choosing 2 gives 2.
    if (!m_floor || !m_floors || !m_floor->value())
        return 0;
    // A chosen floor that is not in the list, as while the tables load, shows as all floors; the
    // choice itself is kept.
    const qsizetype at = m_floors->value().indexOf(*m_floor->value());
    return at < 0 ? 0 : int(at) + 1;
}

void TablesScreenModel::chooseFloor(int index)
{
    if (!m_floor || !m_floors)
        return;
    const QList<qint64> floors = m_floors->value();
    // The reverse of floorIndex(): with floors 0 and 2, index 1 selects floor 0. An index outside
    // the list selects all floors.
    if (index <= 0 || index > floors.size())
        m_floor->select(std::nullopt);
    else
        m_floor->select(floors.at(index - 1));
}

bool TablesScreenModel::showsActionsMenu() const
{
    // Counts the rows shown under the floor filter, because the choosers list just those.
    return !m_tables.records().isEmpty() && (canUpdate() || canDelete());
}

QVariantList TablesScreenModel::actionEntries() const
{
    QVariantList entries;
    if (canUpdate())
        entries.append(tableMenuEntry(QStringLiteral("edit"), QStringLiteral("Edit table"), QStringLiteral("edit")));
    if (canDelete())
        entries.append(tableMenuEntry(QStringLiteral("delete"), QStringLiteral("Delete table"), QStringLiteral("delete")));
    return entries;
}

int TablesScreenModel::columnsFor(qreal width) const
{
    return ResponsiveHelper::isMobile(width) ? m_phoneColumns : m_wideColumns;
}

// Phones go 2, 3, 4 and back to 2; wider screens go 4, 6, 8, 10 and back to 4.
int TablesScreenModel::nextColumns(int columns, bool phone)
{
    if (phone)
        return columns >= 4 ? 2 : columns + 1;
    return columns >= 10 ? 4 : columns + 2;
}

QString TablesScreenModel::densityTip(qreal width) const
{
    // Uses the same step as cycleDensity(), so the tip names the count the next press brings.
    const int now = columnsFor(width);
    const int next = nextColumns(now, ResponsiveHelper::isMobile(width));
    return QStringLiteral("Grid: %1 columns. Change to %2 columns").arg(now).arg(next);
}

void TablesScreenModel::cycleDensity(qreal width)
{
    // Each size class has its own count, so changing one leaves the other as it was.
    if (ResponsiveHelper::isMobile(width))
        m_phoneColumns = nextColumns(m_phoneColumns, true);
    else
        m_wideColumns = nextColumns(m_wideColumns, false);
    emit densityChanged();
}

bool TablesScreenModel::controlsInStatusBar(qreal width, bool shellHeader)
{
    return shellHeader || width >= 1024;
}

QVariantMap TablesScreenModel::gridLayout(qreal width, int columns, qreal textScale)
{
    return TableGridLayout::of(width, columns, textScale).toMap();
}

QColor TablesScreenModel::statusColor(const QString& statusName)
{
    // The return after the switch answers for a value outside the four, with the colour of an
    // available table.
    switch (enumFromString<TableStatus>(statusName)) {
    case TableStatus::available:
        return QColor(0x4C, 0xAF, 0x50);
    case TableStatus::occupied:
        return QColor(0xF4, 0x43, 0x36);
    case TableStatus::reserved:
        return QColor(0xFF, 0x98, 0x00);
    case TableStatus::billing:
        return QColor(0x21, 0x96, 0xF3);
    }
    return QColor(0x4C, 0xAF, 0x50);
}

QString TablesScreenModel::statusLabel(const QString& statusName)
{
    return enumLabel(enumFromString<TableStatus>(statusName));
}

// Besides answering, this tells the user when the right is missing. Callers therefore put it last
// in their conditions, so an action that would not run anyway brings up no refusal.
bool TablesScreenModel::allowed(PermissionAction action)
{
    // Without a rights watch the unresolved state is asked, and an action other than the three
    // named ones needs the view right.
    const RoutePermissionState rights = m_rights ? m_rights->value() : RoutePermissionState::unresolved();
    const bool granted = action == PermissionAction::create   ? rights.canCreate
                         : action == PermissionAction::update ? rights.canUpdate
                         : action == PermissionAction::delete_ ? rights.canDelete
                                                               : rights.canView;
    if (!granted)
        say(PermissionCenter::deniedActionMessage(tablesRoute, action));
    return granted;
}

// Finds shown rows only, so a table hidden by the floor filter is not found. The pointer leads
// into the list model's records and must not be kept past the next setRecords(); anything needed
// later has to be copied first.
const TableModel* TablesScreenModel::find(const QString& tableId) const
{
    const QList<TableModel>& shown = m_tables.records();
    const auto found = std::find_if(shown.begin(), shown.end(), [&](const TableModel& t) { return t.id == tableId; });
    return found == shown.end() ? nullptr : &*found;
}

QVariant TablesScreenModel::tableOf(const QString& tableId) const
{
    const TableModel* table = find(tableId);
    // The table is copied into the variant, so a dialog's table stays as it was when the list
    // changes.
    return table ? QVariant::fromValue(*table) : QVariant();
}

void TablesScreenModel::requestAdd()
{
    if (allowed(PermissionAction::create))
        emit addDialogRequested();
}

// Rows for picking the table to edit or delete. For deletion a table that is not available is
// still listed, but disabled and with the reason in place of its capacity.
QVariantList TablesScreenModel::chooserRows(const QString& action) const
{
    const bool deleting = action == QStringLiteral("delete");
    QVariantList rows;
    for (const TableModel& table : m_tables.records()) {
        const bool free = table.status == TableStatus::available;
        const QString detail = deleting && !free ? TableService::onlyAvailableDeleted
                                                 : QStringLiteral("Capacity ") + QString::number(table.capacity);
        rows.append(QVariantMap{{QStringLiteral("id"), table.id},
                                {QStringLiteral("name"), table.displayName()},
                                {QStringLiteral("detail"), detail},
                                {QStringLiteral("enabled"), !deleting || free},
                                {QStringLiteral("danger"), deleting && free}});
    }
    return rows;
}

void TablesScreenModel::chooseTable(const QString& action, const QString& tableId)
{
    const TableModel* table = find(tableId);
    // The list is live, so the table may have gone since the chooser was built; then nothing
    // happens.
    if (!table)
        return;
    if (action == QStringLiteral("edit")) {
        if (allowed(PermissionAction::update))
            emit editDialogRequested(QVariant::fromValue(*table));
    } else if (action == QStringLiteral("delete")) {
        // The status is checked again, since a table can become occupied while the chooser is
        // open. It stands before the right, so such a table brings up no refusal.
        if (table->status == TableStatus::available && allowed(PermissionAction::delete_))
            emit deleteConfirmationRequested(
                table->id, QStringLiteral("Delete ") + table->displayName() + QStringLiteral("? This cannot be undone."));
    }
}

void TablesScreenModel::deleteTable(const QString& tableId)
{
    // Looked up and checked once more, as time passes while the confirmation is open.
    const TableModel* table = find(tableId);
    if (!m_service || !table || !allowed(PermissionAction::delete_))
        return;
    // Copied before the write starts: the row may be gone by the time an error is reported.
    const QString name = table->displayName();
    run(
        m_service->deleteTable(tableId), [] {},
        [this, name](const QString& error) {
            say(QStringLiteral("Failed to delete ") + name + QStringLiteral(": ") + error, SnackBarTone::error, 4000);
        });
}

QString TablesScreenModel::newOrderPath(const TableModel& table)
{
    return RouteLocation{QStringLiteral("/orders/new"), {}}
        .with(QStringLiteral("tableId"), table.id)
        .with(QStringLiteral("tableName"), table.displayName())
        .full();
}

QString TablesScreenModel::orderPath(const TableModel& table)
{
    // The order id becomes part of the path itself, so it is encoded here. tapTable() comes here
    // only with an id that is present and not empty.
    return RouteLocation{QStringLiteral("/orders/") + RouteLocation::encoded(table.currentOrderId.value_or(QString())), {}}
        .with(QStringLiteral("tableId"), table.id)
        .full();
}

QString TablesScreenModel::noOrderText(const TableModel& table)
{
    return QStringLiteral("This table is marked as ") + enumName(table.status) +
           QStringLiteral(" but has no linked order.\nWould you like to start a new order or mark it as available?");
}

// An available table starts a new order, a table with a linked order opens it, and one without
// gets a dialog to choose what to do.
void TablesScreenModel::tapTable(const QString& tableId)
{
    const TableModel* table = find(tableId);
    if (!table)
        return;
    // Tested before the order id, so an id still set on an available table is ignored.
    if (table->status == TableStatus::available)
        emit pushRequested(newOrderPath(*table));
    else if (table->currentOrderId && !table->currentOrderId->isEmpty())
        emit pushRequested(orderPath(*table));
    else
        emit noOrderDialogRequested(table->id, table->displayName() + QStringLiteral(" has no active order"),
                                    noOrderText(*table));
}

QVariantList TablesScreenModel::sheetEntries(const QString& tableId) const
{
    const TableModel* table = find(tableId);
    // Each of these entries changes the table, so without the update right there are none.
    if (!table || !canUpdate())
        return {};
    QVariantList entries;
    // Only the switch between available and reserved is offered; an occupied or billing table gets
    // just the server entry.
    if (table->status == TableStatus::available)
        entries.append(tableMenuEntry(QStringLiteral("reserve"), QStringLiteral("Mark Reserved"), QStringLiteral("event_seat")));
    if (table->status == TableStatus::reserved)
        entries.append(tableMenuEntry(QStringLiteral("free"), QStringLiteral("Mark Available"), QStringLiteral("check_circle")));
    entries.append(tableMenuEntry(QStringLiteral("assign"), QStringLiteral("Assign Server"), QStringLiteral("person_add")));
    return entries;
}

void TablesScreenModel::sheetAction(const QString& tableId, const QString& key)
{
    const TableModel* table = find(tableId);
    if (!m_service || !table || !allowed(PermissionAction::update))
        return;
    // The status is compared again because the sheet may be older than the list: reserving a table
    // that has since become occupied does nothing.
    if (key == QStringLiteral("reserve") && table->status == TableStatus::available)
        startUnobserved(m_service->updateTableStatus(tableId, TableStatus::reserved));
    else if (key == QStringLiteral("free") && table->status == TableStatus::reserved)
        startUnobserved(m_service->updateTableStatus(tableId, TableStatus::available));
    else if (key == QStringLiteral("assign"))
        emit serverDialogRequested(QVariant::fromValue(*table));
}

void TablesScreenModel::markAvailable(const QString& tableId)
{
    // Unlike the sheet's entry this takes any status, as the dialog for a missing order offers it
    // for tables that are occupied, reserved or billing.
    if (m_service && find(tableId) && allowed(PermissionAction::update))
        startUnobserved(m_service->updateTableStatus(tableId, TableStatus::available));
}

void TablesScreenModel::startOrder(const QString& tableId)
{
    // Leads to the same route as tapping an available table, but whatever the status; the table
    // itself is not written here.
    if (const TableModel* table = find(tableId))
        emit pushRequested(newOrderPath(*table));
}

void TablesScreenModel::assignServer(const QString& tableId, const QString& serverId, const QString& serverName)
{
    // The id is not looked up among the shown rows, so the assignment still goes through when the
    // table has left the filtered list while the dialog was open.
    if (m_service && allowed(PermissionAction::update))
        startUnobserved(m_service->assignServer(tableId, serverId, serverName));
}
