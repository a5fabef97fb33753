/*
 * Holds an optional edit state and mirrors it as matrix rows. A state arrives through load and is
 * changed through edit; both rebuild the rows before they emit edited, the signal the mode, dirty
 * and saving properties share. Until load runs, edits are dropped and the mode getters give
 * defaults.
 */
#include "features/permissions/widgets/permission_editor_model.h"

namespace {
// The position here is the drop-down index, so this order must match modeLabels: index 2 is role
// plus custom in both.
const QList<PermissionMode> modes{PermissionMode::roleOnly, PermissionMode::customOnly, PermissionMode::rolePlusCustom};
}

PermissionEditorModel::PermissionEditorModel(QString route, WhileSaving whileSaving, QObject* parent)
    : RightsPageModel(std::move(route), parent), m_whileSaving(whileSaving)
{
    connect(this, &RightsPageModel::rightsChanged, this, &PermissionEditorModel::edited);
    // The saving flag is derived from the running actions, so a change in those must also signal
    // edited.
    connect(this, &ScreenModel::runningActionsChanged, this, &PermissionEditorModel::edited);
}

int PermissionEditorModel::modeIndex() const
{
    return m_editor ? int(modes.indexOf(m_editor->mode())) : 0;
}

QString PermissionEditorModel::modeHint() const
{
    if (!m_editor)
        return {};
    switch (m_editor->mode()) {
    case PermissionMode::roleOnly:
        return QStringLiteral("Uses ") + roleLabel() + QStringLiteral(" template only");
    case PermissionMode::customOnly:
        return QStringLiteral("Uses only the custom panel permissions below");
    case PermissionMode::rolePlusCustom:
        break;
    }
    return QStringLiteral("Starts with role template, then applies custom overrides");
}

QStringList PermissionEditorModel::modeLabels() const
{
    return {QStringLiteral("Role Only"), QStringLiteral("Custom Only"), QStringLiteral("Role + Custom")};
}

void PermissionEditorModel::setModeIndex(int index)
{
    if (index >= 0 && index < modes.size())
        edit([&](PermissionEditor& editor) { editor.setMode(modes.at(index)); });
}

void PermissionEditorModel::load(PermissionEditor editor)
{
    m_editor = std::move(editor);
    m_dirty = false;
    m_rows.setRecords(PanelRow::rowsOf(*m_editor));
    setStatus(Status::Ready);
    emit edited();
}

void PermissionEditorModel::edit(const std::function<void(PermissionEditor&)>& change)
{
    if (!m_editor || (saving() && m_whileSaving == WhileSaving::lockEdits))
        return;
    change(*m_editor);
    // Set without comparing, so a change that puts back the old value still counts as unsaved.
    m_dirty = true;
    m_rows.setRecords(PanelRow::rowsOf(*m_editor));
    emit edited();
}

void PermissionEditorModel::markSaved()
{
    m_dirty = false;
    emit edited();
}
