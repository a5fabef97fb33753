#pragma once
#include "core/providers/provider.h"
#include "core/providers/record_list_model.h"
#include "core/widgets/screen_model.h"
#include "features/permissions/providers/route_permission_provider.h"
#include "features/tables/providers/table_providers.h"

#include <QPointF>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>
#include <optional>

class TableService;

// "/table-layout": every table of the store on a floor plan at its stored place, as fractions
// of the plan. Unlocked, a dropped table's new place is written at once (not waited for); a
// drop is kept so that the whole box stays on the plan. A place stored for a wider plan is
// drawn pulled inside a narrower one without being written.
class TableLayoutEditorModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(RecordListModel* tables READ tables CONSTANT)
    Q_PROPERTY(bool unlocked READ unlocked NOTIFY unlockedChanged)
    Q_PROPERTY(qreal boxSize READ boxSize CONSTANT)
public:
    static constexpr qreal box = 80;
    static constexpr qreal unplaced = 0.1;

    explicit TableLayoutEditorModel(QObject* parent = nullptr);
    explicit TableLayoutEditorModel(const ServiceSet& services, QObject* parent = nullptr);
    ~TableLayoutEditorModel() override;

    RecordListModel* tables() { return &m_tables; }
    const QList<TableModel>& shownTables() const { return m_tables.records(); }
    bool unlocked() const { return m_unlocked; }
    qreal boxSize() const { return box; }
    Q_INVOKABLE void toggleLock();

    // Where a table's box is drawn in a plan of that size: its stored fractions (0.1 when
    // missing) of the plan, kept inside it.
    Q_INVOKABLE static QPointF drawnAt(const QVariant& posX, const QVariant& posY, qreal planWidth, qreal planHeight);
    // The fractions a box dropped with its top-left corner at `corner` (plan coordinates) is
    // stored at; none when the plan is not laid out.
    static std::optional<QPointF> droppedFractions(QPointF corner, QSizeF plan);
    // A drop while unlocked: the table's new place is written.
    Q_INVOKABLE void drop(const QString& tableId, qreal x, qreal y, qreal planWidth, qreal planHeight);

signals:
    void unlockedChanged();

private:
    void attach(const ServiceSet* services) override;
    void showList();

    TableService* m_service = nullptr;
    Clock* m_clock = nullptr;
    ProviderHandle<TablesStreamProvider> m_list;
    RecordList<TableModel> m_tables;
    bool m_unlocked = false;
};
