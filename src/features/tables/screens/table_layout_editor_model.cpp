/*
 * Shows the live table list on a plan and writes a table's new place when it is dropped. Places
 * are stored as fractions and drawn in plan coordinates: drawnAt() converts one way,
 * droppedFractions() the other, and both clamp with the same limit. After a drop the model does
 * not move the row itself; its records change only when the watched list does.
 */
#include "features/tables/screens/table_layout_editor_model.h"

#include "core/modules/service_set.h"
#include "core/async/unobserved.h"
#include "features/tables/services/table_service.h"
#include "core/providers/provider_scope.h"
#include "core/utils/clock.h"

#include <algorithm>

namespace {
// The farthest a box's corner may lie along one side of the plan, so the box stays on it.
qreal farthestCorner(qreal side)
{
    // A 300 wide plan gives 220. A plan smaller than the box gives 0 and not a negative limit,
    // which std::clamp must not get as its upper bound.
    return std::max<qreal>(0, side - TableLayoutEditorModel::box);
}
}  // namespace

TableLayoutEditorModel::TableLayoutEditorModel(QObject* parent) : ScreenModel(parent) {}

TableLayoutEditorModel::TableLayoutEditorModel(const ServiceSet& services, QObject* parent) : TableLayoutEditorModel(parent)
{
    attachTo(&services);
}

TableLayoutEditorModel::~TableLayoutEditorModel() = default;

void TableLayoutEditorModel::attach(const ServiceSet* services)
{
    if (!services)
        return;
    m_service = services->find<TableService>();
    m_clock = &services->get<Clock>();
    m_list = services->get<ProviderScope>().watch<TablesStreamProvider>();
    connect(m_list.get(), &ProviderBase::changed, this, &TableLayoutEditorModel::showList);
    showList();
}

void TableLayoutEditorModel::showList()
{
    if (!showProviderState(*m_list, QStringLiteral("Error: ") + m_list->errorText()))
        return;
    if (m_list->isLoading()) {
        setStatus(Status::Loading);
        return;
    }
    m_tables.setRecords(m_list->value());
    setStatus(Status::Ready);
}

void TableLayoutEditorModel::toggleLock()
{
    m_unlocked = !m_unlocked;
    emit unlockedChanged();
}

QPointF TableLayoutEditorModel::drawnAt(const QVariant& posX, const QVariant& posY, qreal planWidth, qreal planHeight)
{
    // A table without a place starts at a tenth of the plan: 50 on a plan 500 wide. Each axis
    // falls back on its own.
    const qreal fx = posX.isValid() && !posX.isNull() ? posX.toDouble() : unplaced;
    const qreal fy = posY.isValid() && !posY.isNull() ? posY.toDouble() : unplaced;
    // On a plan 400 wide a stored 0.9 would be 360, but is drawn at 320 so the box of 80 still
    // fits.
    return {std::clamp<qreal>(fx * planWidth, 0, farthestCorner(planWidth)),
            std::clamp<qreal>(fy * planHeight, 0, farthestCorner(planHeight))};
}

std::optional<QPointF> TableLayoutEditorModel::droppedFractions(QPointF corner, QSizeF plan)
{
    // A plan without a size would mean dividing by zero.
    if (plan.width() <= 0 || plan.height() <= 0)
        return std::nullopt;
    // Clamped before dividing: a corner at 390 on a plan 400 wide becomes 320 and is stored as
    // 0.8.
    const qreal x = std::clamp<qreal>(corner.x(), 0, farthestCorner(plan.width()));
    const qreal y = std::clamp<qreal>(corner.y(), 0, farthestCorner(plan.height()));
    return QPointF(x / plan.width(), y / plan.height());
}

void TableLayoutEditorModel::drop(const QString& tableId, qreal x, qreal y, qreal planWidth, qreal planHeight)
{
    // The lock is enforced here as well, so a drop that arrives while locked writes nothing.
    if (!m_unlocked || !m_service)
        return;
    const QList<TableModel>& shown = m_tables.records();
    const auto table = std::find_if(shown.begin(), shown.end(), [&](const TableModel& t) { return t.id == tableId; });
    const std::optional<QPointF> place = droppedFractions(QPointF(x, y), QSizeF(planWidth, planHeight));
    if (table == shown.end() || !place)
        return;
    // Only the two place fields are handed to the copy as changes to the table last shown.
    TableModel::Changes changes;
    changes.posX = place->x();
    changes.posY = place->y();
    startUnobserved(m_service->updateTable(table->copyWith(changes, *m_clock)));
}
