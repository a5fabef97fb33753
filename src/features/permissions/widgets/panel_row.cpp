/*
 * Flattens a permission editor's state into matrix rows. Each row takes its text from the panel
 * table and its cells from the editor. The list is built anew on each call, so later edits do not
 * change rows already handed out.
 */
#include "features/permissions/widgets/panel_row.h"

namespace {
int cell(const PermissionEditor& editor, const QString& route, const char* action)
{
    const QString key = QString::fromLatin1(action);
    // Support is asked first, so an unsupported action gives -1 whatever the editor holds.
    if (!PermissionEditor::isSupported(route, key))
        return PanelRow::unsupported;
    return editor.hasPermission(route, key) ? 1 : 0;
}
}

const QStringList& PanelRow::categories()
{
    static const QStringList order{"Core",      "Orders & Kitchen", "Finance", "Staff",   "Inventory",
                                   "Hospitality", "Reports",        "Compliance", "Settings"};
    return order;
}

QList<PanelRow> PanelRow::rowsOf(const PermissionEditor& editor)
{
    QList<PanelRow> rows;
    // Categories form the outer loop so that rows come out grouped; a panel whose category is not
    // listed gets no row.
    for (const QString& category : categories()) {
        for (const PermissionPanelDef& panel : PermissionPanels::panels()) {
            if (PermissionPanels::panelCategoryForRoute(panel.route) != category)
                continue;
            PanelRow row;
            row.id = panel.route;
            row.category = category;
            row.label = panel.label();
            row.panel = panel;
            row.view = cell(editor, panel.route, "view");
            row.create = cell(editor, panel.route, "create");
            row.update = cell(editor, panel.route, "update");
            row.remove = cell(editor, panel.route, "delete");
            row.fill = int(editor.rowFill(panel.route));
            rows.append(row);
        }
    }
    return rows;
}
