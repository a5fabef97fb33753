#pragma once
#include "core/providers/record_list_model.h"
#include "features/permissions/models/permission_editor.h"
#include "features/permissions/widgets/panel_row.h"
#include "features/permissions/widgets/rights_page_model.h"
#include "models/staff_model.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The permission manager of one PIN staff member: mode, custom and revoked maps against the
// staff role's defaults, shown as the effective rights they give. Saving needs the update
// right on "/staff", locks the edits while it runs, refreshes this device's staff session when
// it is the edited member's, and closes the page.
class PermissionManagerScreenModel : public RightsPageModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant staff READ staff WRITE setStaff NOTIFY staffChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY staffChanged)
    Q_PROPERTY(RecordListModel* rows READ rows CONSTANT)
    Q_PROPERTY(int modeIndex READ modeIndex NOTIFY edited)
    Q_PROPERTY(QString modeHint READ modeHint NOTIFY edited)
    Q_PROPERTY(QStringList modeLabels READ modeLabels CONSTANT)
    Q_PROPERTY(QVariantList templates READ templates CONSTANT)
    Q_PROPERTY(bool dirty READ dirty NOTIFY edited)
    Q_PROPERTY(bool saving READ saving NOTIFY edited)
    Q_PROPERTY(bool canSave READ canSave NOTIFY edited)
public:
    explicit PermissionManagerScreenModel(QObject* parent = nullptr);
    PermissionManagerScreenModel(AppContext& context, const StaffModel& staff, QObject* parent = nullptr);
    ~PermissionManagerScreenModel() override;

    QVariant staff() const { return m_staff ? QVariant::fromValue(*m_staff) : QVariant(); }
    void setStaff(const QVariant& staff);
    // "<emoji> <name> — <role>".
    QString subtitle() const;
    RecordListModel* rows() { return &m_rows; }
    const QList<PanelRow>& shownRows() const { return m_rows.records(); }
    const std::optional<PermissionEditor>& editor() const { return m_editor; }
    int modeIndex() const;
    QString modeHint() const;
    QStringList modeLabels() const;
    // The quick templates: {value, text}; "all", "none", then each staff role.
    QVariantList templates() const;
    bool dirty() const { return m_dirty; }
    bool saving() const { return m_saving; }
    bool canSave() const { return !m_saving && canUpdate(); }

    Q_INVOKABLE void setModeIndex(int index);
    Q_INVOKABLE void toggle(const QString& route, const QString& action);
    Q_INVOKABLE void toggleRow(const QString& route);
    Q_INVOKABLE void chooseTemplate(const QString& value);
    Q_INVOKABLE void save();

signals:
    void staffChanged();
    void edited();
    // The save succeeded: the page goes back.
    void closeRequested();

private:
    void attach(AppContext* context) override;
    void load(StaffModel staff);
    // Applies an edit unless a save is running.
    template <typename Edit>
    void edit(Edit change);

    std::optional<StaffModel> m_staff;
    std::optional<PermissionEditor> m_editor;
    RecordList<PanelRow> m_rows;
    bool m_dirty = false;
    bool m_saving = false;
};
