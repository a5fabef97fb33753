#pragma once
#include "core/providers/record_list_model.h"
#include "features/permissions/models/permission_editor.h"
#include "features/permissions/widgets/panel_row.h"
#include "features/permissions/widgets/rights_page_model.h"

#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

// What both permission editors' pages share: the edit state shown as a panel matrix, the mode
// choice with its hint, the unsaved-changes and saving flags.
class PermissionEditorModel : public RightsPageModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the base of the permission editors' view-models")
    Q_PROPERTY(RecordListModel* rows READ rows CONSTANT)
    Q_PROPERTY(int modeIndex READ modeIndex NOTIFY edited)
    Q_PROPERTY(QString modeHint READ modeHint NOTIFY edited)
    Q_PROPERTY(QStringList modeLabels READ modeLabels CONSTANT)
    Q_PROPERTY(bool dirty READ dirty NOTIFY edited)
    Q_PROPERTY(bool saving READ saving NOTIFY edited)
public:
    // Whether edits are refused while a save runs.
    enum class WhileSaving { keepEditing, lockEdits };

    // The editors' one write, as their ActionButtons name it.
    static inline const QString saveAction = QStringLiteral("savePermissions");

    PermissionEditorModel(QString route, WhileSaving whileSaving, QObject* parent);

    RecordListModel* rows() { return &m_rows; }
    const QList<PanelRow>& shownRows() const { return m_rows.records(); }
    const std::optional<PermissionEditor>& editor() const { return m_editor; }
    // The modes in the drop-down's order: role only, custom only, role plus custom.
    int modeIndex() const;
    QString modeHint() const;
    QStringList modeLabels() const;
    bool dirty() const { return m_dirty; }
    bool saving() const { return isRunning(saveAction); }

    Q_INVOKABLE void setModeIndex(int index);

signals:
    void edited();

protected:
    // A fresh edit state with nothing unsaved.
    void load(PermissionEditor editor);
    // The role the role-only hint names.
    virtual QString roleLabel() const = 0;
    // Applies the change, marks it unsaved and shows it; nothing without an edit state, or
    // while saving when edits are locked.
    void edit(const std::function<void(PermissionEditor&)>& change);
    void markSaved();

private:
    WhileSaving m_whileSaving;
    std::optional<PermissionEditor> m_editor;
    RecordList<PanelRow> m_rows;
    bool m_dirty = false;
};
