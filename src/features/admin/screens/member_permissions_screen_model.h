#pragma once
#include "core/providers/record_list_model.h"
#include "features/permissions/models/permission_editor.h"
#include "features/permissions/models/store_member.h"
#include "features/permissions/widgets/panel_row.h"
#include "features/permissions/widgets/rights_page_model.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

// "/members/permissions": one member's permission mode, custom and revoked maps, edited against
// the role's defaults and shown as the effective rights they give; saved on request when the
// caller may update "/members". The owner's record is not edited.
class MemberPermissionsScreenModel : public RightsPageModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant member READ member WRITE setMember NOTIFY memberChanged)
    Q_PROPERTY(QString title READ title NOTIFY memberChanged)
    Q_PROPERTY(bool ownerRecord READ ownerRecord NOTIFY memberChanged)
    Q_PROPERTY(RecordListModel* rows READ rows CONSTANT)
    Q_PROPERTY(int modeIndex READ modeIndex NOTIFY edited)
    Q_PROPERTY(QString modeHint READ modeHint NOTIFY edited)
    Q_PROPERTY(QStringList modeLabels READ modeLabels CONSTANT)
    Q_PROPERTY(QVariantList templates READ templates CONSTANT)
    Q_PROPERTY(bool dirty READ dirty NOTIFY edited)
    Q_PROPERTY(bool saving READ saving NOTIFY edited)
    Q_PROPERTY(bool canSave READ canSave NOTIFY edited)
public:
    explicit MemberPermissionsScreenModel(QObject* parent = nullptr);
    MemberPermissionsScreenModel(AppContext& context, const StoreMember& member, QObject* parent = nullptr);
    ~MemberPermissionsScreenModel() override;

    QVariant member() const { return m_argument; }
    // A stored member record with its "uid", as the members list passes it.
    void setMember(const QVariant& argument);
    QString title() const;
    bool ownerRecord() const;
    RecordListModel* rows() { return &m_rows; }
    const QList<PanelRow>& shownRows() const { return m_rows.records(); }
    const std::optional<PermissionEditor>& editor() const { return m_editor; }
    int modeIndex() const;
    QString modeHint() const;
    QStringList modeLabels() const;
    // Every role but the owner: {role, text "Apply <label> template"}.
    QVariantList templates() const;
    bool dirty() const { return m_dirty; }
    bool saving() const { return m_saving; }
    bool canSave() const { return m_dirty && !m_saving && canUpdate(); }

    Q_INVOKABLE void setModeIndex(int index);
    Q_INVOKABLE void tick(const QString& route, const QString& action, bool ticked);
    Q_INVOKABLE void applyTemplate(const QString& role);
    Q_INVOKABLE void grantAll();
    Q_INVOKABLE void revokeAll();
    // Ignored while a save runs.
    Q_INVOKABLE void save();

signals:
    void memberChanged();
    void edited();

private:
    void attach(AppContext* context) override;
    void load(StoreMember member);
    void changed();

    QVariant m_argument;
    std::optional<StoreMember> m_member;
    std::optional<PermissionEditor> m_editor;
    RecordList<PanelRow> m_rows;
    bool m_dirty = false;
    bool m_saving = false;
};
